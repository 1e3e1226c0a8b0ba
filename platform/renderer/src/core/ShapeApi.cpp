// Meshes, instances and the settings and queries of shapes.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

#include "core/Registry.h"

using namespace qelsdk;

namespace {

// Reads count elements of n floats (or ints) from data with a byte stride
// (0 for tightly packed).
template <class T>
std::vector<T> readStrided(const void* data, std::size_t count, qel_int stride, int n) {
  std::vector<T> out;
  // A count of zero returns before the pointer and stride are looked at, so an absent array may be
  // passed as null with any stride.
  if (count == 0) return out;
  require(data != nullptr);
  require(stride >= 0);
  // The step is the distance in bytes between the starts of two elements. For n = 3 floats of 4
  // bytes, stride 0 gives 12, and stride 16 reads elements at bytes 0, 16 and 32 and skips the
  // last 4 bytes of each.
  std::size_t step = stride == 0 ? sizeof(T) * n : static_cast<std::size_t>(stride);
  // A positive stride smaller than one element would make neighbours overlap, so it is refused.
  require(step >= sizeof(T) * n);
  out.resize(count * n);
  const auto* base = static_cast<const unsigned char*>(data);
  // The caller's stride need not keep elements aligned for T, so the bytes are copied with memcpy
  // instead of being read through a T pointer.
  for (std::size_t i = 0; i < count; ++i) std::memcpy(&out[i * n], base + i * step, sizeof(T) * n);
  return out;
}

// Index arrays: null means "the vertex indices".
std::vector<int> readIndices(const qel_int* data, qel_int stride, std::size_t total, const std::vector<int>& fallback,
                             std::size_t limit) {
  // The fallback is taken whole: stride and total apply only to data the caller passed. createMesh
  // hands in either an empty list or vertex indices that already have total entries.
  std::vector<int> out = data ? readStrided<int>(data, total, stride, 1) : fallback;
  // The fallback is checked too, since its indices were only tested against the vertex count. With
  // 8 vertices but 4 normals, an inherited index 5 is refused here.
  for (int i : out) require(i >= 0 && static_cast<std::size_t>(i) < limit);
  return out;
}

// The common form in which both mesh entry points hand their arguments to createMesh. The pointers
// are borrowed from the caller and read only during that call. The five texcoord vectors run in
// parallel, one entry per layer, and must have equal lengths because createMesh indexes them all
// by the size of the first.
struct Geometry {
  const qel_float* vertices;
  std::size_t numVertices;
  qel_int vertexStride;
  const qel_float* normals;
  std::size_t numNormals;
  qel_int normalStride;
  std::vector<const qel_float*> texcoords;
  std::vector<std::size_t> numTexcoords;
  std::vector<qel_int> texcoordStrides;
  const qel_int* vertexIndices;
  qel_int vidxStride;
  const qel_int* normalIndices;
  qel_int nidxStride;
  std::vector<const qel_int*> texcoordIndices;
  std::vector<qel_int> tidxStrides;
  const qel_int* numFaceVertices;
  std::size_t numFaces;
};

// Copies and checks the caller's arrays into a new MeshData, then registers a Mesh record under
// the context. The record is created only after the arrays have passed their checks, so bad
// geometry leaves no half-built mesh in the registry.
qel_int createMesh(Registry& reg, qel_context context, const Geometry& g, qel_shape* out) {
  Record& c = reg.need(context, Kind::Context);
  require(out != nullptr);
  auto mesh = std::make_shared<MeshData>();
  // The face sizes come first because their sum is the length of every index array. Faces of 3 and
  // 4 corners give total = 7, so 7 indices are read from each array.
  mesh->faceVertexCounts = readStrided<int>(g.numFaceVertices, g.numFaces, 0, 1);
  std::size_t total = 0;
  for (int n : mesh->faceVertexCounts) {
    // A polygon needs at least three corners. This also rules out negative counts, which would
    // turn into huge values in the unsigned sum.
    require(n >= 3);
    total += static_cast<std::size_t>(n);
  }
  mesh->positions = readStrided<float>(g.vertices, g.numVertices, g.vertexStride, 3);
  mesh->normals = readStrided<float>(g.normals, g.numNormals, g.normalStride, 3);
  // Vertex indices have no fallback of their own, so they may be null only for a mesh without
  // faces.
  require(total == 0 || g.vertexIndices != nullptr);
  mesh->vertexIndices = readIndices(g.vertexIndices, g.vidxStride, total, {}, g.numVertices);
  // Without normals the normal indices stay empty; they do not inherit the vertex indices. The
  // vertex indices must already be stored at this point, as they are the fallback here and for the
  // texcoords.
  if (g.numNormals > 0) mesh->normalIndices = readIndices(g.normalIndices, g.nidxStride, total, mesh->vertexIndices, g.numNormals);
  for (std::size_t layer = 0; layer < g.texcoords.size(); ++layer) {
    if (g.numTexcoords[layer] == 0) {
      // An unused layer still gets an empty entry in both lists, so the layers after it keep their
      // numbers.
      mesh->texcoords.emplace_back();
      mesh->texcoordIndices.emplace_back();
      continue;
    }
    mesh->texcoords.push_back(readStrided<float>(g.texcoords[layer], g.numTexcoords[layer], g.texcoordStrides[layer], 2));
    mesh->texcoordIndices.push_back(readIndices(g.texcoordIndices[layer], g.tidxStrides[layer], total,
                                                mesh->vertexIndices, g.numTexcoords[layer]));
  }
  // The new record is tied to the context through its id.
  Record& m = reg.create(Kind::Mesh, c.id());
  m.view.polygonCount = g.numFaces;
  m.view.vertexCount = g.numVertices;
  m.mesh = mesh;
  *out = m.view.handle;
  return QEL_SUCCESS;
}

// Wrapper for setters on a mesh or an instance: it resolves the handle inside apiCall, runs the
// body and reports success. The body's return value is ignored, so a setter signals bad input
// through a check such as require.
template <class Body>
qel_int shapeCall(const char* function, qel_shape shape, Body body) {
  return apiCall(function, [&](Registry& reg) {
    body(reg, reg.needShape(shape));
    return QEL_SUCCESS;
  });
}

// Shared by the three material setters, which differ in the link name they store. The node is kept
// as a handle in the shape's links.
qel_int setMaterialLink(const char* function, qel_shape shape, qel_material_node node, const char* link) {
  return apiCall(function, [&](Registry& reg) {
    Record& s = reg.needShape(shape);
    Record* n = reg.optional(node, Kind::MaterialNode);
    if (!n) {
      // With no node the link is removed. Erasing a name that was never set does nothing, so
      // clearing twice also succeeds.
      s.view.links.erase(link);
      return QEL_SUCCESS;
    }
    // Checked before the link is written, so a node from another context leaves the previous
    // material in place.
    reg.sameContext(s, *n);
    s.view.links[link] = node;
    return QEL_SUCCESS;
  });
}

}  // namespace

