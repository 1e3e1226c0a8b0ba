/*
 * Creates renderer objects through one context handle and returns them as typed wrappers. The
 * creators share one path: a null local receives the SDK object, checkStatusThrow leaves by
 * exception for a nonzero status, and only then is the handle wrapped together with this context.
 * createScene also stores the new handle in the record's lastScene, which the environment light's
 * portal calls read later; until a scene has been created they pass null. attachPostEffect goes
 * through checkStatus instead, which throws only for critical codes.
 */
#include "wrapper/Context.h"

#include "wrapper/Camera.h"
#include "wrapper/Light.h"
#include "wrapper/MarloxError.h"
#include "wrapper/PostEffect.h"
#include "wrapper/Scene.h"
#include "wrapper/Shape.h"

namespace mxo {

Context::Context(std::shared_ptr<ContextData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<ContextData>()) {}

// Writes the handle and the owned flag straight into the record, because the handle-taking
// constructor the other wrappers use needs a Context, and here there is none yet.
Context Context::fromHandle(void* handle) {
  auto record = std::make_shared<ContextData>();
  record->handle = handle;
  record->owned = true;
  return Context(record);
}

// The null test has to come first: the public constructor turns null into a fresh empty record,
// and the difference between no context and an empty one would be lost.
Context Context::fromRecordOrNone(std::shared_ptr<ContextData> record) {
  if (!record) return Context(NoRecord{});
  return Context(std::move(record));
}

Scene Context::createScene() const {
  void* h = nullptr;
  checkStatusThrow(qelContextCreateScene(getHandle(), &h), "Unable to create scene");
  Scene scene(h, *this);
  // Set only once creation has succeeded, so a throw leaves the previous scene in place. The raw
  // pointer takes no share in the scene, and a second createScene replaces it. data() is null for
  // a context made from a null record by fromRecordOrNone.
  if (ContextData* d = data()) d->lastScene = h;
  return scene;
}

Camera Context::createCamera() const {
  void* h = nullptr;
  checkStatusThrow(qelContextCreateCamera(getHandle(), &h), "Unable to create camera");
  return Camera(h, *this);
}

DirectionalLight Context::createDirectionalLight() const {
  void* h = nullptr;
  checkStatusThrow(qelContextCreateDirectionalLight(getHandle(), &h), "Unable to create directional light");
  return DirectionalLight(h, *this);
}

PointLight Context::createPointLight() const {
  void* h = nullptr;
  checkStatusThrow(qelContextCreatePointLight(getHandle(), &h), "Unable to create point light");
  return PointLight(h, *this);
}

SpotLight Context::createSpotLight() const {
  void* h = nullptr;
  checkStatusThrow(qelContextCreateSpotLight(getHandle(), &h), "Unable to create spot light");
  return SpotLight(h, *this);
}

EnvironmentLight Context::createEnvironmentLight() const {
  void* h = nullptr;
  checkStatusThrow(qelContextCreateEnvironmentLight(getHandle(), &h), "Unable to create environment light");
  return EnvironmentLight(h, *this);
}

IESLight Context::createIESLight() const {
  void* h = nullptr;
  checkStatusThrow(qelContextCreateIESLight(getHandle(), &h), "Unable to create IES light");
  return IESLight(h, *this);
}

// Passes its arguments through in the SDK's order. Many neighbours have the same type, such as
// normalIndices and texcoordIndices, so two swapped arguments would still compile.
Shape Context::createMesh(const qel_float* vertices, std::size_t numVertices, qel_int vertexStride,
                          const qel_float* normals, std::size_t numNormals, qel_int normalStride,
                          const qel_float* texcoords, std::size_t numTexcoords, qel_int texcoordStride,
                          const qel_int* vertexIndices, qel_int vidxStride, const qel_int* normalIndices,
                          qel_int nidxStride, const qel_int* texcoordIndices, qel_int tidxStride,
                          const qel_int* numFaceVertices, std::size_t numFaces) const {
  void* h = nullptr;
  checkStatusThrow(qelContextCreateMesh(getHandle(), vertices, numVertices, vertexStride, normals, numNormals,
                                        normalStride, texcoords, numTexcoords, texcoordStride, vertexIndices,
                                        vidxStride, normalIndices, nidxStride, texcoordIndices, tidxStride,
                                        numFaceVertices, numFaces, &h),
                   "Unable to create mesh");
  return Shape(h, *this);
}

// Takes texture coordinates in layers: texcoords, numTexcoords, texcoordStrides, texcoordIndices
// and tidxStrides are parallel arrays with one entry per layer. With numTexcoordLayers at 2, each
// of the five needs two entries.
Shape Context::createMeshEx(const qel_float* vertices, std::size_t numVertices, qel_int vertexStride,
                            const qel_float* normals, std::size_t numNormals, qel_int normalStride,
                            const qel_int* perVertexFlag, std::size_t numPerVertexFlags, qel_int perVertexFlagStride,
                            qel_int numTexcoordLayers, const qel_float* const* texcoords,
                            const std::size_t* numTexcoords, const qel_int* texcoordStrides,
                            const qel_int* vertexIndices, qel_int vidxStride, const qel_int* normalIndices,
                            qel_int nidxStride, const qel_int* const* texcoordIndices, const qel_int* tidxStrides,
                            const qel_int* numFaceVertices, std::size_t numFaces) const {
  void* h = nullptr;
  checkStatusThrow(qelContextCreateMeshEx(getHandle(), vertices, numVertices, vertexStride, normals, numNormals,
                                          normalStride, perVertexFlag, numPerVertexFlags, perVertexFlagStride,
                                          numTexcoordLayers, texcoords, numTexcoords, texcoordStrides, vertexIndices,
                                          vidxStride, normalIndices, nidxStride, texcoordIndices, tidxStrides,
                                          numFaceVertices, numFaces, &h),
                   "Unable to create mesh");
  return Shape(h, *this);
}

// The result of checkStatus is dropped, so a non-critical failure shows only in the report, while
// a critical code still leaves as a MarloxException.
void Context::attachPostEffect(const PostEffect& effect) const {
  checkStatus(qelContextAttachPostEffect(getHandle(), effect.getHandle()));
}

}  // namespace mxo
