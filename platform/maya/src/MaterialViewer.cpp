/*
 * Previews one material on a sphere by driving the MPxRenderer that the current session has
 * registered under a given name. show() makes the preview nodes through MEL when they are missing,
 * then passes camera, lights, environment, material and mesh to the renderer between
 * beginSceneUpdate and endSceneUpdate, and starts it unless it already runs. waitForCompletion()
 * then polls the progress while handling session events. The nodes have fixed names and so are
 * shared by the viewers of a session; a viewer deletes them on destruction only if it made them.
 */
#include <mayahost/MaterialViewer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include <dlfcn.h>

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPxRenderer.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>
#include <maya/MUuid.h>
#include <mayahost/Session.h>

#include "internal/Access.h"

namespace mayahost {

namespace {

constexpr const char* kSphere = "materialViewerSphere";
constexpr const char* kCamera = "materialViewerCamera";
constexpr const char* kLights[] = {"materialViewerKeyLight", "materialViewerFillLight", "materialViewerRimLight"};

// The host's root: the folder above the one that holds this library.
std::string hostRoot() {
  Dl_info info;
  // Looking up this function's own address gives the path of the library that contains it.
  if (!dladdr(reinterpret_cast<void*>(&hostRoot), &info) || !info.dli_fname) return std::string();
  std::error_code ec;
  const std::filesystem::path library = std::filesystem::absolute(info.dli_fname, ec);
  if (ec) return std::string();
  // For example, /opt/host/lib/libx.so gives /opt/host.
  return library.parent_path().parent_path().string();
}

// A scene node's DAG path by name; false when there is none.
bool pathOf(const std::string& name, MDagPath& path) {
  MSelectionList list;
  if (!list.add(name.c_str()) || list.length() == 0) return false;
  return static_cast<bool>(list.getDagPath(0, path));
}

MUuid uuidOf(const MObject& node) { return MFnDependencyNode(node).uuid(); }

}  // namespace

std::string mayaLocation() {
  const char* set = std::getenv("MAYA_LOCATION");
  if (set && *set) return set;
  const std::string root = hostRoot();
  // What the launcher does: the host's own root, for the host's MEL (getenv) too.
  if (!root.empty()) setenv("MAYA_LOCATION", root.c_str(), 0);
  return root;
}

std::string presetIblFolder() { return mayaLocation() + "/presets/Assets/IBL"; }

std::vector<std::string> presetIblImages() {
  std::vector<std::string> out;
  std::error_code ec;
  // A folder that cannot be opened sets ec and gives an end iterator, so the result is an empty
  // list rather than an exception.
  for (const auto& entry : std::filesystem::directory_iterator(presetIblFolder(), ec)) {
    std::error_code fileError;
    if (entry.is_regular_file(fileError)) out.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting keeps the constructor's default image, the first
  // entry, the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

struct MaterialViewer::Impl {
  std::string rendererName;
  unsigned int width = 128;
  unsigned int height = 128;
  std::string environmentImage;
  // The environment has no scene node to take an id from, so one is generated per viewer and
  // reused by each show().
  MUuid environmentId;
  bool sceneMade = false;

  // Looked up on each call instead of cached, so callers must handle null when nothing is
  // registered under the name.
  MPxRenderer* renderer() const { return Session::current().renderer(rendererName); }

  // The preview nodes, made when one of them is missing.
  bool ensureScene(std::string* error) {
    MDagPath probe;
    bool complete = pathOf(kSphere, probe) && pathOf(kCamera, probe);
    for (const char* light : kLights) complete = complete && pathOf(light, probe);
    if (complete) return true;
    // Leftovers of a partial set go first, since a name still in use could make Maya rename the
    // new node and pathOf would then miss it.
    deleteScene();
    const std::string script = std::string("polySphere -r 1 -sx 16 -sy 12 -n ") + kSphere +
                               ";\n"
                               "camera -n " + kCamera + " -p 0 0 5 -wci 0 0 0;\n"
                               "directionalLight -n " + kLights[0] + " -rot -40 -30 0 -i 1;\n"
                               "directionalLight -n " + kLights[1] + " -i 0.5;\n"
                               "directionalLight -n " + kLights[2] + " -i 0.5;\n";
    MelResult made = Session::current().runMel(script, "materialViewer");
    if (!made.ok) {
      if (error) *error = "the preview scene could not be made: " + made.error;
      // A script that fails midway may already have made some nodes.
      deleteScene();
      return false;
    }
    sceneMade = true;
    return true;
  }

  void deleteScene() {
    std::string script;
    // The objExists guard lets this run on a partial set. The parent is deleted along with the
    // named node, so a name that belongs to a shape leaves no empty transform behind.
    for (const char* name : {kSphere, kCamera, kLights[0], kLights[1], kLights[2]})
      script += std::string("if (`objExists ") + name + "`) delete `listRelatives -p -f " + name +
                "` " + name + ";\n";
    Session::current().runMel(script, "materialViewer");
    sceneMade = false;
  }
};

MaterialViewer::MaterialViewer(const std::string& rendererName) : impl_(std::make_unique<Impl>()) {
  impl_->rendererName = rendererName;
  const std::vector<std::string> presets = presetIblImages();
  if (!presets.empty()) impl_->environmentImage = presets.front();
  impl_->environmentId.generate();
}

MaterialViewer::~MaterialViewer() {
  // Rendering is stopped before the nodes it was given are deleted.
  stop();
  if (impl_->sceneMade) impl_->deleteScene();
}

MPxRenderer* MaterialViewer::renderer() const { return impl_->renderer(); }

// Only stored here; the renderer gets the size at the next show(), not from start().
void MaterialViewer::setResolution(unsigned int width, unsigned int height) {
  impl_->width = width;
  impl_->height = height;
}

void MaterialViewer::setEnvironmentImage(const std::string& path) { impl_->environmentImage = path; }

bool MaterialViewer::show(const MObject& material, std::string* error) {
  MPxRenderer* r = renderer();
  if (!r) {
    if (error) *error = "no renderer is registered as " + impl_->rendererName;
    return false;
  }
  if (material.isNull()) {
    if (error) *error = "no material to show";
    return false;
  }
  if (!impl_->ensureScene(error)) return false;

  MDagPath sphere, camera;
  if (!pathOf(kSphere, sphere) || !pathOf(kCamera, camera)) {
    if (error) *error = "the preview scene is incomplete";
    return false;
  }
  // The shapes below the transforms.
  sphere.extendToShape();
  camera.extendToShape();

  detail::Access::clearViewer(*r);
  std::string failed;
  auto check = [&failed](MStatus status, const char* call) {
    // Only the first failure is kept, and later calls still run, so endSceneUpdate follows
    // beginSceneUpdate even after an error. If translateShader and setShader both fail, the
    // message names translateShader.
    if (!status && failed.empty()) failed = call;
  };

  // A node's id, and its transform's id and matrix.
  auto ids = [](const MDagPath& shape, MUuid& shapeId, MUuid& transformId, MMatrix& matrix) {
    shapeId = uuidOf(shape.node());
    const MObject transform = shape.transform();
    transformId = uuidOf(transform);
    // The world matrix, with the transforms of the parents included.
    matrix = shape.inclusiveMatrix();
  };

  check(r->setResolution(impl_->width, impl_->height), "setResolution");
  check(r->beginSceneUpdate(), "beginSceneUpdate");
  MUuid shapeId, transformId;
  MMatrix matrix;

  // Each ids() call overwrites the same three variables, so a node's translate calls must come
  // before the next ids().
  ids(camera, shapeId, transformId, matrix);
  check(r->translateCamera(shapeId, camera.node()), "translateCamera");
  check(r->translateTransform(transformId, shapeId, matrix), "translateTransform");

  for (const char* name : kLights) {
    MDagPath light;
    if (!pathOf(name, light)) continue;
    light.extendToShape();
    ids(light, shapeId, transformId, matrix);
    check(r->translateLightSource(shapeId, light.node()), "translateLightSource");
    check(r->translateTransform(transformId, shapeId, matrix), "translateTransform");
  }

  const bool hasImage = !impl_->environmentImage.empty();
  check(r->translateEnvironment(impl_->environmentId, hasImage ? MPxRenderer::kEnvHDRI : MPxRenderer::kEnvNone),
        "translateEnvironment");
  // Sent even when the path is empty, so that clearing the image reaches the renderer too.
  check(r->setProperty(impl_->environmentId, "imageFile", MString(impl_->environmentImage.c_str())), "setProperty");

  const MUuid materialId = uuidOf(material);
  check(r->translateShader(materialId, material), "translateShader");
  // From here to setShader, shapeId must stay the sphere's: it ties the mesh to the material
  // translated just above.
  ids(sphere, shapeId, transformId, matrix);
  check(r->translateMesh(shapeId, sphere.node()), "translateMesh");
  check(r->translateTransform(transformId, shapeId, matrix), "translateTransform");
  check(r->setShader(shapeId, materialId), "setShader");
  check(r->endSceneUpdate(), "endSceneUpdate");
  // A renderer still running from an earlier show() is not started again; it gets the new scene
  // through the update alone.
  if (!r->isRunningAsync()) check(r->startAsync(MPxRenderer::JobParams()), "startAsync");

  if (!failed.empty()) {
    if (error) *error = "the renderer's " + failed + " failed";
    return false;
  }
  return true;
}

void MaterialViewer::stop() {
  if (MPxRenderer* r = renderer()) r->stopAsync();
}

// Sends no scene data, so the renderer works with what an earlier show() gave it.
void MaterialViewer::start() {
  MPxRenderer* r = renderer();
  if (!r) return;
  detail::Access::clearViewer(*r);
  r->startAsync(MPxRenderer::JobParams());
}

// Progress is checked before the deadline, so even a wait of zero seconds returns true for a
// finished render. False means a timeout or that the renderer is no longer registered.
bool MaterialViewer::waitForCompletion(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    // Fetched anew each round, because handling events below may change what is registered.
    MPxRenderer* r = renderer();
    if (!r) return false;
    if (detail::Access::lastProgress(*r) >= 1.0f) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    Session::current().processEvents();
    // The short sleep keeps the loop from taking a whole core.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<std::string> MaterialViewer::previewNodeNames() {
  return {kSphere, kCamera, kLights[0], kLights[1], kLights[2]};
}

}  // namespace mayahost
