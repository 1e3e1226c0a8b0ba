/*
 * Ties translated objects to the host through a node, a key, a set of callbacks and a stored hash.
 * Host events arrive at static functions, which turn the client data back into an object and call
 * a virtual handler or queue the object with its context. The base refresh only restores missing
 * callbacks and stores the hash; translating is left to derived classes. MarloxNode adds the
 * instance path, the hooks for scene membership and the temporary changes to the castsShadows of
 * portal meshes.
 */
#include "context/MarloxObject.h"

#include <maya/MDagPathArray.h>
#include <maya/MFn.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>

#include "context/MarloxContext.h"
#include "context/StateHash.h"
#include "shell/MayaUtils.h"

// ---- MarloxObject ------------------------------------------------------------------------

MarloxObject::MarloxObject(MarloxContext* context, const MObject& node)
    : context_(context), uuid_(node.isNull() ? std::string() : getNodeUUID(node)), node_(node) {
  if (!node_.isNull()) markDirty();
}

// The registered callbacks hold a raw pointer to this object, so they have to go before its memory
// does.
MarloxObject::~MarloxObject() { removeCallbacks(); }

void MarloxObject::setNode(const MObject& node) {
  if (node != node_) {
    // These callbacks belong to the old node. The empty list they leave makes the base refresh
    // register on the new one.
    removeCallbacks();
    node_ = node;
    uuid_ = node.isNull() ? std::string() : getNodeUUID(node);
  }
  markDirty();
}

void MarloxObject::addCallback(MCallbackId id) { callbackIds.push_back(id); }

void MarloxObject::removeCallbacks() {
  if (callbackIds.empty()) return;
  for (MCallbackId id : callbackIds) MMessage::removeCallback(id);
  callbackIds.clear();
}

void MarloxObject::clear() { removeCallbacks(); }

void MarloxObject::refresh() {
  if (callbackIds.empty()) registerCallbacks();
  storeStateHash();
}

void MarloxObject::registerCallbacks() {
  // Keeps a second call from doubling the callbacks, and leaves the object with none when the test
  // below fails.
  removeCallbacks();
  if (!context_ || context_->callbacksDisabled() || node_.isNull()) return;
  addCallback(MNodeMessage::addNodeDirtyCallback(node_, &MarloxObject::nodeDirtyCallback, this));
  addCallback(MNodeMessage::addNodeDirtyPlugCallback(node_, &MarloxObject::plugDirtyCallback, this));
  addCallback(MNodeMessage::addAttributeChangedCallback(node_, &MarloxObject::attributeChangedCallback, this));
  addCallback(
      MNodeMessage::addAttributeAddedOrRemovedCallback(node_, &MarloxObject::attributeAddedOrRemovedCallback, this));
}

void MarloxObject::onNodeDirty() { markDirty(); }

void MarloxObject::onAttributeChanged(MNodeMessage::AttributeMessage, MPlug&, MPlug&) {}

// Empty here; MarloxNode overrides it to queue the object.
void MarloxObject::onPlugDirty(MObject&, MPlug&) {}

std::uint64_t MarloxObject::stateHash() const { return nodeHash(); }

std::uint64_t MarloxObject::nodeHash() const {
  std::uint64_t h = mixHash(0, &node_, sizeof(MObject));
  if (node_.isNull() || !node_.hasFn(MFn::kDependencyNode)) return h;
  MFnDependencyNode fn(node_);
  // The count is read again at every step.
  for (unsigned int i = 0; i < fn.attributeCount(); ++i) {
    MObject attribute = fn.attribute(i);
    MFnAttribute attributeFn(attribute);
    MPlug plug = fn.findPlug(attribute, true);
    if (plug.isNull()) continue;
    // The owner of each plug is this same node, so every attribute found mixes the same handle in
    // once more. A node that grows from 40 to 41 such attributes gets one more round; the values
    // themselves are not read.
    MObject owner = plug.node();
    h = mixHash(h, &owner, sizeof(MObject));
  }
  return h;
}

void MarloxObject::markDirty() {
  if (context_) context_->markDirty(this);
}

// stateHash is virtual, so a derived class's wider hash is what gets stored.
void MarloxObject::storeStateHash() { storedStateHash_.store(stateHash()); }

void MarloxObject::nodeDirtyCallback(MObject&, void* clientData) {
  // The cast needs client data that points at the MarloxObject part, so whoever registers one of
  // these callbacks must pass such a pointer.
  if (clientData) static_cast<MarloxObject*>(clientData)->onNodeDirty();
}

void MarloxObject::plugDirtyCallback(MObject& node, MPlug& plug, void* clientData) {
  if (clientData) static_cast<MarloxObject*>(clientData)->onPlugDirty(node, plug);
}

void MarloxObject::attributeChangedCallback(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug& otherPlug,
                                            void* clientData) {
  if (clientData) static_cast<MarloxObject*>(clientData)->onAttributeChanged(message, plug, otherPlug);
}

void MarloxObject::attributeAddedOrRemovedCallback(MNodeMessage::AttributeMessage, MPlug&, void* clientData) {
  if (!clientData) return;
  MarloxObject* object = static_cast<MarloxObject*>(clientData);
  // Goes straight to the context and not through onNodeDirty, so a mesh is queued without being
  // flagged for new geometry.
  if (object->context_) object->context_->markDirty(object);
}

