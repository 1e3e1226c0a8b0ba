// Light and camera settings.

#include <cmath>
#include <filesystem>
#include <string>

#include <TolvanePelorin/qel.h>

#include "core/Registry.h"

using namespace qelsdk;

namespace {

// Shared frame for the setters that belong to one kind of light. The handle must first pass
// needLight, then its kind is compared, so a live spot light handed to a point light function
// gives QEL_ERROR_INVALID_LIGHT and the body does not run. The body returns the status itself,
// which lets a setter such as qelIESLightSetImageFromFile end early with its own error code.
template <class Body>
qel_int lightCall(const char* function, qel_light light, Kind kind, Body body) {
  return apiCall(function, [&](Registry& reg) {
    Record& l = reg.needLight(light);
    if (l.kind != kind) return QEL_ERROR_INVALID_LIGHT;
    return body(reg, l);
  });
}

// Camera counterpart of lightCall, with one difference: the body returns nothing and QEL_SUCCESS
// follows it. A camera setter therefore has no status of its own to hand back and signals a bad
// argument through require.
template <class Body>
qel_int cameraCall(const char* function, qel_camera camera, Body body) {
  return apiCall(function, [&](Registry& reg) {
    body(reg.need(camera, Kind::Camera));
    return QEL_SUCCESS;
  });
}

// The four light kinds with a radiant power share this and store it under the same key, so a
// reader of "radiantPower" need not know the kind. The kind check still differs per exported
// function.
qel_int power(const char* function, qel_light light, Kind kind, qel_float r, qel_float g, qel_float b) {
  return lightCall(function, light, kind, [&](Registry&, Record& l) {
    setFloats(l, "radiantPower", {r, g, b});
    return QEL_SUCCESS;
  });
}

// Attach and detach differ only in the last step. The scene has to be a live scene of the light's
// context, but it is not stored: the portal list sits on the light record, so it is the same list
// whichever scene is passed. Both context checks come before the list is touched.
qel_int portal(const char* function, qel_scene scene, qel_light env_light, qel_shape shape, bool attaching) {
  return lightCall(function, env_light, Kind::EnvironmentLight, [&](Registry& reg, Record& l) {
    Record& s = reg.need(scene, Kind::Scene);
    Record& p = reg.needShape(shape);
    reg.sameContext(l, s);
    reg.sameContext(l, p);
    if (attaching) addToList(l, "portals", shape);
    else removeFromList(l, "portals", shape);
    return QEL_SUCCESS;
  });
}

}  // namespace

