/*
 * Keeps the renderer camera and the scene's background image in step with a host camera node. A
 * refresh reuses the renderer camera until clear drops it, translates the host camera, looks up
 * the connected image plane, and registers callbacks last because they must watch the plane just
 * found. The swatch setup bypasses all of this and writes fixed settings straight to a new camera.
 */
#include "context/MarloxCamera.h"

#include <limits>

#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/CameraTranslation.h"
#include "context/MarloxContext.h"
#include "context/NodeAttributeReaders.h"
#include "context/Scope.h"
#include "wrapper/Image.h"
#include "wrapper/MarloxError.h"

MarloxCamera::MarloxCamera(MarloxContext* context, const MDagPath& path) : MarloxNode(context, path) {}

MarloxCamera::~MarloxCamera() { clear(); }

void MarloxCamera::clear() {
  // The empty wrapper fails isValid, so the next refresh makes a new camera and sets it on the
  // scene again.
  camera = mxo::Camera();
  removeCallbacks();
}

namespace {

// A number of the node by attribute name; the fallback without it.
double nodeDouble(const MObject& node, const char* name, double fallback) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  // An unusable node fails here and a missing attribute fails findPlug; both end in the fallback.
  if (!status) return fallback;
  MPlug plug = fn.findPlug(name, true, &status);
  return status && !plug.isNull() ? plug.asDouble() : fallback;
}

// The first component of a constant, else the fallback (a connected plug).
double constantOr(const mxo::Value& value, double fallback) { return value.isConstant() ? value.x : fallback; }

// How the camera's film gate is fitted to a w x h frame: 2 horizontally,
// 3 vertically, from the camera's film fit.
int filmFitCode(int filmFit, std::uint32_t w, std::uint32_t h) {
  // A 1920 x 1080 frame gives 2 for fill and 3 for overscan; 1080 x 1920 gives 3 and 2. A square
  // frame counts as wide in both cases. The -1 read for a missing attribute takes the default.
  switch (filmFit) {
    case 0: return w < h ? 3 : 2;  // fill
    case 1: return 2;              // horizontal
    case 2: return 3;              // vertical
    case 3: return w >= h ? 3 : 2; // overscan
    default: return 2;
  }
}

}  // namespace

void MarloxCamera::refresh() {
  mxo::Scene s = scene();
  if (!camera.isValid()) {
    camera = rendererContext().createCamera();
    s.setCamera(camera);
  }
  MDagPath path = dagPath();
  if (path.isValid()) {
    const std::uint32_t w = context_ ? context_->width() : 0, h = context_ ? context_->height() : 0;
    const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    const bool ignoreOverscan = context_ && context_->ignoresOverscan();
    translateCamera(camera, node_, path.inclusiveMatrix(), ignoreOverscan, aspect, true, cameraType);

    // The first image plane, when it shows a visible image.
    mxo::Image image;
    // Reset first, so that a plane disconnected since the last refresh is neither shown nor
    // watched.
    imagePlane = MObject();
    MStatus status;
    MFnDependencyNode fn(node_, &status);
    MPlug planes = status ? fn.findPlug("imagePlane", true, &status) : MPlug();
    if (status && !planes.isNull()) {
      MPlug first = planes;
      // The physical index finds the first existing element whatever its logical index, so a
      // single plane stored at logical index 3 is still found.
      if (planes.isArray()) first = planes.numElements() > 0 ? planes.elementByPhysicalIndex(0) : MPlug();
      if (!first.isNull()) imagePlane = getConnectedSourceNode(first);
    }
    MDagPath planePath;
    // The null test must come first, as the function set needs a real node. The type falls back to
    // -1, so a node without that attribute does not pass for an image.
    if (!imagePlane.isNull() && MFnDagNode(imagePlane).getPath(planePath) && planePath.isValid() &&
        planePath.isVisible() && getNodeInt(imagePlane, "type", -1) == 0) {
      Galvor::Scope translationScope = scope();
      MFnDependencyNode plane(imagePlane);
      // A textured gain or offset has no single number, so the neutral 1 and 0 stand in.
      const double gain = constantOr(translationScope.getValue(plane, "colorGain"), 1.0);
      const double offset = constantOr(translationScope.getValue(plane, "colorOffset"), 0.0);
      const double overscan = ignoreOverscan ? 1.0 : nodeDouble(node_, "overscan", 0.0);
      const int code = filmFitCode(getNodeInt(node_, "filmFit", -1), w, h);
      image = translationScope.getImagePlaneImage(
          getNodeString(imagePlane, "imageName", MString()), static_cast<int>(w), static_cast<int>(h),
          getNodeInt(imagePlane, "fit", -1), gain, offset, code, overscan, nodeDouble(imagePlane, "sizeX", 0.0),
          nodeDouble(imagePlane, "sizeY", 0.0), nodeDouble(node_, "horizontalFilmAperture", 0.0),
          nodeDouble(node_, "verticalFilmAperture", 0.0), nodeDouble(imagePlane, "offsetX", 0.0),
          nodeDouble(imagePlane, "offsetY", 0.0), getNodeBool(imagePlane, "ignoreColorSpaceFileRules", false),
          getNodeString(imagePlane, "colorSpace", MString()));
    }
    // Also runs with an empty image, which replaces the background of an earlier refresh once the
    // plane is hidden or gone.
    s.setBackgroundImage(image);
  } else {
    checkStatus(qelCameraSetExposure(camera.getHandle(), 1.0f));
  }
  registerCallbacks();
  if (callbackIds.empty()) registerCallbacks();
  finishRefresh();
}

int MarloxCamera::imagePlaneFilmFitCode(int filmFit, std::uint32_t width, std::uint32_t height) {
  return filmFitCode(filmFit, width, height);
}

void MarloxCamera::registerCallbacks() {
  MarloxNode::registerCallbacks();
  if (!context_ || context_->callbacksDisabled() || imagePlane.isNull()) return;
  // The plane is a node of its own, so it needs its own callbacks. They hold this object's
  // address, which is why the destructor goes through clear.
  addCallback(MNodeMessage::addNodeDirtyCallback(imagePlane, &MarloxObject::nodeDirtyCallback, this));
  addCallback(MNodeMessage::addNodeDirtyPlugCallback(imagePlane, &MarloxObject::plugDirtyCallback, this));
}

void MarloxCamera::setupSwatchCamera() {
  camera = rendererContext().createCamera();
  scene().setCamera(camera);
  void* handle = camera.getHandle();
  checkStatus(qelCameraSetMode(handle, 1));
  checkStatus(qelCameraSetFocalLength(handle, 100.0f));
  checkStatus(qelCameraSetFocusDistance(handle, 10.0f));
  // The largest float as f-stop shrinks the aperture to practically nothing, so depth of field
  // vanishes.
  checkStatus(qelCameraSetFStop(handle, std::numeric_limits<float>::max()));
  checkStatus(qelCameraSetSensorSize(handle, 35.0f, 35.0f));
  checkStatus(qelCameraLookAt(handle, 0.0f, 0.0f, 7.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f));
}