// ---- MarloxNode --------------------------------------------------------------------------

MarloxNode::MarloxNode(MarloxContext* context, const MDagPath& path) : MarloxObject(context, path.node()) {
  instanceNumber_ = path.isValid() ? path.instanceNumber() : 0;
  // Replaces the key the base constructor took from the node alone, which all instances of that
  // node would share.
  uuid_ = path.isValid() ? getDagPathUUID(path) : std::string();
}

MarloxNode::~MarloxNode() {
  // Without this, the portal meshes would keep castsShadows off after the object that switched it
  // off is gone.
  restoreList(envPortalRestoreList);
  restoreList(skyPortalRestoreList);
}

MDagPath MarloxNode::dagPath() const {
  if (node_.isNull()) return MDagPath();
  MStatus status;
  MFnDagNode fn(node_, &status);
  if (!status) return MDagPath();
  MDagPathArray paths;
  // The paths are looked up afresh at each call, so a re-parented node is followed. Instance
  // number 2 gives paths[2] while the node has three paths, and an invalid path once it has two.
  fn.getAllPaths(paths);
  return instanceNumber_ < paths.length() ? paths[instanceNumber_] : MDagPath();
}

void MarloxNode::setAttached(bool attach) {
  if (attach) attachToScene();
  else detachFromScene();
}

mxo::Context MarloxNode::rendererContext() const { return context_ ? context_->getContext() : mxo::Context(); }
mxo::Scene MarloxNode::scene() const { return context_ ? context_->getScene() : mxo::Scene(); }
Galvor::Scope MarloxNode::scope() const { return context_ ? context_->scope() : Galvor::Scope(); }

void MarloxNode::suppressCastsShadows(const MObject& mesh, bool forEnvironment) {
  MFnDependencyNode fn(mesh);
  MPlug plug = fn.findPlug("castsShadows", true);
  CastsShadowsEntry entry;
  entry.mesh = mesh;
  // Read before the plug is overwritten. Restore a list before suppressing the same mesh in it
  // again, or the value saved the second time is the false written here.
  entry.castsShadows = plug.isNull() ? true : plug.asBool();
  if (!plug.isNull()) plug.setValue(false);
  (forEnvironment ? envPortalRestoreList : skyPortalRestoreList).push_back(entry);
}

void MarloxNode::restoreCastsShadows(bool forEnvironment) {
  restoreList(forEnvironment ? envPortalRestoreList : skyPortalRestoreList);
}

void MarloxNode::restoreList(std::vector<CastsShadowsEntry>& list) {
  for (const CastsShadowsEntry& entry : list) {
    MStatus status;
    MFnDependencyNode fn(entry.mesh, &status);
    if (!status) continue;  // the mesh went in the meantime
    MPlug plug = fn.findPlug("castsShadows", true);
    if (!plug.isNull()) plug.setValue(entry.castsShadows);
  }
  // Emptied so that a later call, the destructor's included, does not write old values over newer
  // ones.
  list.clear();
}

void MarloxNode::registerCallbacks() {
  MarloxObject::registerCallbacks();
  // The base version returns without telling whether it registered anything, so its conditions are
  // tested again.
  if (!context_ || context_->callbacksDisabled() || node_.isNull()) return;
  MDagPath path = dagPath();
  MObject transform = path.transform();
  if (transform.isNull()) return;
  // Catches settings on the transform, such as its visibility. Only the plug callback is
  // registered there, so a change reaches onPlugDirty and not onNodeDirty, and a mesh keeps its
  // geometry.
  addCallback(MNodeMessage::addNodeDirtyPlugCallback(transform, &MarloxObject::plugDirtyCallback, this));
  addCallback(MDagMessage::addWorldMatrixModifiedCallback(path, &MarloxNode::worldMatrixChangedCallback, this));
}

void MarloxNode::onPlugDirty(MObject&, MPlug& plug) {
  // With every option off, partialName gives the bare short attribute name, without node name or
  // indices, as the comparison needs.
  if (plug.partialName(false, false, false, false, false, false) == "mxuuid") return;
  markDirty();
}

std::uint64_t MarloxNode::stateHash() const {
  std::uint64_t h = nodeHash();
  MDagPath path = dagPath();
  if (!path.isValid()) return h;
  const unsigned char visible = path.isVisible() ? 1 : 0;
  h = mixHash(h, &visible, 1);
  const MMatrix matrix = path.inclusiveMatrix();
  return mixHash(h, &matrix, sizeof(MMatrix));
}

// These two defaults do not touch the attached flag; a class that overrides them has to keep it up
// to date.
void MarloxNode::detachFromScene() {}
void MarloxNode::attachToScene() {}
bool MarloxNode::isLightSource() const { return false; }
void MarloxNode::onWorldMatrixChanged() { markDirty(); }

void MarloxNode::worldMatrixChangedCallback(MObject&, MDagMessage::MatrixModifiedFlags&, void* clientData) {
  if (clientData) static_cast<MarloxNode*>(clientData)->onWorldMatrixChanged();
}

// Call it once the derived class has finished translating, since both steps ask its virtual
// methods. The context is told false as well as true, so it can learn that a former light source
// no longer is one.
void MarloxNode::finishRefresh() {
  storeStateHash();
  if (context_) context_->noteLightSource(this, isLightSource());
}
