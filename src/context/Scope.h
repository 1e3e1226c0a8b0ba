#pragma once
// The shading-network translation scope of one render context: its renderer
// context, material system and scene, the caches of translated surface and
// volume shaders keyed by node UUID, the image cache, and the node-dirty
// callbacks that mark a cached shader stale when its host node changes.
//
// A handle: copies share one record, and the record dies with its last
// handle. The scope is used by the thread that translates its context's
// scene; the node-dirty callback runs on the main thread. The cache lock
// guards the three maps for single map operations only: it is never held
// during a translation or while waiting for the main thread.
//
// This declaration is the scope's whole interface, defined by concern: the
// life cycle and the cache bookkeeping in Scope.cpp; the values, the shader
// translation, the images and texture baking belong with the translators
// of the shading nodes and are defined with them.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <maya/MFnDependencyNode.h>
#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MString.h>

#include "wrapper/Context.h"
#include "wrapper/Image.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/Scene.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace Galvor {

class Scope {
 public:
  struct Data {
    Data() = default;
    // Removes the node-dirty callbacks, then releases the scene, the
    // material system and the context (so the renderer context goes last,
    // after the images and shaders that keep it alive), then the caches.
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    mxo::Context context;
    mxo::MaterialSystem materialSystem;
    mxo::Scene scene;
    std::map<std::string, mxo::Shader> volumeShaders;
    std::map<std::string, mxo::Shader> shaders;
    std::vector<MCallbackId> callbackIds;
    std::map<std::string, mxo::Image> images;
    std::mutex cacheLock;
  };

  // An empty handle: no record.
  Scope();

  // A fresh record over the raw renderer context (owned by the record's
  // context), with a new material system (deleted with its record only when
  // materialSystemOwned) and a new scene made current. Throws "Unable to
  // create scene" or "Unable to set scene".
  void init(void* rendererContext, bool materialSystemOwned);
  // Drops this handle's reference; the record goes with its last handle.
  void reset();
  bool isValid() const { return d_ != nullptr; }

  // Shared handles of the record's objects; empty ones without a record.
  mxo::Context getContext() const;
  mxo::MaterialSystem getMaterialSystem() const;
  mxo::Scene getScene() const;

  // Shaders: the cached translation of a shading node while its node is
  // unchanged, else a fresh one (every caller passes force false).
  mxo::Shader getShader(const MObject& node, bool force);
  mxo::Shader getVolumeShader(const MObject& node, bool force);
  mxo::Shader getConnectedShader(const MPlug& plug);
  mxo::Shader getConnectedVolumeShader(const MPlug& plug);
  // The cached shader with the shadow-catcher flag whose node UUID sorts
  // first; an empty shader when none is cached.
  mxo::Shader getShadowCatcherShader();
  // Translation without the cache.
  mxo::Shader parseShader(const MObject& node);
  mxo::Shader parseVolumeShader(const MObject& node);

  // The cache entries of a node UUID (an empty shader when none) and their
  // replacement; a stored shader is fresh.
  mxo::Shader lookupShader(const std::string& key);
  mxo::Shader lookupVolumeShader(const std::string& key);
  void storeShader(const std::string& key, const mxo::Shader& shader);
  void storeVolumeShader(const std::string& key, const mxo::Shader& shader);
  // Listens to the node so that its cached shaders go stale when it changes.
  void registerNodeCallback(const MObject& node);
  static void nodeDirtyCallback(MObject& node, void* clientData);
  // Marks the node's cached shaders stale.
  void onNodeDirty(const MObject& node);

  // Values: plugs as material values, following connections into the
  // translation of the source node.
  mxo::Value getValue(const MPlug& plug);
  mxo::Value getValue(const MPlug& plug, const mxo::Value& defaultValue);
  mxo::Value getValue(const MFnDependencyNode& node, const MString& attribute);
  mxo::Value getConnectedValue(const MPlug& plug);
  void getArrayValues(const MFnDependencyNode& node, const MString& attribute, std::vector<mxo::Value>& values);
  mxo::Value parseValue(const MObject& node, const MString& outputPlug);

  // Images: cached by file path; baked textures are not cached.
  mxo::Image getImage(const MString& path, const MString& colorSpace);
  mxo::Value bakeTexture(const MObject& node, int width, int height);

  Data* data() const { return d_.get(); }

 private:
  static void onNodeDirty(Data& data, const MObject& node);

  std::shared_ptr<Data> d_;
};

}  // namespace Galvor
