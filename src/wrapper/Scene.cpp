/*
 * Forwards scene changes to the renderer and keeps the objects involved alive in the scene's
 * record. Attached shapes and lights share one keep-alive set, while the camera, background and
 * overrides have fields of their own. Queries go the other way: raw handles from the renderer are
 * matched against that set to get back the wrapper's shapes.
 */
#include "wrapper/Scene.h"

#include <cstdint>

#include <TolvanePelorin/qel.h>

#include "wrapper/Context.h"
#include "wrapper/MarloxError.h"

namespace mxo {

namespace {

int sceneCount(void* scene, qel_uint key) {
  // Starting at zero makes any bytes the query leaves unwritten read as zero; only the low 32 bits
  // are used.
  std::uint64_t count = 0;
  checkStatus(qelSceneGetInfo(scene, key, sizeof(count), &count, nullptr));
  return static_cast<int>(static_cast<std::uint32_t>(count & 0xFFFFFFFFu));
}

}  // namespace

Scene::Scene(std::shared_ptr<SceneData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<SceneData>()) {}

Scene::Scene(void* handle, const Context& context) : Object(handle, context, true, std::make_shared<SceneData>()) {}

// A scene without a valid context does nothing. A failure goes through checkStatusThrow, unlike
// the other calls here.
void Scene::makeCurrent() const {
  Context context = getContext();
  if (!context.isValid()) return;
  checkStatusThrow(qelContextSetScene(context.getHandle(), getHandle()), "Unable to set scene");
}

void Scene::attachShape(const Shape& shape) const {
  if (shape.isValid()) data()->keepAlive.insert(shape);
  checkStatus(qelSceneAttachShape(getHandle(), shape.getHandle()));
}

void Scene::detachShape(const Shape& shape) const {
  // The set's share goes first, so shape must be the caller's own handle, not a reference into the
  // set: the detach still needs it.
  data()->keepAlive.erase(shape);
  checkStatus(qelSceneDetachShape(getHandle(), shape.getHandle()));
}

void Scene::attachLight(const Light& light) const {
  if (light.isValid()) data()->keepAlive.insert(light);
  checkStatus(qelSceneAttachLight(getHandle(), light.getHandle()));
}

void Scene::detachLight(const Light& light) const {
  data()->keepAlive.erase(light);
  checkStatus(qelSceneDetachLight(getHandle(), light.getHandle()));
}

void Scene::setCamera(const Camera& camera) const {
  int status = qelSceneSetCamera(getHandle(), camera.getHandle());
  // The old camera is let go only after the renderer has been given the new one, and the field
  // changes before the status is checked, so also on failure.
  data()->camera = camera;
  checkStatus(status);
}

void Scene::setBackgroundImage(const Image& image) const {
  int status = qelSceneSetBackgroundImage(getHandle(), image.getHandle());
  data()->backgroundImage = image;
  checkStatus(status);
}

void Scene::setEnvironmentOverride(int slot, const EnvironmentLight& light) const {
  int status = qelSceneSetEnvironmentOverride(getHandle(), static_cast<qel_uint>(slot), light.getHandle());
  // Replaces the slot's former light, again after the renderer call and before the check.
  data()->environmentOverrides[slot] = light;
  checkStatus(status);
}

Shape Scene::findShape(void* handle) const {
  if (!handle) return Shape();
  for (const Object& kept : data()->keepAlive) {
    if (kept.getHandle() != handle) continue;
    // The set also holds lights, so the cast picks out shape records.
    if (auto shape = std::dynamic_pointer_cast<ShapeData>(kept.record())) return Shape(shape);
  }
  return Shape();
}

// The returned handles share the attached shapes' records. A shape not attached through this
// record is skipped, so the result can be shorter than the renderer's count.
std::vector<Shape> Scene::getShapes() const {
  std::vector<Shape> shapes;
  int count = sceneCount(getHandle(), QEL_SCENE_SHAPE_COUNT);
  if (count <= 0) return shapes;
  // Entries the query does not fill stay null and are skipped below.
  std::vector<void*> handles(static_cast<std::size_t>(count), nullptr);
  checkStatus(qelSceneGetInfo(getHandle(), QEL_SCENE_SHAPE_LIST, handles.size() * sizeof(void*), handles.data(),
                              nullptr));
  for (void* h : handles) {
    Shape shape = findShape(h);
    if (shape.isValid()) shapes.push_back(shape);
  }
  return shapes;
}

int Scene::getAreaLightCount() const {
  int n = 0;
  for (const Shape& shape : getShapes())
    if (shape.data()->isAreaLight) ++n;
  return n;
}

// Area lights are shapes to the renderer, so they are moved from one count to the other: 2 lights
// and 5 shapes, one of them an area light, give 3 lights and 4 objects.
int Scene::getLightCount() const { return sceneCount(getHandle(), QEL_SCENE_LIGHT_COUNT) + getAreaLightCount(); }

int Scene::getObjectCount() const { return sceneCount(getHandle(), QEL_SCENE_SHAPE_COUNT) - getAreaLightCount(); }

}  // namespace mxo
