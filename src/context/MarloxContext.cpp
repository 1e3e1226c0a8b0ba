/*
 * Builds and tears down a render context and keeps the map from node UUID to translated object.
 * Building creates the renderer context, applies the settings and walks the DAG; each recognised
 * node becomes an object that is stored and queued, while its translation waits for updateScene.
 * Cleaning removes the callbacks first and resets the translation scope last, because the steps
 * between still use the renderer context. StateLock serialises these phases, and the map, the
 * queue and the light-source set change under the dirty-list lock, with removed objects released
 * outside it.
 */
#include "context/MarloxContext.h"

#include <chrono>
#include <thread>
#include <utility>

#include <maya/MFn.h>
#include <maya/MGlobal.h>
#include <maya/MItDag.h>
#include <maya/MString.h>

#include <TolvanePelorin/qel.h>

#include "context/DagNodeKinds.h"
#include "context/MarloxEnvLight.h"
#include "context/MarloxLight.h"
#include "context/MarloxMesh.h"
#include "context/MarloxObject.h"
#include "context/MarloxSky.h"
#include "shell/MarloxThread.h"
#include "shell/MayaUtils.h"
#include "shell/PluginFolders.h"
#include "shell/RenderDevices.h"
#include "shell/RenderSettings.h"
#include "wrapper/MarloxError.h"

using Galvor::MarloxThread;

namespace {

// The render engine's registration id; -1 until it is registered. Touched
// by the threads that create contexts (in practice the main thread).
std::atomic<qel_int> renderEngineId{-1};

}  // namespace

// ---- StateLock ----------------------------------------------------------------------------

MarloxContext::StateLock::StateLock(MarloxContext* context, const char* tag) : context_(context) {
  if (!context_) return;
  acquire(tag);
}

MarloxContext::StateLock::StateLock(MarloxContext* context, State state, const char* tag) : context_(context) {
  if (!context_) return;
  acquire(tag);
  // The state is swapped only once the lock is held, so the saved value is not a temporary one set
  // by another holder.
  savedState_ = context_->state_.exchange(state);
}

