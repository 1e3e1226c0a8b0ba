/*
 * Copies one host camera into an existing renderer camera as a run of separate calls, with each
 * status going through checkStatus. The mode is settled first, because it decides whether the
 * orthographic frame or the lens is sent. The f-stop, sensor, placement and two optional plug-in
 * attributes follow for either mode. One overscan factor feeds both the orthographic width and the
 * sensor.
 */
#include "context/CameraTranslation.h"

#include <limits>

#include <maya/MFnCamera.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <TolvanePelorin/qel.h>

#include "shell/MarloxGlobals.h"
#include "wrapper/MarloxError.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kRendererUnit = 0.01;

}  // namespace

bool translateCamera(mxo::Camera& camera, const MObject& cameraNode, const MMatrix& world, bool ignoreOverscan,
                     float aspect, bool fitToAspect, int cameraType) {
  MFnCamera fn(cameraNode);
  void* handle = camera.getHandle();
  const float o = ignoreOverscan ? 1.0f : static_cast<float>(fn.overscan());

  const int mode = getCameraModeForType(cameraType, fn.isOrtho());
  // A camera without data gets no mode call. The new mode is stored after checkStatus, so if that
  // throws, the old value stays and the next translation sends the mode again.
  if (camera.data() && mode != camera.data()->cameraMode) {
    checkStatus(qelCameraSetMode(handle, static_cast<qel_uint>(mode)), "Error setting camera mode");
    camera.data()->cameraMode = mode;
  }

  if (mode == QEL_CAMERA_MODE_ORTHOGRAPHIC) {
    const float scale = static_cast<float>(fn.cameraScale());
    const double w = fn.orthoWidth() * o;
    // With an orthographic width of 30, overscan, pre-scale and camera scale 1 and aspect 1.5, w2
    // is 0.3 and the height 0.2.
    const float w2 = static_cast<float>(fn.preScale() * kRendererUnit * w);
    checkStatus(qelCameraSetOrthoWidth(handle, w2 / scale));
    checkStatus(qelCameraSetOrthoHeight(handle, w2 / (scale * aspect)));
  } else {
    checkStatus(qelCameraSetFocalLength(handle, static_cast<float>(fn.focalLength())));
    checkStatus(qelCameraSetFocusDistance(handle, static_cast<float>(fn.focusDistance() * kRendererUnit)));
  }
  // Without depth of field the largest float serves as f-number, which shrinks the aperture to
  // practically nothing and keeps everything sharp.
  checkStatus(qelCameraSetFStop(
      handle, fn.isDepthOfField() ? static_cast<float>(fn.fStop()) : std::numeric_limits<float>::max()));

  // The sensor in millimetres, fitted to the frame by the film fit.
  const float sw = static_cast<float>(fn.horizontalFilmAperture() * kMillimetresPerInch * o);
  const float sh = static_cast<float>(fn.verticalFilmAperture() * kMillimetresPerInch * o);
  float width = sw, height = sh;
  // A 36 x 24 mm gate at aspect 2 becomes 48 x 24 with the vertical fit and 36 x 18 with any fit
  // that takes the else branch. Fill goes vertical below aspect 1: at 0.5 it gives 12 x 24.
  if (fitToAspect) {
    const MFnCamera::FilmFit fit = fn.filmFit();
    const bool vertical = fit == MFnCamera::kVerticalFilmFit || (fit == MFnCamera::kFillFilmFit && aspect < 1.0f);
    if (vertical) {
      width = sh * aspect;
      height = sh;
    } else {
      width = sw;
      height = sw / aspect;
    }
  }
  checkStatus(qelCameraSetSensorSize(handle, width, height));

  // The eye in renderer units; the view and up directions as they are.
  MPoint eye = MPoint(0, 0, 0, 1) * world;
  eye.x *= kRendererUnit;
  eye.y *= kRendererUnit;
  eye.z *= kRendererUnit;
  const MVector forward = MVector(0, 0, -1) * world;
  const MVector up = MVector(0, 1, 0) * world;
  // The target is built from the eye after its scaling, so both are in renderer units. An
  // unrotated camera at x = 100 has its eye at (1, 0, 0) and its target at (1, 0, -1).
  const MPoint at = eye + forward;
  checkStatus(qelCameraLookAt(handle, static_cast<float>(eye.x), static_cast<float>(eye.y), static_cast<float>(eye.z),
                              static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z),
                              static_cast<float>(up.x), static_cast<float>(up.y), static_cast<float>(up.z)));

  MStatus status;
  // A camera node without this attribute fails the lookup, and the renderer camera keeps the
  // blades it had; the exposure below works alike.
  MPlug blades = fn.findPlug("marloxApertureBlades", true, &status);
  if (status && !blades.isNull()) checkStatus(qelCameraSetApertureBlades(handle, static_cast<qel_uint>(blades.asInt())));
  MPlug exposure = fn.findPlug("marloxExposure", true, &status);
  if (status && !exposure.isNull()) checkStatus(qelCameraSetExposure(handle, exposure.asFloat()));
  return true;
}
