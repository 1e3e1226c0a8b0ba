#pragma once
// The renderer shape handle (meshes and instances): transform, visibility,
// surface and volume shaders, displacement and subdivision.

#include <memory>

#include "wrapper/Object.h"

namespace mxo {

class Shader;
class Value;

struct ShapeData : ObjectData {
  ~ShapeData() override { release(); }
  const char* getTypeName() const override { return "Shape"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<ShapeData>(); }
  Object shader;
  Object volumeShader;
  Object displacement;
  // The shape stands in for an area light.
  bool isAreaLight = false;

 protected:
  // The surface shader is detached from the shape.
  void releaseSteps() override;
  void releaseFields() override;
};

class Shape : public Object {
 public:
  using Data = ShapeData;
  explicit Shape(std::shared_ptr<ShapeData> record = nullptr);
  // Wraps a shape just created by the context, owned.
  Shape(void* handle, const Context& context);

  // Each reported on failure.
  void setTransform(const float* matrix, bool transpose) const;
  void setVisibility(bool visible) const;

  Shader getShader() const;
  Shader getVolumeShader() const;
  // Nothing when it is the current shader; otherwise the old one is detached
  // and the new one (also an empty one: no material) attached.
  void setShader(const Shader& shader) const;
  void setVolumeShader(const Shader& shader) const;

  // A node value becomes the displacement map; anything else leaves the
  // shape without displacement.
  void setDisplacement(const Value& value, float minimumScale, float maximumScale) const;
  void removeDisplacement() const;
  // Lowered until factor^2 x faces is at most 100000.
  void setSubdivisionFactor(int factor) const;

  // 1 for an instance.
  int getFaceCount() const;
  // A failed type query counts as an instance.
  bool isInstance() const;

  ShapeData* data() const { return static_cast<ShapeData*>(d_.get()); }
};

}  // namespace mxo
