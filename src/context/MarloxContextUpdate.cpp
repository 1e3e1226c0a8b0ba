// The render context's change tracking and scene update: its host
// callbacks, the dirty list, the update that applies what is pending, the
// default light, the ground, motion blur and the scene state hash.
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <maya/MDGMessage.h>
#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MNodeMessage.h>
#include <maya/MString.h>

#include <TolvanePelorin/qel.h>

#include "context/MarloxContext.h"
#include "context/MarloxDisplayLayer.h"
#include "context/MarloxMesh.h"
#include "context/MarloxObject.h"
#include "context/StateHash.h"
#include "shell/MarloxGlobals.h"
#include "shell/MarloxThread.h"
#include "shell/MayaUtils.h"
#include "shell/RenderSettings.h"
#include "wrapper/MarloxError.h"
#include "wrapper/Value.h"

using Galvor::MarloxThread;

// ---- Helpers of the update ------------------------------------------------------------------

class MarloxContext::OwnEvents {
 public:
  // Remembers the thread id that was set before and puts it back at the end, so nested uses each
  // restore what they found. isOwnEvent compares this id with the thread a host callback arrives
  // on.
  explicit OwnEvents(MarloxContext& context)
      : context_(context), saved_(context.updateThread_.exchange(std::this_thread::get_id())) {}
  ~OwnEvents() { context_.updateThread_.store(saved_); }
  OwnEvents(const OwnEvents&) = delete;
  OwnEvents& operator=(const OwnEvents&) = delete;

 private:
  MarloxContext& context_;
  std::thread::id saved_;
};

// Lets one thread work under a state lock that another holds. updateScene builds it inside the
// function it sends to the main thread, so the id stored is the main thread's, not the lock
// owner's, while the owner waits for the result.
class MarloxContext::LentLock {
 public:
  LentLock(MarloxContext& context, bool lend) : context_(context), lend_(lend) {
    if (lend_) context_.lockLentTo_.store(std::this_thread::get_id());
  }
  ~LentLock() {
    if (lend_) context_.lockLentTo_.store(std::thread::id());
  }
  LentLock(const LentLock&) = delete;
  LentLock& operator=(const LentLock&) = delete;

 private:
  MarloxContext& context_;
  bool lend_;
};

namespace {

// Sets the flag for its lifetime; cleared on every way out.
class UpdatingFlag {
 public:
  explicit UpdatingFlag(std::atomic<bool>& flag) : flag_(flag) { flag_.store(true); }
  ~UpdatingFlag() { flag_.store(false); }
  UpdatingFlag(const UpdatingFlag&) = delete;
  UpdatingFlag& operator=(const UpdatingFlag&) = delete;

 private:
  std::atomic<bool>& flag_;
};

// The vector must not be zero, or the division gives NaN. For example, (-0.2, 0.2, 0.5) has length
// about 0.574 and becomes about (-0.348, 0.348, 0.870).
void normalize(double v[3]) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

// out must be a different array from a and b, because out[0] is written before a[0] and b[0] are
// read for the other components.
void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// A plain material node of the type, owned.
mxo::Shader plainShader(const mxo::MaterialSystem& materialSystem, unsigned type) {
  return mxo::Shader::createPlain(materialSystem, type);
}

void setInput(const mxo::Shader& node, const char* input, float value) {
  checkStatus(qelMaterialNodeSetInputF(node.getHandle(), input, value, value, value, value));
}

// A ground quad at height y, half-size r, with the identity transform.
mxo::Shape groundQuad(const mxo::Context& context, float r, float y) {
  const float positions[] = {-r, y, -r, r, y, -r, r, y, r, -r, y, r};
  const float normals[] = {0, 1, 0, 0, -1, 0};
  // Both triangles, 2-1-0 and 3-2-0, wind so that their geometric normal points to +y, which
  // agrees with normal 0, (0, 1, 0), used by all six corners. Reversing the order would turn the
  // faces against their shading normal.
  const int positionIndices[] = {2, 1, 0, 3, 2, 0};
  const int normalIndices[] = {0, 0, 0, 0, 0, 0};
  const int faceSizes[] = {3, 3};
  mxo::Shape shape = context.createMesh(positions, 4, 12, normals, 2, 12, nullptr, 0, 0, positionIndices, 4,
                                        normalIndices, 4, nullptr, 0, faceSizes, 2);
  const float identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  checkStatus(qelShapeSetTransform(shape.getHandle(), false, identity));
  return shape;
}

}  // namespace

// ---- Change tracking ------------------------------------------------------------------------

