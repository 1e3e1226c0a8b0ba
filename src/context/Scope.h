#pragma once
// The shading-network translation scope of one render context: its renderer
// context, material system and scene, the caches of translated surface and
// volume shaders keyed by node UUID, the image cache, and the node-dirty
// callbacks that mark a cached shader stale when its host node changes.
//
// A handle: copies share one record, and the record dies with its last
// handle. The scope is used by one thread at a time, the one that
// translates its context's scene; the node-dirty callback runs on the main
// thread. The cache lock guards the three maps and the shaders' stale flags
// for single map operations only: it is never held during a translation or
// while waiting for the main thread.
//
// One translation is an outermost request (a shader, a volume shader, a
// value) with everything it asks for on the way. Within it each node is
// translated into a value once, however many paths lead to it, and a
// connection that leads back into a node still being translated is cut
// with a warning that names the nodes of the cycle.
//
// The members are defined by concern:
//   Scope.cpp               life cycle, the shader caches and the callbacks
//   ScopeValues.cpp         plugs as material values, the plug functions
//   ScopeMayaShaders.cpp    the host's surface materials
//   ScopeMayaTextures.cpp   the host's utility and texture nodes
//   ScopeImages.cpp         image files, baked textures, image-plane images

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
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
  // The state of the translation under way (see the header's note).
  struct Translation {
    // Nested requests; the state is emptied when the outermost one returns.
    int depth = 0;
    // The values computed so far, by node (and, for plusMinusAverage, by
    // the output it is read through).
    std::unordered_map<std::string, mxo::Value> values;
    // The nodes being translated, outermost first, with their keys, and
    // each key's place in that list.
    std::vector<std::pair<std::string, MObject>> active;
    std::unordered_map<std::string, std::size_t> activeIndex;
  };

  struct Data {
    // Registers the record as live for the node-dirty callbacks.
    Data();
    // Forgets the record for the callbacks, removes them, then releases the
    // scene, the material system and the context (so the renderer context
    // goes last, after the images and shaders that keep it alive), then the
    // caches.
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    // What the node-dirty callbacks are given: the record's serial number,
    // never reused, so a callback can tell a record that is gone.
    void* callbackClientData() const { return reinterpret_cast<void*>(serial); }

    mxo::Context context;
    mxo::MaterialSystem materialSystem;
    mxo::Scene scene;
    std::map<std::string, mxo::Shader> volumeShaders;
    std::map<std::string, mxo::Shader> shaders;
    std::vector<MCallbackId> callbackIds;
    // The nodes (by UUID) that have their callback (cache lock).
    std::set<std::string> callbackNodes;
    std::map<std::string, mxo::Image> images;
    std::mutex cacheLock;
    // Image files that failed to load since the last beginUpdate: each is
    // warned about once, and not tried again until then (cache lock).
    std::set<std::string> failedImages;
    Translation translation;
    const std::uintptr_t serial;
  };

  // An empty handle: no record.
  Scope();

  // ---- Life cycle (Scope.cpp) ------------------------------------------------------

  // A fresh record over the raw renderer context (owned by the record's
  // context), with a new material system (deleted with its record only when
  // materialSystemOwned) and a new scene made current. Throws "Unable to
  // create scene" or "Unable to set scene".
  void init(void* rendererContext, bool materialSystemOwned);
  // Drops this handle's reference; the record goes with its last handle.
  void reset();
  bool isValid() const { return d_ != nullptr; }
  // A new scene update begins: image files that failed are tried again (and
  // warned about again when they still fail).
  void beginUpdate();

  // Shared handles of the record's objects; empty ones without a record.
  mxo::Context getContext() const;
  mxo::MaterialSystem getMaterialSystem() const;
  mxo::Scene getScene() const;

  // ---- Shaders and their caches (Scope.cpp) ----------------------------------------

  // The cached translation of a shading node while its node is unchanged,
  // else a fresh one (every caller passes force false). A null node gives
  // an empty shader.
  mxo::Shader getShader(const MObject& node, bool force);
  mxo::Shader getVolumeShader(const MObject& node, bool force);
  // The shader of the node that feeds the plug (or one of its first three
  // children); empty when nothing does.
  mxo::Shader getConnectedShader(const MPlug& plug);
  mxo::Shader getConnectedVolumeShader(const MPlug& plug);
  // The cached shader with the shadow-catcher flag whose node UUID sorts
  // first; an empty shader when none is cached.
  mxo::Shader getShadowCatcherShader();

  // The cache entries of a node UUID (an empty shader when none) and their
  // replacement; a stored shader is fresh.
  mxo::Shader lookupShader(const std::string& key);
  mxo::Shader lookupVolumeShader(const std::string& key);
  void storeShader(const std::string& key, const mxo::Shader& shader);
  void storeVolumeShader(const std::string& key, const mxo::Shader& shader);
  // Listens to the node so that its cached shaders go stale when it changes.
  void registerNodeCallback(const MObject& node);
  // The host's node-dirty callback; the client data is a record's serial.
  // Does nothing once that record is gone.
  static void nodeDirtyCallback(MObject& node, void* clientData);
  // Marks the node's cached shaders stale.
  void onNodeDirty(const MObject& node);

  // ---- The host's surface materials (ScopeMayaShaders.cpp) -------------------------

  // Translation without the cache: the plug-in's materials translate
  // themselves; lambert, blinn, phong, phongE and anisotropic map onto the
  // renderer's nodes, with transparency and a connected normal; any other
  // node becomes a diffuse material of its value. Empty for a null node or
  // a node without a value.
  mxo::Shader parseShader(const MObject& node);
  // The plug-in's volume materials; empty for every host node.
  mxo::Shader parseVolumeShader(const MObject& node);
  mxo::Shader parseLambert(const MFnDependencyNode& node);
  mxo::Shader parseAnisotropic(const MFnDependencyNode& node);
  mxo::Shader parseBlinn(const MFnDependencyNode& node);
  mxo::Shader parsePhong(const MFnDependencyNode& node);
  mxo::Shader parsePhongE(const MFnDependencyNode& node);
  // ((1 - clamp(cp / 100)) ^ 3) x 0.45 + 0.01.
  mxo::Value cosinePowerToRoughness(const mxo::Value& cosinePower);

  // ---- Values (ScopeValues.cpp) ------------------------------------------------------

  // The plug as a material value: what feeds it, else its own value as a
  // constant (a colour (r, g, b, 0), a pair (u, v, 0, 0), a number in all
  // four components); the null value for a null plug.
  mxo::Value getValue(const MPlug& plug);
  // The same; the default stands for the null value.
  mxo::Value getValue(const MPlug& plug, const mxo::Value& defaultValue);
  // The node's plug of that name (a missing attribute gives the null value).
  mxo::Value getValue(const MFnDependencyNode& node, const MString& attribute);
  // The translated value of the node that feeds the plug (a component of it
  // for a connection from a child of a compound); the null value when
  // nothing but an animation curve feeds it.
  mxo::Value getConnectedValue(const MPlug& plug);
  // Appends the value of each element of the node's array attribute, by
  // logical index 0 to count - 1.
  void getArrayValues(const MFnDependencyNode& node, const MString& attribute, std::vector<mxo::Value>& values);

  // ---- The host's utility and texture nodes (ScopeMayaTextures.cpp) ----------------

  // The node as a material value: the plug-in's value nodes translate
  // themselves; thirteen host types are rebuilt from renderer nodes and
  // value arithmetic; every other node is baked. outputPlug is the short
  // partial name of the plug the connection leaves from.
  mxo::Value parseValue(const MObject& node, const MString& outputPlug);
  mxo::Value parseAddDoubleLinear(const MFnDependencyNode& node);
  mxo::Value parseMultDoubleLinear(const MFnDependencyNode& node);
  mxo::Value parseBlendColors(const MFnDependencyNode& node);
  // Always the null value.
  mxo::Value parseBump2d(const MFnDependencyNode& node);
  mxo::Value parseContrast(const MFnDependencyNode& node);
  mxo::Value parseMultiplyDivide(const MFnDependencyNode& node);
  mxo::Value parsePlace2dTexture(const MFnDependencyNode& node);
  mxo::Value parsePlusMinusAverage(const MFnDependencyNode& node, const MString& outputPlug);
  mxo::Value parseChecker(const MFnDependencyNode& node);
  mxo::Value parseFile(const MFnDependencyNode& node);
  mxo::Value parseNoise(const MFnDependencyNode& node);
  mxo::Value parseVectorProduct(const MFnDependencyNode& node);
  // The host's contrast curve of one component, in double precision;
  // finite for every input.
  static double contrastCurve(double value, double bias, double contrast);
  // The first value plus (or minus) each following one; 0 for none.
  mxo::Value foldValues(const std::vector<mxo::Value>& values, bool subtract);

  // ---- Images and baking (ScopeImages.cpp) -------------------------------------------

  // The image of a file, cached by path (the colour space is carried to the
  // loader but not applied and not part of the key). Empty for an empty
  // path; the uncached 1 x 1 image (0.5, 0.5, 1.0) when the file cannot be
  // loaded.
  mxo::Image getImage(const MString& path, const MString& colorSpace);
  // The main-thread step of getImage: the renderer's own loader, then the
  // host's texture manager.
  mxo::Image loadImage(const MString& path, const std::string& key, const MString& colorSpace);
  // An IMAGE_TEXTURE value of the host's rendering of the node's "outColor"
  // at width x height, not cached; the null value when the host cannot
  // render it. Runs on the main thread.
  mxo::Value bakeTexture(const MObject& node, int width, int height);
  // The background image of a camera's image plane, twice the render size,
  // the picture placed by the camera's film fit and the plane's fit, size
  // and offset; cached under a key of every argument. Never empty (the
  // fallback image when the file cannot be read).
  mxo::Image getImagePlaneImage(const MString& path, int width, int height, int fit, double gain, double offset,
                                int filmFitCode, double overscan, double sizeX, double sizeY,
                                double horizontalAperture, double verticalAperture, double offsetX, double offsetY,
                                bool ignoreColorSpaceFileRules, const MString& colorSpace);
  // The main-thread step of getImagePlaneImage.
  mxo::Image loadImagePlaneImage(const MString& path, int width, int height, int fit, double gain, double offset,
                                 int filmFitCode, double overscan, double sizeX, double sizeY,
                                 double horizontalAperture, double verticalAperture, double offsetX, double offsetY,
                                 const std::string& key);

  Data* data() const { return d_.get(); }

 private:
  // Keeps the translation state for the outermost request.
  class TranslationScope;
  // The entry under the key and whether it is fresh, in one cache-lock hold.
  mxo::Shader lookupFresh(const std::map<std::string, mxo::Shader>& cache, const std::string& key, bool& fresh);
  // The shared body of getShader and getVolumeShader.
  mxo::Shader cachedShader(const MObject& node, bool force, bool volume);
  // Whether the key is being translated; if so, warns of the cycle that
  // ends at the node.
  bool isCycle(const std::string& key, const MObject& node) const;
  // The translation of a value by the node's type.
  mxo::Value translateValue(const MObject& node, const MString& outputPlug);
  // A plain shader of the renderer node type on the material system.
  mxo::Shader plainShader(unsigned type) const;
  // The image a failed load gives, warned about once per update.
  mxo::Image fallbackImage(const std::string& path);
  static void onNodeDirty(Data& data, const MObject& node);

  std::shared_ptr<Data> d_;
};

}  // namespace Galvor

// The first plug that feeds this one; the null plug when none does or when
// its node is an animation curve (an animated attribute reads as its
// current value).
MPlug getConnectedSourcePlug(const MPlug& plug);
// The node of that plug, or the null object.
MObject getConnectedSourceNode(const MPlug& plug);

// The plug-in's icon and shader folders below its root, each built once.
MString pluginIconsPath();
MString pluginShadersPath();
// Tests: forget both.
void resetPluginSubfolderCaches();
