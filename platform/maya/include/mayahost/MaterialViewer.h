#pragma once
// The host's material viewer: the preview panel of the shading editor. It
// shows one material on a small preview scene of its own (a sphere, a
// camera, a key, a fill and a rim light, an environment image) rendered by
// a plug-in renderer registered with MFnPlugin::registerRenderer. Showing a
// material is one scene update of the MPxRenderer protocol:
//
//   setResolution, beginSceneUpdate, translateCamera + translateTransform,
//   translateLightSource + translateTransform for each light,
//   translateEnvironment + setProperty("imageFile"), translateShader,
//   translateMesh + translateTransform, setShader, endSceneUpdate, and
//   startAsync when the renderer is not running.
//
// The ids handed over are the nodes' UUIDs (the transform's for a transform,
// the shape's for its child); the environment has an id of its own. The
// preview nodes live in the scene while the viewer is open (named
// "materialViewer..." so they are easy to tell apart) and are deleted when
// it closes. The renderer's refresh and progress calls land in the
// viewer's record (mayahost/Testing.h reads it), which each show clears.
//
// The environment is, by default, the first preset image of the host's
// preset IBL folder, MAYA_LOCATION/presets/Assets/IBL. The host sets
// MAYA_LOCATION to its own root folder (the parent of its library folder)
// when the environment does not name one, as the host's launcher does.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <maya/MObject.h>
#include <maya/MTypes.h>

class MPxRenderer;

namespace mayahost {

// MAYA_LOCATION as the process sees it, after the host set its default.
OPENMAYA_EXPORT std::string mayaLocation();
// MAYA_LOCATION/presets/Assets/IBL, and the image files in it, sorted.
OPENMAYA_EXPORT std::string presetIblFolder();
OPENMAYA_EXPORT std::vector<std::string> presetIblImages();

class OPENMAYA_EXPORT MaterialViewer {
 public:
  // The viewer of the renderer registered under that name.
  explicit MaterialViewer(const std::string& rendererName);
  // Stops the renderer and deletes the preview scene.
  ~MaterialViewer();
  MaterialViewer(const MaterialViewer&) = delete;
  MaterialViewer& operator=(const MaterialViewer&) = delete;

  // The renderer, null when none is registered under the name.
  MPxRenderer* renderer() const;

  // The image size of the next show (128 x 128 at first).
  void setResolution(unsigned int width, unsigned int height);
  // The environment image of the next show: a path, or "" for none (the
  // lights then light the preview). The first preset image at first.
  void setEnvironmentImage(const std::string& path);

  // Shows the material (a shading node): one scene update of the preview
  // scene (made on first use) and an asynchronous render. False with the
  // reason when there is no renderer, the node is null or a call of the
  // renderer failed (the update is still ended and the render started).
  bool show(const MObject& material, std::string* error = nullptr);
  // The renderer's stopAsync and startAsync, as the panel closing and
  // opening again calls them.
  void stop();
  void start();

  // Serves the host's timers and idle queue until the renderer reports
  // progress 1.0 since the last show or the seconds pass; whether it did.
  bool waitForCompletion(double seconds);

  // The names the preview scene's nodes are made with: the sphere, the
  // camera, the key, fill and rim lights.
  static std::vector<std::string> previewNodeNames();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mayahost
