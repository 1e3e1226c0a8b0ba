#include "context/Scope.h"

#include <maya/MNodeMessage.h>

#include "shell/MarloxThread.h"
#include "shell/MayaUtils.h"

namespace Galvor {

Scope::Data::~Data() {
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
  d_ = std::make_shared<Data>();
  d_->context = mxo::Context::fromHandle(rendererContext);
  d_->materialSystem = mxo::MaterialSystem(d_->context, nullptr, materialSystemOwned);
  d_->scene = d_->context.createScene();
  d_->scene.makeCurrent();
}

void Scope::reset() { d_.reset(); }

mxo::Context Scope::getContext() const { return d_ ? d_->context : mxo::Context(); }
mxo::MaterialSystem Scope::getMaterialSystem() const { return d_ ? d_->materialSystem : mxo::MaterialSystem(); }
mxo::Scene Scope::getScene() const { return d_ ? d_->scene : mxo::Scene(); }

mxo::Shader Scope::getShadowCatcherShader() {
  if (!d_) return mxo::Shader();
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  for (const auto& [key, shader] : d_->shaders)
    if (shader.isValid() && shader.data()->shadowCatcher) return shader;
  return mxo::Shader();
}

mxo::Shader Scope::lookupShader(const std::string& key) {
  if (!d_) return mxo::Shader();
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  auto it = d_->shaders.find(key);
  return it == d_->shaders.end() ? mxo::Shader() : it->second;
}

mxo::Shader Scope::lookupVolumeShader(const std::string& key) {
  if (!d_) return mxo::Shader();
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  auto it = d_->volumeShaders.find(key);
  return it == d_->volumeShaders.end() ? mxo::Shader() : it->second;
}

void Scope::storeShader(const std::string& key, const mxo::Shader& shader) {
  if (!d_) return;
  std::lock_guard<std::mutex> lock(d_->cacheLock);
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
  MObject target = node;
  const MCallbackId id = MNodeMessage::addNodeDirtyCallback(target, &Scope::nodeDirtyCallback, d_.get());
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  d_->callbackIds.push_back(id);
}

void Scope::nodeDirtyCallback(MObject& node, void* clientData) {
  if (clientData) onNodeDirty(*static_cast<Data*>(clientData), node);
}

void Scope::onNodeDirty(const MObject& node) {
  if (d_) onNodeDirty(*d_, node);
}

void Scope::onNodeDirty(Data& data, const MObject& node) {
  const std::string key = getNodeUUID(node);
  std::lock_guard<std::mutex> lock(data.cacheLock);
  auto shader = data.shaders.find(key);
  if (shader != data.shaders.end() && shader->second.isValid()) shader->second.data()->stale = true;
  auto volume = data.volumeShaders.find(key);
  if (volume != data.volumeShaders.end() && volume->second.isValid()) volume->second.data()->stale = true;
}

}  // namespace Galvor
