#pragma once
// Callbacks on the whole graph: nodes added and removed, connections.

#include <maya/MMessage.h>
#include <maya/MString.h>

class OPENMAYA_EXPORT MDGMessage : public MMessage {
 public:
  // nodeType "dependNode" means every node; otherwise nodes of that type or a derived one.
  static MCallbackId addNodeAddedCallback(MMessage::MNodeFunction func, const MString& nodeType = "dependNode",
                                          void* clientData = nullptr, MStatus* status = nullptr);
  static MCallbackId addNodeRemovedCallback(MMessage::MNodeFunction func, const MString& nodeType = "dependNode",
                                            void* clientData = nullptr, MStatus* status = nullptr);
  static MCallbackId addConnectionCallback(MMessage::MPlugFunction func, void* clientData = nullptr,
                                           MStatus* status = nullptr);
};
