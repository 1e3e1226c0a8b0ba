#pragma once
// The renderer scene handle: attached shapes and lights (kept alive by the
// scene), camera, background image and environment overrides, and the counts
// the render stamp shows.

#include <map>
#include <memory>
#include <vector>

#include "wrapper/Camera.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"
#include "wrapper/Object.h"
#include "wrapper/Shape.h"

namespace mxo {

struct SceneData : ObjectData {
  ~SceneData() override { release(); }
  const char* getTypeName() const override { return "Scene"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<SceneData>(); }
  Camera camera;
  Image backgroundImage;
  std::map<int, EnvironmentLight> environmentOverrides;

 protected:
  void releaseFields() override {
    environmentOverrides.clear();
    backgroundImage.drop();
    camera.drop();
  }
};

class Scene : public Object {
 public:
  using Data = SceneData;
  explicit Scene(std::shared_ptr<SceneData> record = nullptr);
  // Wraps a scene just created by the context, owned.
  Scene(void* handle, const Context& context);

  // Makes this the context's scene; throws "Unable to set scene".
  void makeCurrent() const;

  // Each reported on failure; the record is updated as if it had succeeded.
  void attachShape(const Shape& shape) const;
  void detachShape(const Shape& shape) const;
  void attachLight(const Light& light) const;
  void detachLight(const Light& light) const;
  void setCamera(const Camera& camera) const;
  void setBackgroundImage(const Image& image) const;
  void setEnvironmentOverride(int slot, const EnvironmentLight& light) const;

  // The attached shape holding this SDK handle, or an empty shape.
  Shape findShape(void* handle) const;
  // The attached shapes in the renderer's order (shapes not attached through
  // this wrapper are left out).
  std::vector<Shape> getShapes() const;
  int getAreaLightCount() const;
  // Renderer lights plus the shapes standing in for area lights.
  int getLightCount() const;
  // Renderer shapes less the shapes standing in for area lights.
  int getObjectCount() const;

  SceneData* data() const { return static_cast<SceneData*>(d_.get()); }
};

}  // namespace mxo