void MarloxContext::markDirty(MarloxObject* object) {
  if (!object) return;
  // The camera is a member of the context and has its own flag instead of a place in the queue, so
  // the update can refresh it after the queued objects.
  if (object == &camera_) {
    cameraDirty_.store(true);
    return;
  }
  DirtyGuard guard(dirtyLock_);
  // An object that is not registered is not queued, and queued_ stops one that already waits from
  // being queued twice: ten marks before an update give one refresh.
  auto it = objects_.find(object->uuid());
  if (it == objects_.end() || queued_.count(it->second) != 0) return;
  dirtyObjects_.push_back(it->second);
  queued_.insert(it->second);
}

bool MarloxContext::needsUpdate() const {
  if (sceneChanged_.load() || cameraDirty_.load() || toneMappingDirty_.load() || globalsDirty_.load() ||
      renderLayerChanged_.load())
    return true;
  // An event leaves its own trace: a queued object or node survives an
  // update that took the scene-change mark while the event arrived.
  DirtyGuard guard(dirtyLock_);
  return !dirtyObjects_.empty() || !addedNodes_.empty() || !removedNodes_.empty();
}

bool MarloxContext::exchangeUpdatedFlag(bool reset) { return reset ? updated_.exchange(false) : updated_.load(); }

void MarloxContext::noteLightSource(const MarloxObject* object, bool isLightSource) {
  DirtyGuard guard(dirtyLock_);
  if (!isLightSource) {
    lightSources_.erase(object);
    return;
  }
  // Only the object registered under this uuid may enter. One that was replaced or taken out would
  // otherwise leave its pointer in the set and keep the default light off.
  auto it = objects_.find(object->uuid());
  if (it != objects_.end() && it->second.get() == object) lightSources_.insert(object);
}

// Both conditions are needed: a change made on another thread during the update is a real edit and
// must be recorded, while one made by the updating thread must not trigger a further update.
bool MarloxContext::isOwnEvent() const {
  return updating_.load() && updateThread_.load() == std::this_thread::get_id();
}

void MarloxContext::attachCallbacks() {
  // Old callbacks go first, so a repeated call does not register them twice, and a call while
  // callbacks are disabled leaves none.
  removeCallbacks();
  if (callbacksDisabled()) return;
  nodeRemovedCallback_ = MDGMessage::addNodeRemovedCallback(&MarloxContext::onNodeRemoved, "dependNode", this);
  nodeAddedCallback_ = MDGMessage::addNodeAddedCallback(&MarloxContext::onNodeAdded, "dependNode", this);
  // Each node by its own name, so that a missing one leaves the other's
  // callback where it belongs.
  MObject globals = getNodeByName(MarloxGlobals::kTypeName);
  if (!globals.isNull())
    globalsCallback_ = MNodeMessage::addAttributeChangedCallback(globals, &MarloxContext::onGlobalsChanged, this);
  MObject manager = getNodeByName("renderLayerManager");
  if (!manager.isNull())
    renderLayerCallback_ =
        MNodeMessage::addAttributeChangedCallback(manager, &MarloxContext::onRenderLayerChanged, this);
}

void MarloxContext::removeCallbacks() {
  for (MCallbackId* id : {&nodeRemovedCallback_, &nodeAddedCallback_, &globalsCallback_, &renderLayerCallback_}) {
    if (*id != 0) MMessage::removeCallback(*id);
    *id = 0;
  }
}

void MarloxContext::onNodeAdded(MObject& node, void* clientData) {
  MarloxContext* self = static_cast<MarloxContext*>(clientData);
  if (!self || self->isOwnEvent()) return;
  // The node and the mark are recorded under one lock, and applyPendingChanges takes them under
  // the same lock, so it cannot take this mark and miss its node.
  DirtyGuard guard(self->dirtyLock_);
  self->addedNodes_.push_back(node);
  self->sceneChanged_.store(true);
}

void MarloxContext::onNodeRemoved(MObject& node, void* clientData) {
  MarloxContext* self = static_cast<MarloxContext*>(clientData);
  if (!self || self->isOwnEvent()) return;
  DirtyGuard guard(self->dirtyLock_);
  self->removedNodes_.push_back(node);
  self->sceneChanged_.store(true);
}

void MarloxContext::onGlobalsChanged(MNodeMessage::AttributeMessage, MPlug& plug, MPlug&, void* clientData) {
  MarloxContext* self = static_cast<MarloxContext*>(clientData);
  if (!self || self->isOwnEvent()) return;
  // A tone mapping edit alone does not restart the accumulation, so it has its own flag and leaves
  // the scene-change mark untouched.
  const bool toneMapping = isToneMappingAttribute(plug.name());
  DirtyGuard guard(self->dirtyLock_);
  if (toneMapping) {
    self->toneMappingDirty_.store(true);
  } else {
    self->globalsDirty_.store(true);
    self->sceneChanged_.store(true);
  }
}

