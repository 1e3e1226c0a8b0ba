/*
 * Queues edits as closures that each return a status, and runs them in the order they were added
 * when doIt is called; node creation is the exception and takes effect at once. A new node can
 * therefore be named in a connect or rename queued before doIt. MDagModifier adds parented
 * creation and reparenting on the same base.
 */
#pragma once
// Graph edits collected and then done together with doIt.

#include <functional>
#include <vector>

#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class OPENMAYA_EXPORT MDGModifier {
 public:
  MDGModifier();
  virtual ~MDGModifier();

  // Made at once (the node exists when these return).
  MObject createNode(const MString& typeName, MStatus* status = nullptr);
  MObject createNode(const MTypeId& typeId, MStatus* status = nullptr);
  // Done by doIt, in order.
  MStatus deleteNode(const MObject& node);
  MStatus renameNode(const MObject& node, const MString& newName);
  MStatus connect(const MPlug& source, const MPlug& dest);
  MStatus connect(const MObject& sourceNode, const MObject& sourceAttr, const MObject& destNode, const MObject& destAttr);
  MStatus disconnect(const MPlug& source, const MPlug& dest);
  MStatus disconnect(const MObject& sourceNode, const MObject& sourceAttr, const MObject& destNode,
                     const MObject& destAttr);
  MStatus newPlugValueDouble(const MPlug& plug, double value);
  MStatus newPlugValueInt(const MPlug& plug, int value);
  MStatus newPlugValueBool(const MPlug& plug, bool value);
  MStatus newPlugValueString(const MPlug& plug, const MString& value);
  MStatus commandToExecute(const MString& command);
  MStatus doIt();
  MStatus undoIt();

 protected:
  // Protected, so MDagModifier can reach the same queue as the inherited methods.
  std::vector<std::function<MStatus()>> ops_;
};

class OPENMAYA_EXPORT MDagModifier : public MDGModifier {
 public:
  using MDGModifier::createNode;
  // Declaring this overload hides the inherited createNode ones, which the using-declaration above
  // brings back.
  MObject createNode(const MString& typeName, const MObject& parent, MStatus* status = nullptr);
  MStatus reparentNode(const MObject& node, const MObject& newParent = MObject::kNullObj);
};