extern "C" {

// The form with a single texcoord layer. It always passes one layer, so a mesh without texcoords
// ends up with an empty layer 0 and not with an empty layer list.
QEL_API qel_int qelContextCreateMesh(qel_context context, const qel_float* vertices, size_t num_vertices,
                                     qel_int vertex_stride, const qel_float* normals, size_t num_normals,
                                     qel_int normal_stride, const qel_float* texcoords, size_t num_texcoords,
                                     qel_int texcoord_stride, const qel_int* vertex_indices, qel_int vidx_stride,
                                     const qel_int* normal_indices, qel_int nidx_stride,
                                     const qel_int* texcoord_indices, qel_int tidx_stride,
                                     const qel_int* num_face_vertices, size_t num_faces, qel_shape* out_mesh) {
  return apiCall("qelContextCreateMesh", out_mesh, [&](Registry& reg) {
    // The values must follow the field order of Geometry. The inner braces make vectors of one
    // element: {num_texcoords} is a list holding that count, not a vector of that many entries.
    Geometry g{vertices,       num_vertices,  vertex_stride, normals,     num_normals,
               normal_stride,  {texcoords},   {num_texcoords}, {texcoord_stride}, vertex_indices,
               vidx_stride,    normal_indices, nidx_stride,  {texcoord_indices}, {tidx_stride},
               num_face_vertices, num_faces};
    return createMesh(reg, context, g, out_mesh);
  });
}

QEL_API qel_int qelContextCreateMeshEx(qel_context context, const qel_float* vertices, size_t num_vertices,
                                       qel_int vertex_stride, const qel_float* normals, size_t num_normals,
                                       qel_int normal_stride, const qel_int* per_vertex_flag,
                                       size_t num_per_vertex_flags, qel_int per_vertex_flag_stride,
                                       qel_int num_texcoord_layers, const qel_float* const* texcoords,
                                       const size_t* num_texcoords, const qel_int* texcoord_stride,
                                       const qel_int* vertex_indices, qel_int vidx_stride,
                                       const qel_int* normal_indices, qel_int nidx_stride,
                                       const qel_int* const* texcoord_indices, const qel_int* tidx_stride,
                                       const qel_int* num_face_vertices, size_t num_faces, qel_shape* out_mesh) {
  return apiCall("qelContextCreateMeshEx", out_mesh, [&](Registry& reg) {
    // Checked before the layer arrays are read, as this number is the bound of the loop below.
    require(num_texcoord_layers >= 0 && num_texcoord_layers <= 8);
    if (num_per_vertex_flags > 0) readStrided<int>(per_vertex_flag, num_per_vertex_flags, per_vertex_flag_stride, 1);
    Geometry g{vertices, num_vertices, vertex_stride, normals, num_normals, normal_stride, {}, {}, {},
               vertex_indices, vidx_stride, normal_indices, nidx_stride, {}, {}, num_face_vertices, num_faces};
    if (num_texcoord_layers > 0) {
      // The five arrays are needed only when there are layers. Single entries may still be null: a
      // null index array uses the vertex indices, and a null texcoord array is accepted when its
      // count is zero.
      require(texcoords && num_texcoords && texcoord_stride && texcoord_indices && tidx_stride);
      for (qel_int i = 0; i < num_texcoord_layers; ++i) {
        g.texcoords.push_back(texcoords[i]);
        g.numTexcoords.push_back(num_texcoords[i]);
        g.texcoordStrides.push_back(texcoord_stride[i]);
        g.texcoordIndices.push_back(texcoord_indices[i]);
        g.tidxStrides.push_back(tidx_stride[i]);
      }
    }
    return createMesh(reg, context, g, out_mesh);
  });
}

// Creates an instance whose "prototype" link names the mesh. The geometry is not copied, so the
// instance record gets no arrays here.
QEL_API qel_int qelContextCreateInstance(qel_context context, qel_shape shape, qel_shape* out_instance) {
  return apiCall("qelContextCreateInstance", out_instance, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    // Only a Mesh is accepted, so an instance cannot be made from another instance.
    Record& m = reg.need(shape, Kind::Mesh);
    reg.sameContext(c, m);
    // Tested before create, so a null output does not leave an instance whose handle the caller
    // never receives.
    require(out_instance != nullptr);
    Record& inst = reg.create(Kind::Instance, c.id());
    inst.view.links["prototype"] = shape;
    *out_instance = inst.view.handle;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelShapeSetTransform(qel_shape shape, qel_bool transpose, const qel_float* transform) {
  return shapeCall("qelShapeSetTransform", shape, [&](Registry&, Record& s) { setTransform(s, transpose, transform); });
}

QEL_API qel_int qelShapeSetVisibility(qel_shape shape, qel_bool visible) {
  // Flags are stored as 0 or 1, so any nonzero qel_bool reads back as 1.
  return shapeCall("qelShapeSetVisibility", shape, [&](Registry&, Record& s) { setUint(s, "visibility", visible ? 1 : 0); });
}

QEL_API qel_int qelShapeSetVisibilityPrimaryOnly(qel_shape shape, qel_bool visible) {
  return shapeCall("qelShapeSetVisibilityPrimaryOnly", shape,
                   [&](Registry&, Record& s) { setUint(s, "visibilityPrimaryOnly", visible ? 1 : 0); });
}

QEL_API qel_int qelShapeSetShadow(qel_shape shape, qel_bool casts_shadow) {
  return shapeCall("qelShapeSetShadow", shape, [&](Registry&, Record& s) { setUint(s, "shadow", casts_shadow ? 1 : 0); });
}

QEL_API qel_int qelShapeSetShadowCatcher(qel_shape shape, qel_bool shadow_catcher) {
  return shapeCall("qelShapeSetShadowCatcher", shape,
                   [&](Registry&, Record& s) { setUint(s, "shadowCatcher", shadow_catcher ? 1 : 0); });
}

// Passing no node clears the link; the volume and displacement setters below work the same way
// under their own link names.
QEL_API qel_int qelShapeSetMaterial(qel_shape shape, qel_material_node node) {
  return setMaterialLink("qelShapeSetMaterial", shape, node, "material");
}

QEL_API qel_int qelShapeSetVolumeMaterial(qel_shape shape, qel_material_node node) {
  return setMaterialLink("qelShapeSetVolumeMaterial", shape, node, "volumeMaterial");
}

QEL_API qel_int qelShapeSetDisplacementMaterial(qel_shape shape, qel_material_node node) {
  return setMaterialLink("qelShapeSetDisplacementMaterial", shape, node, "displacementMaterial");
}

QEL_API qel_int qelShapeSetDisplacementScale(qel_shape shape, qel_float minscale, qel_float maxscale) {
  // Both limits go into one parameter, the minimum first.
  return shapeCall("qelShapeSetDisplacementScale", shape,
                   [&](Registry&, Record& s) { setFloats(s, "displacementScale", {minscale, maxscale}); });
}

QEL_API qel_int qelShapeSetSubdivisionFactor(qel_shape shape, qel_uint factor) {
  return shapeCall("qelShapeSetSubdivisionFactor", shape,
                   [&](Registry&, Record& s) { setUint(s, "subdivisionFactor", factor); });
}

QEL_API qel_int qelShapeSetSubdivisionCreaseWeight(qel_shape shape, qel_float factor) {
  return shapeCall("qelShapeSetSubdivisionCreaseWeight", shape,
                   [&](Registry&, Record& s) { setFloats(s, "subdivisionCreaseWeight", {factor}); });
}

QEL_API qel_int qelShapeSetSubdivisionBoundaryInterop(qel_shape shape, qel_uint type) {
  return shapeCall("qelShapeSetSubdivisionBoundaryInterop", shape, [&](Registry&, Record& s) {
    // Only these two modes are accepted. The check runs before the write, so a refused value keeps
    // the earlier setting.
    require(type == QEL_SUBDIV_BOUNDARY_EDGE_AND_CORNER || type == QEL_SUBDIV_BOUNDARY_EDGE_ONLY);
    setUint(s, "subdivisionBoundaryInterop", type);
  });
}

QEL_API qel_int qelShapeSetLinearMotion(qel_shape shape, qel_float x, qel_float y, qel_float z) {
  return shapeCall("qelShapeSetLinearMotion", shape, [&](Registry&, Record& s) { setFloats(s, "linearMotion", {x, y, z}); });
}

QEL_API qel_int qelShapeSetAngularMotion(qel_shape shape, qel_float x, qel_float y, qel_float z, qel_float w) {
  return shapeCall("qelShapeSetAngularMotion", shape,
                   [&](Registry&, Record& s) { setFloats(s, "angularMotion", {x, y, z, w}); });
}

QEL_API qel_int qelShapeGetInfo(qel_shape shape, qel_uint info, size_t size, void* data, size_t* size_ret) {
  return apiCall("qelShapeGetInfo", [&](Registry& reg) {
    Record& s = reg.needShape(shape);
    switch (info) {
      case QEL_SHAPE_TYPE: {
        // Whatever needShape accepts that is not an instance is reported as a mesh.
        qel_uint type = s.kind == Kind::Instance ? QEL_SHAPE_TYPE_INSTANCE : QEL_SHAPE_TYPE_MESH;
        return answerValue(type, size, data, size_ret);
      }
      case QEL_SHAPE_PROTOTYPE: {
        // A mesh answers with its own handle, so callers can ask any shape for its prototype and
        // then use the result with qelMeshGetInfo.
        void* proto = s.kind == Kind::Instance ? linkOf(s, "prototype") : s.view.handle;
        return answerValue(proto, size, data, size_ret);
      }
      case QEL_OBJECT_NAME: return answerText(s.view.name, size, data, size_ret);
      default: return QEL_ERROR_INVALID_PARAMETER;
    }
  });
}

// Answers for meshes only; for an instance, query its prototype first.
QEL_API qel_int qelMeshGetInfo(qel_shape mesh, qel_uint info, size_t size, void* data, size_t* size_ret) {
  return apiCall("qelMeshGetInfo", [&](Registry& reg) {
    Record& m = reg.need(mesh, Kind::Mesh);
    // Every count is answered as a size_t, so the caller's buffer must fit that type for each of
    // these queries.
    std::size_t value = 0;
    switch (info) {
      case QEL_MESH_POLYGON_COUNT: value = m.view.polygonCount; break;
      case QEL_MESH_VERTEX_COUNT: value = m.view.vertexCount; break;
      // Normals are stored as three floats each, so 12 floats count as 4. A record without mesh
      // data reports 0.
      case QEL_MESH_NORMAL_COUNT: value = m.mesh ? m.mesh->normals.size() / 3 : 0; break;
      // Only layer 0 is counted, at two floats per coordinate; further layers do not show up in
      // this number.
      case QEL_MESH_UV_COUNT: value = m.mesh && !m.mesh->texcoords.empty() ? m.mesh->texcoords[0].size() / 2 : 0; break;
      default: return QEL_ERROR_INVALID_PARAMETER;
    }
    return answerValue(value, size, data, size_ret);
  });
}

}  // extern "C"
