/*
 * Keeps a shape's record in step with the renderer: the record holds the shaders and the
 * displacement node, while the renderer is given their handles. Changing the surface shader takes
 * the old one off the shape before the new one goes on, and the shader itself decides which calls
 * that needs. The face count limits how far a shape may be subdivided.
 */
#include "wrapper/Shape.h"

#include <cstdint>

#include <TolvanePelorin/qel.h>

#include "wrapper/MarloxError.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace mxo {

namespace {

constexpr std::int64_t kMaxSubdividedFaces = 100000;

}  // namespace

void ShapeData::releaseSteps() {
  // Reads the shader field and the shape handle, so it has to run before releaseFields drops the
  // shader.
  Shader surface(shader);
  if (surface.isValid()) surface.detachFromShape(handle);
}

void ShapeData::releaseFields() {
  displacement.drop();
  volumeShader.drop();
  shader.drop();
}

Shape::Shape(std::shared_ptr<ShapeData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<ShapeData>()) {}

Shape::Shape(void* handle, const Context& context) : Object(handle, context, true, std::make_shared<ShapeData>()) {}

void Shape::setTransform(const float* matrix, bool transpose) const {
  checkStatus(qelShapeSetTransform(getHandle(), transpose ? QEL_TRUE : QEL_FALSE, matrix));
}

void Shape::setVisibility(bool visible) const {
  checkStatus(qelShapeSetVisibility(getHandle(), visible ? QEL_TRUE : QEL_FALSE));
}

Shader Shape::getShader() const { return Shader(data()->shader); }

Shader Shape::getVolumeShader() const { return Shader(data()->volumeShader); }

void Shape::setShader(const Shader& shader) const {
  ShapeData* d = data();
  Shader old = getShader();
  if (old.isValid()) {
    if (old == shader) return;
    // The local old still holds the shader's record, so the shader survives its removal from
    // keepAlive and can be detached.
    d->keepAlive.erase(old);
    old.detachFromShape(getHandle());
  }
  if (shader.isValid()) d->keepAlive.insert(shader);
  d->shader = shader;
  shader.attachToShape(getHandle());
}

void Shape::setVolumeShader(const Shader& shader) const {
  ShapeData* d = data();
  Shader old = getVolumeShader();
  if (old.isValid()) {
    if (old == shader) return;
    d->keepAlive.erase(old);
  }
  if (shader.isValid()) d->keepAlive.insert(shader);
  d->volumeShader = shader;
  if (!shader.data()->supportMaterial) checkStatus(qelShapeSetVolumeMaterial(getHandle(), shader.getHandle()));
}

void Shape::removeDisplacement() const {
  ShapeData* d = data();
  if (!d->displacement.isValid()) return;
  checkStatus(qelShapeSetDisplacementMaterial(getHandle(), nullptr));
  // The subdivision factor goes back to 0 along with the map. As setDisplacement starts here,
  // setSubdivisionFactor has to be called after it, not before.
  checkStatus(qelShapeSetSubdivisionFactor(getHandle(), 0));
  d->displacement = Object();
}

void Shape::setDisplacement(const Value& value, float minimumScale, float maximumScale) const {
  removeDisplacement();
  if (value.kind != Value::kNode || !value.node.isValid()) return;
  // Held in the record because the renderer gets only the handle.
  data()->displacement = value.node;
  checkStatus(qelShapeSetDisplacementMaterial(getHandle(), value.node.getHandle()));
  checkStatus(qelShapeSetDisplacementScale(getHandle(), minimumScale, maximumScale));
}

bool Shape::isInstance() const {
  // Preset so that a query that fails without writing leaves the instance type in place.
  qel_uint type = QEL_SHAPE_TYPE_INSTANCE;
  checkStatus(qelShapeGetInfo(getHandle(), QEL_SHAPE_TYPE, sizeof(type), &type, nullptr));
  return type == QEL_SHAPE_TYPE_INSTANCE;
}

int Shape::getFaceCount() const {
  if (isInstance()) return 1;
  // Stays 0 if the query fails without writing; setSubdivisionFactor then leaves its factor
  // unreduced, since the product is 0.
  std::uint64_t count = 0;
  checkStatus(qelMeshGetInfo(getHandle(), QEL_MESH_POLYGON_COUNT, sizeof(count), &count, nullptr));
  return static_cast<int>(static_cast<std::uint32_t>(count & 0xFFFFFFFFu));
}

void Shape::setSubdivisionFactor(int factor) const {
  // A negative factor would turn into a huge one in the unsigned cast below.
  if (factor < 0) factor = 0;
  // Held in 64 bits so that the product does not overflow an int. With 1000 faces a factor of 12
  // gives 144000 and 11 gives 121000, both too many; 10 gives exactly 100000 and is kept. The loop
  // stops at 1 even when the faces alone exceed the limit.
  std::int64_t faces = getFaceCount();
  while (factor > 1 && static_cast<std::int64_t>(factor) * factor * faces > kMaxSubdividedFaces) --factor;
  checkStatus(qelShapeSetSubdivisionFactor(getHandle(), static_cast<qel_uint>(factor)));
}

}  // namespace mxo
