#pragma once
// Callbacks on one node: attribute changes, dirtiness, renames, removal.

#include <maya/MMessage.h>

class OPENMAYA_EXPORT MNodeMessage : public MMessage {
 public:
  enum AttributeMessage {
    kConnectionMade = 0x01,
    kConnectionBroken = 0x02,
    kAttributeEval = 0x04,
    kAttributeSet = 0x08,
    kAttributeLocked = 0x10,
    kAttributeUnlocked = 0x20,
    kAttributeAdded = 0x40,
    kAttributeRemoved = 0x80,
    kAttributeRenamed = 0x100,
    kAttributeKeyable = 0x200,
    kAttributeUnkeyable = 0x400,
    kIncomingDirection = 0x800,
    kAttributeArrayAdded = 0x1000,
    kAttributeArrayRemoved = 0x2000,
    kOtherPlugSet = 0x4000,
    kLast = 0x8000
  };

  typedef void (*MAttr2PlugFunction)(MNodeMessage::AttributeMessage msg, MPlug& plug, MPlug& otherPlug, void* clientData);
  typedef void (*MAttrPlugFunction)(MNodeMessage::AttributeMessage msg, MPlug& plug, void* clientData);

  // A value set, a connection made or broken (otherPlug is the other end).
  static MCallbackId addAttributeChangedCallback(MObject& node, MAttr2PlugFunction func, void* clientData = nullptr,
                                                 MStatus* status = nullptr);
  // A dynamic attribute added or removed.
  static MCallbackId addAttributeAddedOrRemovedCallback(MObject& node, MAttrPlugFunction func,
                                                        void* clientData = nullptr, MStatus* status = nullptr);
  // The node, or something upstream of it, changed.
  static MCallbackId addNodeDirtyCallback(MObject& node, MMessage::MNodeFunction func, void* clientData = nullptr,
                                          MStatus* status = nullptr);
  static MCallbackId addNodeDirtyPlugCallback(MObject& node, MMessage::MNodePlugFunction func,
                                              void* clientData = nullptr, MStatus* status = nullptr);
  // The new name is the node's; the string is the previous name.
  static MCallbackId addNameChangedCallback(MObject& node, MMessage::MNodeStringFunction func,
                                            void* clientData = nullptr, MStatus* status = nullptr);
  static MCallbackId addNodePreRemovalCallback(MObject& node, MMessage::MNodeFunction func, void* clientData = nullptr,
                                               MStatus* status = nullptr);
};