extern "C" {

// Goes through apiCall directly instead of lightCall, because a transform applies to a light of
// any kind and there is no single kind to compare with.
QEL_API qel_int qelLightSetTransform(qel_light light, qel_bool transpose, const qel_float* transform) {
  return apiCall("qelLightSetTransform", [&](Registry& reg) {
    setTransform(reg.needLight(light), transpose, transform);
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelPointLightSetRadiantPower3f(qel_light light, qel_float r, qel_float g, qel_float b) {
  return power("qelPointLightSetRadiantPower3f", light, Kind::PointLight, r, g, b);
}

QEL_API qel_int qelSpotLightSetRadiantPower3f(qel_light light, qel_float r, qel_float g, qel_float b) {
  return power("qelSpotLightSetRadiantPower3f", light, Kind::SpotLight, r, g, b);
}

QEL_API qel_int qelDirectionalLightSetRadiantPower3f(qel_light light, qel_float r, qel_float g, qel_float b) {
  return power("qelDirectionalLightSetRadiantPower3f", light, Kind::DirectionalLight, r, g, b);
}

QEL_API qel_int qelIESLightSetRadiantPower3f(qel_light light, qel_float r, qel_float g, qel_float b) {
  return power("qelIESLightSetRadiantPower3f", light, Kind::IESLight, r, g, b);
}

QEL_API qel_int qelSpotLightSetConeShape(qel_light light, qel_float inner_angle, qel_float outer_angle) {
  return lightCall("qelSpotLightSetConeShape", light, Kind::SpotLight, [&](Registry&, Record& l) {
    // Any finite pair: an outer angle below the inner one (a negative
    // penumbra) is taken as given, and the engine lights the wider of the two.
    require(std::isfinite(inner_angle) && std::isfinite(outer_angle));
    // The order inside the stored pair matters to whoever reads it: inner angle at index 0, outer
    // angle at index 1.
    setFloats(l, "coneShape", {inner_angle, outer_angle});
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelEnvironmentLightSetImage(qel_light env_light, qel_image image) {
  return lightCall("qelEnvironmentLightSetImage", env_light, Kind::EnvironmentLight, [&](Registry& reg, Record& l) {
    // A null image is a valid request here and means "no image": the link is removed and the call
    // succeeds, also when no image was set, since erasing an absent key does nothing.
    Record* img = reg.optional(image, Kind::Image);
    if (!img) {
      l.view.links.erase("image");
      return QEL_SUCCESS;
    }
    // Checked before the link is written, so an image from another context does not replace the
    // one already set.
    reg.sameContext(l, *img);
    l.view.links["image"] = image;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelEnvironmentLightSetIntensityScale(qel_light env_light, qel_float intensity_scale) {
  return lightCall("qelEnvironmentLightSetIntensityScale", env_light, Kind::EnvironmentLight,
                   [&](Registry&, Record& l) {
                     setFloats(l, "intensityScale", {intensity_scale});
                     return QEL_SUCCESS;
                   });
}

QEL_API qel_int qelEnvironmentLightAttachPortal(qel_scene scene, qel_light env_light, qel_shape portal_shape) {
  return portal("qelEnvironmentLightAttachPortal", scene, env_light, portal_shape, true);
}

QEL_API qel_int qelEnvironmentLightDetachPortal(qel_scene scene, qel_light env_light, qel_shape portal_shape) {
  return portal("qelEnvironmentLightDetachPortal", scene, env_light, portal_shape, false);
}

QEL_API qel_int qelIESLightSetImageFromFile(qel_light light, const char* image_path, qel_int nx, qel_int ny) {
  return lightCall("qelIESLightSetImageFromFile", light, Kind::IESLight, [&](Registry& reg, Record& l) {
    require(image_path != nullptr && nx > 0 && ny > 0);
    // failingFiles maps a path to the status its loading must give. It is consulted before the
    // disk, so a listed path returns its stored status even when the file exists.
    auto failing = reg.failingFiles.find(image_path);
    if (failing != reg.failingFiles.end()) return failing->second;
    std::error_code ec;
    // The error_code overload reports trouble through ec instead of throwing. A missing path and a
    // directory both come out false here and give the I/O error.
    if (!std::filesystem::is_regular_file(image_path, ec)) return QEL_ERROR_IO_ERROR;
    // Only the path and the resolution are recorded; the contents of the file are not read in this
    // call.
    setString(l, "iesFile", image_path);
    // The casts are required: int to float is a narrowing conversion, which a braced list does not
    // accept for run-time values.
    setFloats(l, "iesResolution", {static_cast<float>(nx), static_cast<float>(ny)});
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelCameraSetMode(qel_camera camera, qel_uint mode) {
  return cameraCall("qelCameraSetMode", camera, [&](Record& c) {
    // The range test relies on the mode constants being consecutive from perspective to fisheye. A
    // mode added outside that range is refused until the bounds are changed.
    require(mode >= QEL_CAMERA_MODE_PERSPECTIVE && mode <= QEL_CAMERA_MODE_FISHEYE);
    setUint(c, "mode", mode);
  });
}

QEL_API qel_int qelCameraSetFocalLength(qel_camera camera, qel_float flength) {
  return cameraCall("qelCameraSetFocalLength", camera, [&](Record& c) {
    // Written as a positive test so that NaN is refused as well: every ordered comparison with NaN
    // is false. The f-stop and sensor size checks work the same way.
    require(flength > 0);
    setFloats(c, "focalLength", {flength});
  });
}

QEL_API qel_int qelCameraSetFocusDistance(qel_camera camera, qel_float fdist) {
  return cameraCall("qelCameraSetFocusDistance", camera, [&](Record& c) { setFloats(c, "focusDistance", {fdist}); });
}

QEL_API qel_int qelCameraSetFStop(qel_camera camera, qel_float fstop) {
  return cameraCall("qelCameraSetFStop", camera, [&](Record& c) {
    require(fstop > 0);
    setFloats(c, "fStop", {fstop});
  });
}

QEL_API qel_int qelCameraSetSensorSize(qel_camera camera, qel_float width, qel_float height) {
  return cameraCall("qelCameraSetSensorSize", camera, [&](Record& c) {
    // Both sides are tested before anything is stored, so a bad height cannot leave a new width
    // behind.
    require(width > 0 && height > 0);
    setFloats(c, "sensorSize", {width, height});
  });
}

// Width and height of the orthographic view are separate parameters, so changing one leaves the
// other at its earlier value.
QEL_API qel_int qelCameraSetOrthoWidth(qel_camera camera, qel_float width) {
  return cameraCall("qelCameraSetOrthoWidth", camera, [&](Record& c) { setFloats(c, "orthoWidth", {width}); });
}

QEL_API qel_int qelCameraSetOrthoHeight(qel_camera camera, qel_float height) {
  return cameraCall("qelCameraSetOrthoHeight", camera, [&](Record& c) { setFloats(c, "orthoHeight", {height}); });
}

QEL_API qel_int qelCameraSetApertureBlades(qel_camera camera, qel_uint num_blades) {
  return cameraCall("qelCameraSetApertureBlades", camera, [&](Record& c) { setUint(c, "apertureBlades", num_blades); });
}

// Zero and negative exposures are accepted and stored as given.
QEL_API qel_int qelCameraSetExposure(qel_camera camera, qel_float exposure) {
  return cameraCall("qelCameraSetExposure", camera, [&](Record& c) { setFloats(c, "exposure", {exposure}); });
}

QEL_API qel_int qelCameraLookAt(qel_camera camera, qel_float posx, qel_float posy, qel_float posz, qel_float atx,
                                qel_float aty, qel_float atz, qel_float upx, qel_float upy, qel_float upz) {
  return cameraCall("qelCameraLookAt", camera, [&](Record& c) {
    // Nine floats under one key: position at 0 to 2, the point looked at from 3 to 5, up vector
    // from 6 to 8. They are kept raw; no axes are derived or normalized here.
    setFloats(c, "lookAt", {posx, posy, posz, atx, aty, atz, upx, upy, upz});
  });
}

}  // extern "C"
