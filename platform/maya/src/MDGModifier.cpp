// MDGModifier and MDagModifier.
#include <maya/MDGModifier.h>

#include <maya/MDagModifier.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>

#include "internal/Graph.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

MDGModifier::MDGModifier() = default;
MDGModifier::~MDGModifier() = default;

// Creation happens at once and isn't queued, so the caller can use the returned object in
// operations that are queued before doIt.
MObject MDGModifier::createNode(const MString& typeName, MStatus* status) {
  MFnDependencyNode fn;
  return fn.create(typeName, status);
}

MObject MDGModifier::createNode(const MTypeId& typeId, MStatus* status) {
  MFnDependencyNode fn;
  return fn.create(typeId, status);
}

// The node is checked when the call is made, but the deletion waits for doIt. The closure holds
// its own copy of the MObject and resolves it again then, since earlier operations in the queue
// may have changed the graph.
MStatus MDGModifier::deleteNode(const MObject& node) {
  if (!nodeOf(node)) return MS::kInvalidParameter;
  ops_.push_back([node]() {
    std::string error;
    return mayahost::detail::deleteNode(host(), nodeOf(node), &error) ? MStatus(MS::kSuccess) : MStatus(MS::kFailure);
  });
  return MS::kSuccess;
}

// Both the node and the new name are copied into the closure, so the caller's arguments needn't
// outlive this call. A rename the host refuses shows up as a failed doIt.
MStatus MDGModifier::renameNode(const MObject& node, const MString& newName) {
  if (!nodeOf(node)) return MS::kInvalidParameter;
  ops_.push_back([node, newName]() {
    std::string error;
    return mayahost::detail::renameNode(host(), nodeOf(node), newName.str(), &error) ? MStatus(MS::kSuccess) : MStatus(MS::kFailure);
  });
  return MS::kSuccess;
}

// Null plugs are rejected here; whether the two can be connected is found out in doIt. A refused
// connection is also shown as an error message, unlike a refused disconnection, which just returns
// failure.
MStatus MDGModifier::connect(const MPlug& source, const MPlug& dest) {
  if (source.isNull() || dest.isNull()) return MS::kInvalidParameter;
  ops_.push_back([source, dest]() {
    std::string error;
    if (connectPlugs(host(), refOf(source), refOf(dest), false, &error)) return MStatus(MS::kSuccess);
    MGlobal::displayError(MString(error));
    return MStatus(MS::kFailure);
  });
  return MS::kSuccess;
}

MStatus MDGModifier::connect(const MObject& sn, const MObject& sa, const MObject& dn, const MObject& da) {
  return connect(MPlug(sn, sa), MPlug(dn, da));
}

MStatus MDGModifier::disconnect(const MPlug& source, const MPlug& dest) {
  if (source.isNull() || dest.isNull()) return MS::kInvalidParameter;
  ops_.push_back([source, dest]() {
    std::string error;
    return disconnectPlugs(host(), refOf(source), refOf(dest), &error) ? MStatus(MS::kSuccess) : MStatus(MS::kFailure);
  });
  return MS::kSuccess;
}

MStatus MDGModifier::disconnect(const MObject& sn, const MObject& sa, const MObject& dn, const MObject& da) {
  return disconnect(MPlug(sn, sa), MPlug(dn, da));
}

MStatus MDGModifier::newPlugValueDouble(const MPlug& plug, double value) {
  // The captured plug is const inside the closure, so a temporary copy is made to call setValue
  // on. The plug isn't checked when queued; a bad one shows up in doIt's result.
  ops_.push_back([plug, value]() { return MPlug(plug).setValue(value); });
  return MS::kSuccess;
}

MStatus MDGModifier::newPlugValueInt(const MPlug& plug, int value) {
  ops_.push_back([plug, value]() { return MPlug(plug).setValue(value); });
  return MS::kSuccess;
}

MStatus MDGModifier::newPlugValueBool(const MPlug& plug, bool value) {
  ops_.push_back([plug, value]() { return MPlug(plug).setValue(value); });
  return MS::kSuccess;
}

MStatus MDGModifier::newPlugValueString(const MPlug& plug, const MString& value) {
  ops_.push_back([plug, value]() { return MPlug(plug).setValue(value); });
  return MS::kSuccess;
}

MStatus MDGModifier::commandToExecute(const MString& command) {
  // The command runs in its place in the queue, so it sees the effects of the operations queued
  // before it.
  ops_.push_back([command]() { return MGlobal::executeCommand(command); });
  return MS::kSuccess;
}

MStatus MDGModifier::doIt() {
  MStatus result;
  // The queue is taken out before it runs, so a second doIt runs just what was queued since, and
  // an operation that queues more can't disturb this loop.
  auto ops = std::move(ops_);
  ops_.clear();
  for (auto& op : ops)
    if (!op()) result = MS::kFailure;
  return result;
}

MStatus MDGModifier::undoIt() { return MS::kNotImplemented; }

MObject MDagModifier::createNode(const MString& typeName, const MObject& parent, MStatus* status) {
  MFnDagNode fn;
  return fn.create(typeName, parent, status);
}

// Moves a DAG node under one new parent, or to the world when newParent is null. A parent that is
// given but isn't a DAG node is rejected before anything is queued.
MStatus MDagModifier::reparentNode(const MObject& node, const MObject& newParent) {
  NodePtr n = nodeOf(node), p = nodeOf(newParent);
  if (!n || !n->type->isDag || (!newParent.isNull() && (!p || !p->type->isDag))) return MS::kInvalidParameter;
  ops_.push_back([n, p]() {
    // The loop walks a copy of the parent list because removing the child can change the original.
    // Every living parent is detached, so a node with several instances ends up with the new
    // parent alone.
    for (const auto& w : std::vector<std::weak_ptr<NodeData>>(n->parents))
      if (auto old = w.lock()) dagRemoveChild(old, n, p == nullptr);
    if (p && !dagAddChild(p, n)) return MStatus(MS::kFailure);
    return MStatus(MS::kSuccess);
  });
  return MS::kSuccess;
}