void MarloxContext::onRenderLayerChanged(MNodeMessage::AttributeMessage, MPlug& plug, MPlug&, void* clientData) {
  MarloxContext* self = static_cast<MarloxContext*>(clientData);
  if (!self || self->isOwnEvent()) return;
  if (plug.partialName() != "crl") return;
  DirtyGuard guard(self->dirtyLock_);
  self->renderLayerChanged_.store(true);
  self->sceneChanged_.store(true);
}

// ---- The update -------------------------------------------------------------------------------

bool MarloxContext::updateScene(bool lock, const CancelPredicate& cancel) {
  // False means that nothing was pending or that the cancel predicate stopped the work; true means
  // that the pending changes were applied. An exception passes through and leaves updated_ as it
  // was.
  if (!needsUpdate()) return false;
  if (cancel && cancel()) return false;
  StateLock held(lock ? this : nullptr, StateUpdating, "MarloxContext:1381");
  UpdatingFlag updating(updating_);
  // The host is read and written on the main thread only. There the update
  // counts as render-capable, and host events of this thread are its own.
  auto apply = [this, &cancel] {
    // Made on the thread that does the work, since the id it stores must be the one on which the
    // update's own host events arrive.
    OwnEvents own(*this);
    return MarloxThread::runOnceAndWait<bool>([&] { return applyPendingChanges(cancel); });
  };
  bool done;
  // With a main thread id of 0 there is no thread to send the work to, so it runs on the calling
  // one.
  if (MarloxThread::isMainThread() || MarloxThread::mainThreadId() == 0) {
    done = apply();
  } else {
    // A lock this thread holds is lent to the main thread while it works
    // for this update.
    const bool lend = lockOwner_.load() == std::this_thread::get_id();
    done = MarloxThread::runOnMainThread<bool>([&] {
      LentLock lent(*this, lend);
      return apply();
    });
  }
  if (done) updated_.store(true);
  return done;
}

bool MarloxContext::applyPendingChanges(const CancelPredicate& cancel) {
  // Image files that failed in the last update are tried again.
  scope_.beginUpdate();
  applyChangedGlobals();

  // The scene-change mark is taken with the node lists, so that an event
  // after this point leaves both for the next update.
  bool pending = false;
  std::vector<MObject> added;
  {
    DirtyGuard guard(dirtyLock_);
    pending = sceneChanged_.exchange(false);
    added.swap(addedNodes_);
  }
  // A cancelled update leaves the scene-change mark as it found it.
  auto cancelled = [&] {
    if (!cancel || !cancel()) return false;
    if (pending) sceneChanged_.store(true);
    return true;
  };
  // Additions come before removals. A node that was added and then removed since the last update
  // is so translated and taken out again, where the reverse order would leave its object behind.
  for (const MObject& node : added) addNode(node);
  if (cancelled()) return false;

  std::vector<MObject> removed;
  {
    DirtyGuard guard(dirtyLock_);
    removed.swap(removedNodes_);
  }
  for (const MObject& node : removed) removeNode(node);
  // removeNode sets the mark when it drops an object. Taking it here makes the removal count for
  // this update instead of causing a second one.
  pending = sceneChanged_.exchange(false) || pending;
  bool changed = pending;

  // The most recently marked object first.
  while (state() == StateRendering || state() == StateUpdating) {
    std::shared_ptr<MarloxObject> object;
    {
      DirtyGuard guard(dirtyLock_);
      if (dirtyObjects_.empty()) break;
      std::weak_ptr<MarloxObject> last = std::move(dirtyObjects_.back());
      dirtyObjects_.pop_back();
      // Taken out of queued_ before the refresh, so that an edit made while the object refreshes
      // can queue it again. The lock ends with this block because markDirty needs it too.
      queued_.erase(last);
      object = last.lock();
    }
    if (!object) continue;
    object->refresh();
    changed = true;
    if (cancelled()) return false;
  }

  // The camera comes after the objects, and the default light after both, because that light
  // depends on whether a light source is known and on the camera's matrix.
  if (cameraDirty_.exchange(false)) {
    try {
      camera_.refresh();
    } catch (...) {
      cameraDirty_.store(true);
      throw;
    }
    updateDefaultLight();
    clearBuffers_.store(true);
  } else if (changed) {
    updateDefaultLight();
    clearBuffers_.store(true);
  }
  applyPreviewMode();
  if (cancelled()) return false;
  // Runs last, so it has the final word on objects that a refresh has just attached. A cancel
  // before this point leaves renderLayerChanged_ set, and the next update does the pass.
  updateRenderLayerVisibility();
  return true;
}

