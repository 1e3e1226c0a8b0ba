// The translation scope's life cycle, its shader caches and the node-dirty
// callbacks that mark cached shaders stale, and the plug-in's subfolders.
#include "context/Scope.h"

#include <atomic>

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MNodeMessage.h>

#include "context/NodeAttributeReaders.h"
#include "context/ScopeTranslation.h"
#include "shell/MarloxThread.h"
#include "shell/MayaUtils.h"
#include "shell/PluginFolders.h"

namespace Galvor {

namespace {

// The records alive, by serial: a node-dirty callback finds its record here
// and works on it under this lock, which a record's destructor takes first.
std::mutex& liveRecordsLock() {
  // A function-local static is built at its first use, so records created during static
  // initialisation find it ready.
  static std::mutex lock;
  return lock;
}

std::map<std::uintptr_t, Scope::Data*>& liveRecords() {
  static std::map<std::uintptr_t, Scope::Data*> records;
  return records;
}

// Starts at 1 because the serial travels as callback client data, where null means no record.
std::atomic<std::uintptr_t> nextSerial{1};

}  // namespace

Scope::Data::Data() : serial(nextSerial.fetch_add(1)) {
  std::lock_guard<std::mutex> lock(liveRecordsLock());
  liveRecords()[serial] = this;
}

// Leaving the map comes first. A dirty callback holds the same lock while it works on a record, so
// this waits for a running one, and a later one finds no record. Only then are the callbacks
// removed and the members released.
Scope::Data::~Data() {
  {
    std::lock_guard<std::mutex> lock(liveRecordsLock());
    liveRecords().erase(serial);
  }
  MarloxThread::checkRenderThread();
  for (MCallbackId id : callbackIds) MMessage::removeCallback(id);
  scene = mxo::Scene();
  materialSystem = mxo::MaterialSystem();
  context = mxo::Context();
  images.clear();
  callbackIds.clear();
  shaders.clear();
  volumeShaders.clear();
}

Scope::Scope() = default;

void Scope::init(void* rendererContext, bool materialSystemOwned) {
  MarloxThread::checkRenderThread();
  // Replaces the record of an earlier init, which is destroyed here unless something else still
  // shares it.
  d_ = std::make_shared<Data>();
  d_->context = mxo::Context::fromHandle(rendererContext);
  d_->materialSystem = mxo::MaterialSystem(d_->context, nullptr, materialSystemOwned);
  d_->scene = d_->context.createScene();
  d_->scene.makeCurrent();
}

void Scope::reset() { d_.reset(); }

void Scope::beginUpdate() {
  if (!d_) return;
  // Empties the record of failed images, so an update starts without the failures of the one
  // before.
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  d_->failedImages.clear();
}

mxo::Context Scope::getContext() const { return d_ ? d_->context : mxo::Context(); }
mxo::MaterialSystem Scope::getMaterialSystem() const { return d_ ? d_->materialSystem : mxo::MaterialSystem(); }
mxo::Scene Scope::getScene() const { return d_ ? d_->scene : mxo::Scene(); }

// ---- Shaders ------------------------------------------------------------------------

mxo::Shader Scope::getShader(const MObject& node, bool force) { return cachedShader(node, force, false); }

mxo::Shader Scope::getVolumeShader(const MObject& node, bool force) { return cachedShader(node, force, true); }

// Returns the cached shader when it is valid, not stale and not forced; otherwise translates the
// node and stores the result. The cache lock is not held during the translation, since parsing can
// come back here for connected nodes and the mutex is not recursive.
mxo::Shader Scope::cachedShader(const MObject& node, bool force, bool volume) {
  if (!d_ || node.isNull()) return mxo::Shader();
  const std::string key = getNodeUUID(node);
  bool fresh = false;
  const mxo::Shader cached = lookupFresh(volume ? d_->volumeShaders : d_->shaders, key, fresh);
  if (!force && cached.isValid() && fresh) return cached;
  TranslationScope translation(*d_);
  // The prefix keeps the two kinds apart: a node being translated as a surface may be reached as a
  // volume without counting as a cycle.
  const std::string activeKey = (volume ? "volume:" : "surface:") + key;
  if (isCycle(activeKey, node)) return mxo::Shader();
  if (!cached.isValid()) registerNodeCallback(node);
  mxo::Shader result;
  {
    // The node counts as active just for the parse; the inner block ends that before the result is
    // stored.
    ActiveNode active(*d_, activeKey, node);
    result = volume ? parseVolumeShader(node) : parseShader(node);
  }
  // An invalid result is not stored. An older entry then stays in the cache, and if it is stale
  // the next lookup translates again.
  if (result.isValid()) volume ? storeVolumeShader(key, result) : storeShader(key, result);
  return result;
}

mxo::Shader Scope::getConnectedShader(const MPlug& plug) {
  MPlug source;
  if (plug.isNull() || !findConnectedSourcePlug(plug, source)) return mxo::Shader();
  MObject node = source.node();
  return node.isNull() ? mxo::Shader() : getShader(node, false);
}

mxo::Shader Scope::getConnectedVolumeShader(const MPlug& plug) {
  MPlug source;
  if (plug.isNull() || !findConnectedSourcePlug(plug, source)) return mxo::Shader();
  MObject node = source.node();
  return node.isNull() ? mxo::Shader() : getVolumeShader(node, false);
}

mxo::Shader Scope::getShadowCatcherShader() {
  if (!d_) return mxo::Shader();
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  // With several shadow catchers the one with the lowest key wins, as the map is sorted by key.
  // Volume shaders are not searched.
  for (const auto& [key, shader] : d_->shaders)
    if (shader.isValid() && shader.data()->shadowCatcher) return shader;
  return mxo::Shader();
}

// Writes fresh only when the key is found, so callers set it to false beforehand. The cache must
// be one of the record's own maps, since the record's lock guards it here.
mxo::Shader Scope::lookupFresh(const std::map<std::string, mxo::Shader>& cache, const std::string& key, bool& fresh) {
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  auto it = cache.find(key);
  if (it == cache.end()) return mxo::Shader();
  fresh = it->second.isValid() && !it->second.data()->stale;
  return it->second;
}

mxo::Shader Scope::lookupShader(const std::string& key) {
  if (!d_) return mxo::Shader();
  bool fresh = false;
  // The freshness is dropped: a stale shader is returned as well.
  return lookupFresh(d_->shaders, key, fresh);
}

mxo::Shader Scope::lookupVolumeShader(const std::string& key) {
  if (!d_) return mxo::Shader();
  bool fresh = false;
  return lookupFresh(d_->volumeShaders, key, fresh);
}

void Scope::storeShader(const std::string& key, const mxo::Shader& shader) {
  if (!d_) return;
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  // The shader has to be valid, as its data is written here without a test; cachedShader checks
  // that first.
  shader.data()->stale = false;
  d_->shaders[key] = shader;
}

void Scope::storeVolumeShader(const std::string& key, const mxo::Shader& shader) {
  if (!d_) return;
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  shader.data()->stale = false;
  d_->volumeShaders[key] = shader;
}

void Scope::registerNodeCallback(const MObject& node) {
  if (!d_) return;
  // One callback a node: a node that translates to no shader is missed at
  // every lookup, and must not gain a callback at each.
  {
    std::lock_guard<std::mutex> lock(d_->cacheLock);
    // The insert both tests and marks the node in one step under the lock, so of two threads only
    // one goes on to register. Surface and volume lookups share this set, as one callback marks
    // both caches.
    if (!d_->callbackNodes.insert(getNodeUUID(node)).second) return;
  }
  MObject target = node;
  // The host is called without the cache lock, which is taken again just to store the id.
  const MCallbackId id =
      MNodeMessage::addNodeDirtyCallback(target, &Scope::nodeDirtyCallback, d_->callbackClientData());
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  d_->callbackIds.push_back(id);
}

void Scope::nodeDirtyCallback(MObject& node, void* clientData) {
  if (!clientData) return;
  std::lock_guard<std::mutex> lock(liveRecordsLock());
  // The client data is a serial, not a pointer, so a callback that outlives its record finds
  // nothing instead of touching freed memory.
  auto it = liveRecords().find(reinterpret_cast<std::uintptr_t>(clientData));
  // Takes the record's cache lock while the lock on live records is held. Code that holds a cache
  // lock must not take the other one, or the two could deadlock.
  if (it != liveRecords().end()) onNodeDirty(*it->second, node);
}

void Scope::onNodeDirty(const MObject& node) {
  if (d_) onNodeDirty(*d_, node);
}

// Marks the node's surface and volume shaders stale and leaves them in the caches; the translation
// waits for the next request.
void Scope::onNodeDirty(Data& data, const MObject& node) {
  const std::string key = getNodeUUID(node);
  std::lock_guard<std::mutex> lock(data.cacheLock);
  auto shader = data.shaders.find(key);
  if (shader != data.shaders.end() && shader->second.isValid()) shader->second.data()->stale = true;
  auto volume = data.volumeShaders.find(key);
  if (volume != data.volumeShaders.end() && volume->second.isValid()) volume->second.data()->stale = true;
}

// ---- Cycles -------------------------------------------------------------------------

bool Scope::isCycle(const std::string& key, const MObject& node) const {
  const auto& active = d_->translation.active;
  const auto found = d_->translation.activeIndex.find(key);
  if (found == d_->translation.activeIndex.end()) return false;
  // The active list from here to its end is the loop. With A, B, C active and B reached again, the
  // warning reads B -> C -> B, and A, which merely leads to it, is left out.
  const size_t first = found->second;
  MString names;
  for (size_t i = first; i < active.size(); ++i) names += MFnDependencyNode(active[i].second).name() + " -> ";
  const MString name = MFnDependencyNode(node).name();
  MGlobal::displayWarning(MString("Shading network cycle: ") + names + name + ". The connection back into " + name +
                          " is cut.");
  return true;
}

}  // namespace Galvor

// ---- The plug-in's subfolders ------------------------------------------------------------

namespace {

std::mutex& subfolderLock() {
  static std::mutex lock;
  return lock;
}

MString& iconsPathCache() {
  static MString path;
  return path;
}

MString& shadersPathCache() {
  static MString path;
  return path;
}

MString cachedSubfolder(MString& cache, const char* folder) {
  std::lock_guard<std::mutex> lock(subfolderLock());
  // The path is built at the first request and kept until the reset, even if the root path changes
  // in between. The caller gets a copy made under the lock.
  if (cache.isEmpty()) cache = pluginRootPath() + folder;
  return cache;
}

}  // namespace

MString pluginIconsPath() { return cachedSubfolder(iconsPathCache(), "/icons"); }

MString pluginShadersPath() { return cachedSubfolder(shadersPathCache(), "/shaders"); }

// Emptying a cache is what makes the next request build its path again.
void resetPluginSubfolderCaches() {
  std::lock_guard<std::mutex> lock(subfolderLock());
  iconsPathCache() = MString();
  shadersPathCache() = MString();
}
