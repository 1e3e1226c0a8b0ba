#pragma once
// The renderer context handle and its creators. Each creator wraps the new
// SDK object in a fresh record of its kind, owned and bound to this context.

#include <cstddef>
#include <memory>

#include <TolvanePelorin/qel.h>

#include "wrapper/Object.h"

namespace mxo {

class Camera;
class DirectionalLight;
class EnvironmentLight;
class IESLight;
class PointLight;
class PostEffect;
class Scene;
class Shape;
class SpotLight;

struct ContextData : ObjectData {
  const char* getTypeName() const override { return "Context"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<ContextData>(); }
  // The scene this context created last (the portal calls address it).
  void* lastScene = nullptr;
};

class Context : public Object {
 public:
  using Data = ContextData;

  // Shares the record (a fresh empty one when null).
  explicit Context(std::shared_ptr<ContextData> record = nullptr);
  // The context of a render context: a record holding the raw SDK context,
  // owned, with no context reference of its own.
  static Context fromHandle(void* handle);
  // Shares the record, or holds no record at all when it is null (what
  // Object::getContext gives for a context).
  static Context fromRecordOrNone(std::shared_ptr<ContextData> record);

  ContextData* data() const { return static_cast<ContextData*>(d_.get()); }
  std::shared_ptr<ContextData> contextRecord() const { return std::static_pointer_cast<ContextData>(d_); }

  // Each throws MarloxException on failure.
  Scene createScene() const;
  Camera createCamera() const;
  DirectionalLight createDirectionalLight() const;
  PointLight createPointLight() const;
  SpotLight createSpotLight() const;
  EnvironmentLight createEnvironmentLight() const;
  IESLight createIESLight() const;
  Shape createMesh(const qel_float* vertices, std::size_t numVertices, qel_int vertexStride, const qel_float* normals,
                   std::size_t numNormals, qel_int normalStride, const qel_float* texcoords, std::size_t numTexcoords,
                   qel_int texcoordStride, const qel_int* vertexIndices, qel_int vidxStride,
                   const qel_int* normalIndices, qel_int nidxStride, const qel_int* texcoordIndices,
                   qel_int tidxStride, const qel_int* numFaceVertices, std::size_t numFaces) const;
  Shape createMeshEx(const qel_float* vertices, std::size_t numVertices, qel_int vertexStride,
                     const qel_float* normals, std::size_t numNormals, qel_int normalStride,
                     const qel_int* perVertexFlag, std::size_t numPerVertexFlags, qel_int perVertexFlagStride,
                     qel_int numTexcoordLayers, const qel_float* const* texcoords, const std::size_t* numTexcoords,
                     const qel_int* texcoordStrides, const qel_int* vertexIndices, qel_int vidxStride,
                     const qel_int* normalIndices, qel_int nidxStride, const qel_int* const* texcoordIndices,
                     const qel_int* tidxStrides, const qel_int* numFaceVertices, std::size_t numFaces) const;

  // Reported on failure; the context does not keep the effect alive.
  void attachPostEffect(const PostEffect& effect) const;

 private:
  explicit Context(NoRecord tag) : Object(tag) {}
};

}  // namespace mxo