void MarloxContext::applyChangedGlobals() {
  // Each flag is taken before the settings are read, so that an edit made
  // meanwhile marks it again for the next update.
  if (toneMappingDirty_.exchange(false)) {
    try {
      StateLock lock(this, StateUpdating, "?");
      RenderSettings settings;
      readRenderSettings(settings);
      applyToneMapping(settings, *this);
    } catch (...) {
      // With the flag back, needsUpdate stays true and the next update tries the settings again.
      toneMappingDirty_.store(true);
      throw;
    }
  }
  if (globalsDirty_.exchange(false)) {
    try {
      StateLock lock(this, StateUpdating, "?");
      RenderSettings settings;
      readRenderSettings(settings);
      applyRenderSettings(settings, *this);
      setCompletionCriteria(settings, false, false);
      setMotionBlur(settings.motionBlur);
      updateGround(settings);
      camera_.setCameraType(settings.cameraType);
    } catch (...) {
      globalsDirty_.store(true);
      throw;
    }
    // Settings other than the tone mapping restart the accumulation.
    markSceneChanged();
  }
}

void MarloxContext::addNode(const MObject& node) {
  if (node.isNull()) return;
  if (node.hasFn(MFn::kDagNode)) {
    MStatus status;
    MFnDagNode fn(node, &status);
    MDagPath path;
    if (status && fn.getPath(path)) addDagNode(path);
  } else if (node.hasFn(MFn::kDisplayLayer)) {
    registerObject(std::make_unique<MarloxDisplayLayer>(this, node));
  }
}

void MarloxContext::removeNode(const MObject& node) {
  for (const auto& [key, object] : objectList()) {
    MarloxNode* dagObject = dynamic_cast<MarloxNode*>(object.get());
    if (!dagObject) continue;
    MDagPath path = dagObject->dagPath();
    // An object whose path is no longer valid is dropped too, whichever node was removed. With a
    // valid path, the node itself or the transform above it may match, so removing a transform
    // also drops the object of its shape.
    if (path.isValid() && path.node() != node && path.transform() != node) continue;
    dagObject->detachFromScene();
    if (takeObject(key, object.get())) sceneChanged_.store(true);
  }
}

void MarloxContext::updateDefaultLight() {
  bool lightPresent;
  {
    DirtyGuard guard(dirtyLock_);
    lightPresent = !lightSources_.empty();
  }
  // The default light counts as enabled when the host's node or its attribute cannot be read.
  bool enabled = true;
  if (!lightPresent) {
    MObject globals = getNodeByName("defaultRenderGlobals");
    MStatus status;
    MFnDependencyNode fn(globals, &status);
    if (status) {
      MPlug plug = fn.findPlug("enableDefaultLight", true, &status);
      bool value = true;
      if (status && !plug.isNull() && plug.getValue(value)) enabled = value;
    }
  }
  if (!lightPresent && enabled) {
    const MObject& cameraNode = camera_.node();
    if (cameraNode.isNull()) return;
    MStatus status;
    MFnDagNode cameraFn(cameraNode, &status);
    MDagPath cameraPath;
    if (!status || !cameraFn.getPath(cameraPath) || !cameraPath.isValid()) return;
    if (!defaultLight_.isValid()) {
      defaultLight_ = getContext().createDirectionalLight();
      getScene().attachLight(defaultLight_);
    }
    // A light from over the camera's left shoulder, turning with the camera.
    double d[3] = {-0.2, 0.2, 0.5};
    normalize(d);
    // Builds a frame around d, which is now about (-0.348, 0.348, 0.870). d cross x gives u, about
    // (0, 0.928, -0.371), and u cross d gives v, about (0.937, 0.129, 0.323): three unit vectors
    // at right angles. d must not be parallel to x, or u would be zero before its normalization.
    const double x[3] = {1, 0, 0};
    double u[3], v[3];
    cross(d, x, u);
    normalize(u);
    cross(u, d, v);
    normalize(v);
    MMatrix light;
    for (int i = 0; i < 3; ++i) {
      light[0][i] = v[i];
      light[1][i] = u[i];
      light[2][i] = d[i];
    }
    // Maya transforms row vectors, so the left matrix applies first: the light's frame is set in
    // camera space and then carried into the world by the camera's matrix.
    const MMatrix world = light * cameraPath.inclusiveMatrix();
    float transform[4][4];
    world.get(transform);
    checkStatus(qelDirectionalLightSetRadiantPower3f(defaultLight_.getHandle(), 2.5f, 2.5f, 2.5f));
    checkStatus(qelLightSetTransform(defaultLight_.getHandle(), false, &transform[0][0]));
    clearBuffers_.store(true);
  } else if (defaultLight_.isValid()) {
    getScene().detachLight(defaultLight_);
    defaultLight_ = mxo::DirectionalLight();
    clearBuffers_.store(true);
  }
}