void MarloxContext::StateLock::acquire(const char* tag) {
  const std::thread::id me = std::this_thread::get_id();
  // Waiting on lock_ here would deadlock, since its holder sleeps until this thread is done. The
  // default id that lockLentTo_ starts with equals no running thread, so ordinary callers pass on
  // to the real lock.
  if (context_->lockLentTo_.load() == me) {
    // The holder waits for this thread: it acts for the holder.
    borrowed_ = true;
    context_->lockTag_.store(tag);
    return;
  }
  // The main thread serves its queue while it waits: the holder may be an
  // update on another thread that waits for the main thread.
  if (MarloxThread::isMainThread()) {
    // It sleeps only when the queue had nothing to run, which avoids both a busy loop and a delay
    // between queued requests.
    while (!context_->lock_.tryLock())
      if (MarloxThread::runMainThreadQueue() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  } else {
    context_->lock_.lock();
  }
  // lockDepth_ needs no atomic because it changes only while lock_ is held. Nested locks take it
  // from 0 to 1 to 2, and the owner is written only at the first step.
  if (context_->lockDepth_++ == 0) context_->lockOwner_.store(me);
  context_->lockTag_.store(tag);
}

MarloxContext::StateLock::~StateLock() {
  if (!context_) return;
  // States start at 0, so the initial -1 means that no state was asked for. This comes before the
  // borrowed test because a borrowed lock may have changed the state too.
  if (savedState_ >= 0) context_->state_.store(savedState_);
  if (borrowed_) return;
  // Depth and owner must be settled before the unlock; afterwards another thread may already be
  // writing them.
  if (--context_->lockDepth_ == 0) context_->lockOwner_.store(std::thread::id());
  context_->lock_.unlock();
}

// ---- Construction -------------------------------------------------------------------------

MarloxContext::MarloxContext() : camera_(this, MDagPath()) {}

MarloxContext::~MarloxContext() {
  // Owners clean a built context first; a context destroyed without it
  // still leaves no host callback holding its address behind.
  removeCallbacks();
  // The objects go first, while every member they may ask about is alive.
  decltype(objects_) objects;
  {
    DirtyGuard guard(dirtyLock_);
    // With the map emptied first, a lookup made by a dying object finds nothing, and the
    // destructors run after the guard has let go of the lock.
    objects.swap(objects_);
    dirtyObjects_.clear();
    queued_.clear();
    lightSources_.clear();
  }
  objects.clear();
}

// ---- Renderer context ----------------------------------------------------------------------

bool MarloxContext::createRendererContext(std::uint32_t creationFlags, void** context) {
  *context = nullptr;
  // A named local, because the pointer from asUTF8 must stay valid through the creation call
  // below.
  const MString cachePath = getShaderCachePath();
  qel_int id = renderEngineId.load();
  if (id == -1) {
    id = qelRegisterPlugin(kRenderEngineLibrary);
    // A failed registration is not stored, so the next attempt to create a context registers
    // again.
    if (id == -1) {
      MGlobal::displayError("Unable to register Tolvane Pelorin plug-in.");
      return false;
    }
    renderEngineId.store(id);
  }
  qel_context created = nullptr;
  const qel_int status =
      qelCreateContext(QEL_API_VERSION, &id, 1, creationFlags, nullptr, cachePath.asUTF8(), &created);
  // Each failure path leaves the caller's pointer null, as it is written only after success.
  if (status == QEL_ERROR_UNSUPPORTED) {
    MGlobal::displayError("QEL_ERROR_UNSUPPORTED");
    return false;
  }
  if (status != QEL_SUCCESS) {
    MGlobal::displayError(MString("qelCreateContext returned error: ") + static_cast<int>(status));
    return false;
  }
  *context = created;
  return true;
}

void MarloxContext::resetRendererRegistration() { renderEngineId.store(-1); }

bool MarloxContext::createContextAndBuffers(std::uint32_t& creationFlags, bool ownedMaterialSystem,
                                            bool glInterop) {
  if (glInterop) {
    // The CPU device rules out interop: flags of 0x10 stay as they are, while 0x00 becomes 0x20.
    // The addition goes into the caller's variable, which matters to a caller that tries again.
    glInterop_ = (creationFlags & kCpuFlag) == 0;
    if (glInterop_) creationFlags |= kGlInteropFlag;
  } else {
    glInterop_ = false;
  }
  void* rendererContext = nullptr;
  if (!createRendererContext(creationFlags, &rendererContext)) {
    MGlobal::displayError("Unable to create Tolvane Pelorin context.");
    return false;
  }
  scope_.init(rendererContext, ownedMaterialSystem);
  // Buffers of a former renderer context must not be used with the new one; setResolution makes
  // the next set.
  for (std::size_t i = 0; i < kAovSlots; ++i) {
    aovFrameBuffers_[i] = mxo::FrameBuffer();
    resolvedFrameBuffers_[i] = mxo::FrameBuffer();
  }
  return true;
}

bool MarloxContext::initialize() {
  StateLock lock(this, "MarloxContext:98");
  std::uint32_t flags = deviceCreationFlags();
  return MarloxThread::runOnceAndWait<bool>([&] { return createContextAndBuffers(flags, true, false); });
}

bool MarloxContext::initializeWithFlags(std::uint32_t creationFlags, bool ownedMaterialSystem, bool glInterop) {
  return MarloxThread::runOnceAndWait<bool>(
      [&] { return createContextAndBuffers(creationFlags, ownedMaterialSystem, glInterop); });
}

// ---- Building and cleaning ------------------------------------------------------------------

bool MarloxContext::buildScene(bool viewportMode, bool glInterop, bool updateNow) {
  RenderSettings settings;
  readRenderSettings(settings);
  const std::uint32_t flags = deviceCreationFlags();
  {
    StateLock lock(this, "MarloxContext:229");
    // A viewport context on the CPU leaves its material system undeleted.
    const bool ownedMaterialSystem = !(viewportMode && (flags & kCpuFlag) != 0);
    // Creation may add the interop flag to its argument, so it works on a copy and flags stays as
    // read.
    std::uint32_t attempt = flags;
    bool created = MarloxThread::runOnceAndWait<bool>(
        [&] { return createContextAndBuffers(attempt, ownedMaterialSystem, glInterop); });
    if (!created && glInterop) {
      // Drops the interop flag that the first attempt added; otherwise the second would ask for
      // interop again.
      attempt = flags;
      created = MarloxThread::runOnceAndWait<bool>(
          [&] { return createContextAndBuffers(attempt, ownedMaterialSystem, false); });
      if (!created) {
        MGlobal::displayError(
            "Failed to create Tolvane Pelorin context in interop and non-interop modes. Aborting.");
        return false;
      }
      MGlobal::displayWarning(
          "Unable to create Tolvane Pelorin context in interop mode. Falling back to non-interop mode.");
    } else if (!created) {
      MGlobal::displayError("Aborting switching to Tolvane Pelorin.");
      return false;
    }

    // The settings go to the renderer context, so they can be applied only now that one exists.
    applyRenderSettings(settings, *this);
    setCompletionCriteria(settings, false, false);
    motionBlur_.store(settings.motionBlur);

    MStatus status;
    MItDag it(MItDag::kDepthFirst, MFn::kDagNode, &status);
    if (!status) MGlobal::displayError("MItDag::MItDag");
    for (; !it.isDone(); it.next()) {
      MDagPath path;
      if (!it.getPath(path)) {
        MGlobal::displayError("MDagPath::getPath");
        break;
      }
      // The result is ignored because a node of no translated kind is simply passed over.
      addDagNode(path);
    }
    updateGround(settings);
    // Attached after the walk, which has by then registered the nodes already in the scene.
    attachCallbacks();
  }
  // Outside the block above, since the update takes the context lock itself. The predicate never
  // cancels, so the first translation is not cut short.
  if (updateNow) updateScene(true, [] { return false; });
  return true;
}

bool MarloxContext::buildSwatchScene() {
  bool built = false;
  // The lambda can write to the local result by reference because the call waits for it to finish.
  MarloxThread::runProcOnceAndWait([&] {
    std::uint32_t flags = deviceCreationFlags();
    if (!createContextAndBuffers(flags, true, false)) return;
    aovEnabled_[0] = true;
    auto mesh = std::make_shared<MarloxMesh>(this, MDagPath());
    mesh->buildSwatchSphere();
    mesh->setAttached(true);
    // Stored directly under a fixed key, as registerObject would take the key from the object's
    // UUID. This also skips queueing, so the mesh and the light are set up and attached by hand
    // here.
    storeObject("mesh", mesh);
    camera_.setupSwatchCamera();
    auto light = std::make_shared<MarloxLight>(this, MDagPath());
    light->setupSwatchLight();
    light->attachToScene();
    storeObject("light", light);
    built = true;
  });
  return built;
}

void MarloxContext::cleanScene() {
  MarloxThread::runProcOnceAndWait([this] {
    StateLock lock(this, "MarloxContext:399");
    // Removed first, so that no host event records new work while the scene is taken apart.
    removeCallbacks();
    decltype(objects_) objects;
    {
      DirtyGuard guard(dirtyLock_);
      objects.swap(objects_);
      lightSources_.clear();
    }
    objects.clear();
    // No current environment light or sky survives its objects.
    setCurrentEnvLight(nullptr, MObject());
    setCurrentSky(nullptr, MObject());
    // Comes after the objects are released, so anything they marked on their way out is dropped as
    // well.
    forgetPending();
    camera_.clear();
    defaultLight_ = mxo::DirectionalLight();
    for (std::size_t i = 0; i < kAovSlots; ++i) {
      aovFrameBuffers_[i] = mxo::FrameBuffer();
      resolvedFrameBuffers_[i] = mxo::FrameBuffer();
    }
    groundShadowCatcher_ = mxo::Shape();
    groundReflection_ = mxo::Shape();
    for (mxo::PostEffect& effect : postEffects_) {
      if (!effect.isValid()) continue;
      // Detaching needs a live context handle, so it has to happen before the scope is reset.
      checkStatus(qelContextDetachPostEffect(contextHandle(), effect.getHandle()));
      effect = mxo::PostEffect();
    }
    // Last, because every step above may still need the renderer context the scope holds.
    scope_.reset();
  });
}

void MarloxContext::forgetPending() {
  DirtyGuard guard(dirtyLock_);
  // The lists need the guard, while the flags below are atomics. Both queue containers hold weak
  // pointers, so clearing them destroys no object.
  dirtyObjects_.clear();
  queued_.clear();
  addedNodes_.clear();
  removedNodes_.clear();
  globalsDirty_.store(false);
  toneMappingDirty_.store(false);
  renderLayerChanged_.store(false);
  sceneChanged_.store(false);
  cameraDirty_.store(false);
}

// ---- The object factory ----------------------------------------------------------------------

bool MarloxContext::addDagNode(const MDagPath& path) {
  switch (classifyDagNode(path.node())) {
    case DagObjectKind::Mesh: return createMesh(path) != nullptr;
    case DagObjectKind::Light: return createLight(path) != nullptr;
    case DagObjectKind::EnvLight: return createEnvLight(path) != nullptr;
    case DagObjectKind::Sky: return createSky(path) != nullptr;
    case DagObjectKind::None: break;
  }
  return false;
}

namespace {

// Registers a new object of the class and returns it, null when not kept.
template <class T>
T* create(MarloxContext& context, const MDagPath& path) {
  auto object = std::make_unique<T>(&context, path);
  // Taken before the move, which leaves the unique_ptr empty. The pointer stays valid for as long
  // as the map keeps the object.
  T* raw = object.get();
  return context.registerObject(std::move(object)) ? raw : nullptr;
}

}  // namespace

MarloxMesh* MarloxContext::createMesh(const MDagPath& path) { return create<MarloxMesh>(*this, path); }
MarloxLight* MarloxContext::createLight(const MDagPath& path) { return create<MarloxLight>(*this, path); }
MarloxEnvLight* MarloxContext::createEnvLight(const MDagPath& path) { return create<MarloxEnvLight>(*this, path); }
MarloxSky* MarloxContext::createSky(const MDagPath& path) { return create<MarloxSky>(*this, path); }

bool MarloxContext::registerObject(std::unique_ptr<MarloxObject> object) {
  if (!object) return false;
  // The UUID decides whether the object is kept, so it is read before ownership is passed on.
  const std::string key = object->uuid();
  if (key.empty()) return false;  // destroyed here
  std::shared_ptr<MarloxObject> shared(std::move(object));
  storeObject(key, shared);
  // Queued only once it is in the map; the local shared_ptr keeps it alive through the call.
  shared->onNodeDirty();
  return true;
}

void MarloxContext::storeObject(const std::string& key, std::shared_ptr<MarloxObject> object) {
  // The object held under the key leaves the scene before it goes, so that
  // no shape of it stays attached.
  std::shared_ptr<MarloxObject> previous = takeObject(key);
  // The cast of a null pointer gives null, so a key that was free needs no separate test.
  if (auto node = dynamic_cast<MarloxNode*>(previous.get())) node->detachFromScene();
  const MarloxNode* asNode = dynamic_cast<const MarloxNode*>(object.get());
  // Asked before the guard is taken, since the dirty-list lock must not be held across calls into
  // an object.
  const bool light = asNode && asNode->isLightSource();
  {
    DirtyGuard guard(dirtyLock_);
    // Must precede the move on the next line, after which the pointer would be null.
    if (light) lightSources_.insert(object.get());
    objects_[key] = std::move(object);
  }
  previous.reset();  // released outside the lock
}

std::shared_ptr<MarloxObject> MarloxContext::takeObject(const std::string& key, const MarloxObject* expected) {
  DirtyGuard guard(dirtyLock_);
  auto it = objects_.find(key);
  // The expected object protects a replacement: a caller still holding the old pointer under a
  // reused key gets null, and the newer entry stays.
  if (it == objects_.end() || (expected && it->second.get() != expected)) return nullptr;
  std::shared_ptr<MarloxObject> object = std::move(it->second);
  objects_.erase(it);
  // Only the duplicate test set is updated. The entry in dirtyObjects_ is weak and is skipped by
  // dirtyObjectList once the object is gone.
  queued_.erase(object);
  lightSources_.erase(object.get());
  return object;
}

// ---- Lookups -----------------------------------------------------------------------------------

MarloxObject* MarloxContext::findObject(const std::string& uuid) const {
  DirtyGuard guard(dirtyLock_);
  auto it = objects_.find(uuid);
  // The caller gets a borrowed pointer. The guard ends with this call, so the pointer is good only
  // while the entry stays in the map.
  return it == objects_.end() ? nullptr : it->second.get();
}

MarloxObject* MarloxContext::findObjectByPath(const MDagPath& path) const { return findObject(getDagPathUUID(path)); }

MarloxObject* MarloxContext::findObjectByNode(const MObject& node) const { return findObject(getNodeUUID(node)); }

std::vector<std::pair<std::string, std::shared_ptr<MarloxObject>>> MarloxContext::objectList() const {
  DirtyGuard guard(dirtyLock_);
  // The copied shared pointers keep the objects alive even if they leave the map while the caller
  // walks the list.
  return {objects_.begin(), objects_.end()};
}

std::size_t MarloxContext::objectCount() const {
  DirtyGuard guard(dirtyLock_);
  return objects_.size();
}

std::vector<std::shared_ptr<MarloxObject>> MarloxContext::dirtyObjectList() const {
  DirtyGuard guard(dirtyLock_);
  std::vector<std::shared_ptr<MarloxObject>> out;
  for (const auto& weak : dirtyObjects_)
    if (auto object = weak.lock()) out.push_back(std::move(object));
  return out;
}

// ---- Accessors and settings ------------------------------------------------------------------

mxo::Shader MarloxContext::getShader(const MObject& shadingNode, bool force) {
  return scope_.getShader(shadingNode, force);
}

mxo::Shader MarloxContext::getVolumeShader(const MObject& shadingNode, bool force) {
  return scope_.getVolumeShader(shadingNode, force);
}

bool MarloxContext::aovEnabled(int id) const {
  // The sign is tested before the cast, which would turn -1 into a huge index. With 16 slots, 15
  // is the last id accepted and 16 gives false.
  return id >= 0 && static_cast<std::size_t>(id) < kAovSlots && aovEnabled_[static_cast<std::size_t>(id)];
}

void MarloxContext::setAovEnabled(int id, bool enabled) {
  if (id >= 0 && static_cast<std::size_t>(id) < kAovSlots) aovEnabled_[static_cast<std::size_t>(id)] = enabled;
}

void MarloxContext::setDisplayGamma(const RenderSettings& settings) {
  checkStatus(qelContextSetParameter1f(contextHandle(), "displaygamma", settings.displayGamma));
}

void MarloxContext::setRenderMode(std::uint32_t mode) {
  checkStatus(qelContextSetParameter1u(contextHandle(), "rendermode", mode));
  // Makes needsUpdate report pending work, so the new mode is noticed even without an edit in the
  // host scene.
  markSceneChanged();
}

void MarloxContext::setCurrentEnvLight(MarloxEnvLight* light, const MObject& transform) {
  // A plain pointer that owns nothing, so it must be reset when the object goes, as cleanScene
  // does; the same holds for the sky below.
  currentEnvLight_ = light;
  currentEnvLightTransform_ = transform;
}

void MarloxContext::setCurrentSky(MarloxSky* sky, const MObject& transform) {
  currentSky_ = sky;
  currentSkyTransform_ = transform;
}
