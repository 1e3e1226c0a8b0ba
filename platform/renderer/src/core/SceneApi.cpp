// Scenes: attached shapes and lights, camera, background, environment
// overrides and the scene queries.

#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

#include "core/Registry.h"

using namespace qelsdk;

namespace {

// Both ends are included. qelSceneGetInfo applies the same test to its info codes, so a slot
// number is also the code that queries it.
bool isOverrideSlot(qel_uint slot) {
  return slot >= QEL_SCENE_ENVIRONMENT_OVERRIDE_REFLECTION && slot <= QEL_SCENE_ENVIRONMENT_OVERRIDE_IRRADIANCE;
}

// The order of checks decides the status: a bad scene or object gives QEL_ERROR_INVALID_OBJECT
// before contexts are compared, and a mismatch there gives QEL_ERROR_INVALID_PARAMETER. Detaching
// makes the same checks, so a deleted shape is refused rather than ignored.
template <class Find>
qel_int attach(const char* function, qel_scene scene, void* object, const char* list, bool attaching, Find find) {
  return apiCall(function, [&](Registry& reg) {
    Record& s = reg.need(scene, Kind::Scene);
    Record& o = find(reg, object);
    reg.sameContext(s, o);
    // Attaching twice keeps one entry; detaching what is not attached does nothing.
    if (attaching) addToList(s, list, object);
    else removeFromList(s, list, object);
    return QEL_SUCCESS;
  });
}

Record& findShape(Registry& reg, void* h) { return reg.needShape(h); }
Record& findLight(Registry& reg, void* h) { return reg.needLight(h); }

// A null object clears the link, while a stale or wrong-kind handle fails in optional and leaves
// the old link in place. An unset link is a missing entry, which linkOf reads back as null.
qel_int setSceneLink(const char* function, qel_scene scene, void* object, Kind kind, const std::string& link) {
  return apiCall(function, [&](Registry& reg) {
    Record& s = reg.need(scene, Kind::Scene);
    Record* o = reg.optional(object, kind);
    if (!o) {
      s.view.links.erase(link);
      return QEL_SUCCESS;
    }
    reg.sameContext(s, *o);
    // Only the handle is stored; the scene does not own the object. When the object is destroyed
    // alone, Registry::scrub removes this entry.
    s.view.links[link] = object;
    return QEL_SUCCESS;
  });
}

// An empty list is a valid answer of zero bytes. With 8-byte pointers, three handles need a buffer
// of 24 bytes.
qel_int answerHandles(const std::vector<void*>& handles, std::size_t size, void* data, std::size_t* sizeRet) {
  return answerInfo(handles.data(), handles.size() * sizeof(void*), size, data, sizeRet);
}

}  // namespace

extern "C" {

QEL_API qel_int qelSceneAttachShape(qel_scene scene, qel_shape shape) {
  return attach("qelSceneAttachShape", scene, shape, "shapes", true, findShape);
}

QEL_API qel_int qelSceneDetachShape(qel_scene scene, qel_shape shape) {
  return attach("qelSceneDetachShape", scene, shape, "shapes", false, findShape);
}

QEL_API qel_int qelSceneAttachLight(qel_scene scene, qel_light light) {
  return attach("qelSceneAttachLight", scene, light, "lights", true, findLight);
}

QEL_API qel_int qelSceneDetachLight(qel_scene scene, qel_light light) {
  return attach("qelSceneDetachLight", scene, light, "lights", false, findLight);
}

QEL_API qel_int qelSceneSetCamera(qel_scene scene, qel_camera camera) {
  return setSceneLink("qelSceneSetCamera", scene, camera, Kind::Camera, "camera");
}

QEL_API qel_int qelSceneSetBackgroundImage(qel_scene scene, qel_image image) {
  return setSceneLink("qelSceneSetBackgroundImage", scene, image, Kind::Image, "backgroundImage");
}

QEL_API qel_int qelSceneSetEnvironmentOverride(qel_scene scene, qel_uint slot, qel_light env_light) {
  return apiCall("qelSceneSetEnvironmentOverride", [&](Registry& reg) {
    Record& s = reg.need(scene, Kind::Scene);
    require(isOverrideSlot(slot));
    // The slot number becomes part of the link name, so each slot holds its own light;
    // qelSceneGetInfo must build the name the same way to find it.
    std::string link = "override." + std::to_string(slot);
    if (!env_light) {
      s.view.links.erase(link);
      return QEL_SUCCESS;
    }
    // Two different refusals: a handle that is no live light throws QEL_ERROR_INVALID_OBJECT here,
    // while a live light of another kind gets QEL_ERROR_INVALID_LIGHT below.
    Record& l = reg.needLight(env_light);
    if (l.kind != Kind::EnvironmentLight) return QEL_ERROR_INVALID_LIGHT;
    reg.sameContext(s, l);
    s.view.links[link] = env_light;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelSceneGetInfo(qel_scene scene, qel_uint info, size_t size, void* data, size_t* size_ret) {
  return apiCall("qelSceneGetInfo", [&](Registry& reg) {
    Record& s = reg.need(scene, Kind::Scene);
    // Override slots are a range, so they are handled ahead of the switch. An empty slot succeeds
    // with a null handle.
    if (isOverrideSlot(info)) return answerValue(linkOf(s, "override." + std::to_string(info)), size, data, size_ret);
    switch (info) {
      // Counts are answered as size_t, so where that is 8 bytes a 4-byte buffer is refused.
      case QEL_SCENE_SHAPE_COUNT: return answerValue(listOf(s, "shapes").size(), size, data, size_ret);
      case QEL_SCENE_LIGHT_COUNT: return answerValue(listOf(s, "lights").size(), size, data, size_ret);
      case QEL_SCENE_SHAPE_LIST: return answerHandles(listOf(s, "shapes"), size, data, size_ret);
      case QEL_SCENE_LIGHT_LIST: return answerHandles(listOf(s, "lights"), size, data, size_ret);
      case QEL_SCENE_CAMERA: return answerValue(linkOf(s, "camera"), size, data, size_ret);
      case QEL_SCENE_BACKGROUND_IMAGE: return answerValue(linkOf(s, "backgroundImage"), size, data, size_ret);
      case QEL_OBJECT_NAME: return answerText(s.view.name, size, data, size_ret);
      default: return QEL_ERROR_INVALID_PARAMETER;
    }
  });
}

}  // extern "C"