void MarloxContext::updateGround(const RenderSettings& settings) {
  mxo::Scene scene = getScene();
  // Both quads are taken out and rebuilt at each call, so a changed radius, height or strength
  // needs no comparison with the old value, and switching the ground off needs only the return
  // below.
  if (groundReflection_.isValid()) {
    scene.detachShape(groundReflection_);
    groundReflection_ = mxo::Shape();
  }
  if (groundShadowCatcher_.isValid()) {
    scene.detachShape(groundShadowCatcher_);
    groundShadowCatcher_ = mxo::Shape();
  }
  if (!settings.useGround) return;
  const float r = settings.groundRadius * 0.5f;
  const float h = settings.groundHeight;
  const mxo::Context context = getContext();
  const mxo::MaterialSystem materials = getMaterialSystem();
  if (settings.reflections) {
    groundReflection_ = groundQuad(context, r, h);
    mxo::Shader clear = plainShader(materials, QEL_MATERIAL_NODE_TRANSPARENT);
    setInput(clear, "color", 2.0f);
    mxo::Shader glossy = plainShader(materials, QEL_MATERIAL_NODE_MICROFACET);
    // The doubled colours make up for the blend weight of 0.5 below: a strength of 0.3 is set as
    // 0.6, and half of that is 0.3 again.
    setInput(glossy, "color", 2.0f * settings.strength);
    setInput(glossy, "roughness", settings.roughness);
    groundReflection_.setShader(materials.shaderBlend(clear, glossy, mxo::Value(0.5f)));
    checkStatus(qelShapeSetShadow(groundReflection_.getHandle(), false));
    scene.attachShape(groundReflection_);
  }
  if (settings.shadows) {
    // The catcher lies 0.0001 below the reflecting quad, so that the two surfaces do not coincide:
    // for a height of 1 it is at 0.9999.
    groundShadowCatcher_ = groundQuad(context, r, h - 0.0001f);
    mxo::Shader clear = plainShader(materials, QEL_MATERIAL_NODE_TRANSPARENT);
    mxo::Shader dark = plainShader(materials, QEL_MATERIAL_NODE_DIFFUSE);
    setInput(dark, "color", 0.0f);
    groundShadowCatcher_.setShader(materials.shaderBlend(clear, dark, mxo::Value(settings.strength)));
    checkStatus(qelShapeSetShadow(groundShadowCatcher_.getHandle(), false));
    checkStatus(qelShapeSetShadowCatcher(groundShadowCatcher_.getHandle(), true));
    scene.attachShape(groundShadowCatcher_);
  }
}

void MarloxContext::updateRenderLayerVisibility() {
  if (!renderLayerChanged_.exchange(false)) return;
  for (const auto& [key, object] : objectList()) {
    MarloxNode* dagObject = dynamic_cast<MarloxNode*>(object.get());
    if (!dagObject) continue;
    MDagPath path;
    MDagPath::getAPathTo(dagObject->node(), path);
    if (path.isValid()) {
      if (path.isVisible()) dagObject->attachToScene();
      else dagObject->detachFromScene();
    } else {
      MStatus status;
      MFnDependencyNode fn(dagObject->node(), &status);
      MGlobal::displayError(MString("invalid path ") + (status ? fn.name() : MString()));
    }
  }
  // The change restarts the accumulation even when a concurrent update took
  // its scene-change mark.
  clearBuffers_.store(true);
}

void MarloxContext::applyPreviewMode() {
  checkStatus(qelContextSetParameter1u(contextHandle(), "preview", preview_ ? 1u : 0u));
}

void MarloxContext::setMotionBlur(bool on) {
  if (on == motionBlur_.load()) return;
  motionBlur_.store(on);
  for (const auto& [key, object] : objectList())
    if (dynamic_cast<MarloxMesh*>(object.get())) object->onNodeDirty();
}

std::uint64_t MarloxContext::sceneStateHash() const {
  // Starting from the context's address gives two contexts with equal objects different starting
  // values. It also ties the result to this process, so it must not be stored and compared in a
  // later run.
  std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this));
  for (const auto& [key, object] : objectList())
    if (object) h = mixHash64(h, object->storedStateHash());
  return mixHash64(h, camera_.storedStateHash());
}
