/*
 * Keeps a two-level Embree scene in step with the renderer's scene and answers ray queries against
 * it. update() comes first: it builds one Embree scene per mesh id, refills the shape list on each
 * call, and rebuilds the top level of instances when its key changes. A ray query yields a shape
 * index, a triangle and barycentrics, which shadingPoint() turns into world-space data using the
 * mesh copies kept here. A Hit therefore holds just until the next update(), which may renumber
 * shapes and free meshes.
 */
#include "engine/Geometry.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Renderer.h"

namespace kelvane {

namespace {

// The raw bits let a transform sit in the integer key and be compared exactly; converting the
// value would drop its fraction.
std::uint64_t floatBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

Geometry::Geometry() { device_ = rtcNewDevice(nullptr); }

Geometry::~Geometry() {
  if (processExiting()) return;  // Embree may be gone already
  if (top_) rtcReleaseScene(top_);
  for (auto& [id, mesh] : meshes_)
    if (mesh->scene) rtcReleaseScene(mesh->scene);
  if (device_) rtcReleaseDevice(device_);
}

// Returns the mesh stored under this id, or copies, triangulates and builds it. A known id is
// returned without looking at the arrays, so changed geometry takes effect only under a new id.
Geometry::Mesh* Geometry::meshFor(const kelvane_mesh& src, std::uint64_t& meshBuilds) {
  auto it = meshes_.find(src.id);
  if (it != meshes_.end()) return it->second.get();
  auto mesh = std::make_unique<Mesh>();
  // Arrays without data count as empty, whatever their counts say.
  std::size_t positionCount = src.positions ? src.position_count : 0;
  std::size_t normalCount = src.normals ? src.normal_count : 0;
  std::size_t uvCount[2] = {src.texcoords[0] ? src.texcoord_count[0] : 0, src.texcoords[1] ? src.texcoord_count[1] : 0};
  if (positionCount > 0) mesh->positions.assign(src.positions, src.positions + 3 * positionCount);
  if (normalCount > 0) mesh->normals.assign(src.normals, src.normals + 3 * normalCount);
  for (int layer = 0; layer < 2; ++layer)
    if (uvCount[layer] > 0)
      mesh->uvs[layer].assign(src.texcoords[layer], src.texcoords[layer] + 2 * uvCount[layer]);
  // Faces of more than three corners become fans from their first corner.
  std::size_t corner = 0;
  // Also covers a missing index array. The corner c itself is not tested; the loop below stops
  // before a face runs past corner_count.
  auto inRange = [](const int* idx, std::size_t c, std::size_t limit) {
    return idx && idx[c] >= 0 && static_cast<std::size_t>(idx[c]) < limit;
  };
  for (std::size_t f = 0; f < src.face_count; ++f) {
    int n = src.face_vertex_counts ? src.face_vertex_counts[f] : 0;
    if (n > 0 && corner + static_cast<std::size_t>(n) > src.corner_count) break;  // past the index arrays
    // Points and edges give no triangle, but their corners must still be skipped or the following
    // faces would read the wrong indices.
    if (n < 3) {
      corner += n > 0 ? static_cast<std::size_t>(n) : 0;
      continue;
    }
    // Five corners starting at 10 give (10, 11, 12), (10, 12, 13) and (10, 13, 14).
    for (int k = 1; k + 1 < n; ++k) {
      std::size_t c[3] = {corner, corner + k, corner + k + 1};
      bool ok = true;
      for (std::size_t ci : c) ok = ok && inRange(src.vertex_indices, ci, positionCount);
      // A bad vertex index drops its own triangle and leaves the rest of the fan.
      if (!ok) continue;
      for (std::size_t ci : c) mesh->triangles.push_back(static_cast<std::uint32_t>(src.vertex_indices[ci]));
      // Three entries are pushed per kept triangle, so 3 * prim finds both the vertices and the
      // normals. An unusable normal index falls back to the vertex index, then to -1 for none.
      if (!mesh->normals.empty())
        for (std::size_t ci : c)
          mesh->cornerNormals.push_back(inRange(src.normal_indices, ci, normalCount)   ? src.normal_indices[ci]
                                        : inRange(src.vertex_indices, ci, normalCount) ? src.vertex_indices[ci]
                                                                                       : -1);
      // Texture coordinates have no such fallback: a bad index is stored as -1.
      for (int layer = 0; layer < 2; ++layer)
        if (!mesh->uvs[layer].empty())
          for (std::size_t ci : c)
            mesh->cornerUvs[layer].push_back(inRange(src.texcoord_indices[layer], ci, uvCount[layer])
                                                 ? src.texcoord_indices[layer][ci]
                                                 : -1);
    }
    corner += static_cast<std::size_t>(n);
  }

  // Built once and traced many times: the higher-quality build pays.
  mesh->scene = rtcNewScene(device_);
  rtcSetSceneBuildQuality(mesh->scene, RTC_BUILD_QUALITY_HIGH);
  // A mesh without triangles still gets a committed, empty scene, so its shapes can be instanced
  // and keep their place in the list.
  std::size_t triCount = mesh->triangles.size() / 3;
  if (triCount > 0) {
    RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    std::size_t vertexCount = mesh->positions.size() / 3;
    auto* v = static_cast<float*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertexCount));
    auto* t = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), triCount));
    if (v && t) {
      std::memcpy(v, mesh->positions.data(), mesh->positions.size() * sizeof(float));
      std::memcpy(t, mesh->triangles.data(), mesh->triangles.size() * sizeof(unsigned));
    }
    rtcCommitGeometry(g);
    rtcAttachGeometry(mesh->scene, g);
    // The scene holds its own reference after the attach.
    rtcReleaseGeometry(g);
  }
  rtcCommitScene(mesh->scene);
  ++meshBuilds;
  // The map owns the mesh through a pointer, so this address stays valid when the map grows.
  Mesh* out = mesh.get();
  meshes_[src.id] = std::move(mesh);
  return out;
}

void Geometry::update(const kelvane_scene& scene, const Materials& materials, std::uint64_t& meshBuilds,
                      std::uint64_t& sceneBuilds) {
  // Refilled even when the Embree scene is kept, so changes to materials, media and object ids
  // show without a rebuild.
  shapes_.clear();
  anySeeThrough_ = false;
  if (!device_) return;  // no Embree device: an empty scene
  // Marks all meshes unused; those the shapes below do not claim are freed at the end.
  for (auto& [id, mesh] : meshes_) mesh->used = false;
  std::unordered_map<kelvane_id, const kelvane_mesh*> byId;
  // With duplicate mesh ids the last one wins.
  for (std::size_t i = 0; i < scene.mesh_count; ++i) byId[scene.meshes[i].id] = &scene.meshes[i];

  std::vector<std::uint64_t> key;
  std::unordered_map<kelvane_id, unsigned> materialIds;
  for (std::size_t i = 0; i < scene.shape_count; ++i) {
    const kelvane_shape& s = scene.shapes[i];
    auto m = byId.find(s.mesh);
    // A shape whose mesh is unknown is left out, so indices into shapes_ can differ from those in
    // the scene.
    if (m == byId.end()) continue;
    Shape shape;
    shape.id = s.id;
    Mesh* mesh = meshFor(*m->second, meshBuilds);
    mesh->used = true;
    shape.mesh = mesh;
    std::memcpy(shape.transform.m, s.transform, sizeof(shape.transform.m));
    // Done before the normal matrix and the key are made, so neither sees a NaN or an infinity.
    for (float& f : shape.transform.m)
      if (!std::isfinite(f)) f = 0;
    // A transform without a normal matrix, such as a flattening one, falls back to the identity.
    if (!shape.transform.normalMatrix(shape.normalMatrix)) {
      float id3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      std::memcpy(shape.normalMatrix, id3, sizeof(id3));
    }
    shape.material = materials.find(s.material);
    shape.medium = materials.medium(s.volume_material);
    shape.flags = s.flags;
    shape.objectId = s.object_id;
    shape.groupId = s.group_id;
    // Numbers materials by first use: ids A, B, A give 0, 1, 0, as emplace leaves an existing
    // entry alone.
    auto mi = materialIds.emplace(s.material, static_cast<unsigned>(materialIds.size()));
    shape.materialIndex = mi.first->second;
    shape.emits = materials.emits(shape.material);
    shape.seeThrough = materials.mayBeTransparent(shape.material);
    // The same test as for the shadow mask below: a see-through shape counts just when shadow rays
    // can meet it.
    if ((s.flags & KELVANE_SHAPE_CASTS_SHADOW) && !(s.flags & KELVANE_SHAPE_SHADOW_CATCHER) && shape.seeThrough)
      anySeeThrough_ = true;
    shapes_.push_back(shape);
    // The key holds what the top-level scene is built from: the order of shapes, their meshes,
    // transforms, and the flags behind the masks. Anything new that the build below reads must be
    // added here, or a change to it would go unnoticed.
    key.push_back(s.id);
    key.push_back(s.mesh);
    key.push_back(s.flags);
    for (float f : shape.transform.m) key.push_back(floatBits(f));
  }

  if (!top_ || key != topKey_) {
    if (top_) rtcReleaseScene(top_);
    top_ = rtcNewScene(device_);
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
      const Shape& s = shapes_[i];
      RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_INSTANCE);
      rtcSetGeometryInstancedScene(g, s.mesh->scene);
      // The SDK's row-vector matrix is the column-major form of the
      // column-vector matrix Embree wants.
      rtcSetGeometryTransform(g, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, s.transform.m);
      // A shadow catcher is met by camera rays alone: even with the shadow flag set it gets
      // neither the shadow nor the secondary bit.
      unsigned mask = 0;
      bool catcher = s.flags & KELVANE_SHAPE_SHADOW_CATCHER;
      if (s.flags & KELVANE_SHAPE_PRIMARY_VISIBLE) mask |= kMaskCamera;
      if ((s.flags & KELVANE_SHAPE_CASTS_SHADOW) && !catcher) mask |= kMaskShadow;
      if (!catcher) mask |= kMaskSecondary;
      rtcSetGeometryMask(g, mask);
      rtcCommitGeometry(g);
      // The explicit id makes the instance id of a hit a direct index into shapes_.
      rtcAttachGeometryByID(top_, g, static_cast<unsigned>(i));
      rtcReleaseGeometry(g);
    }
    rtcCommitScene(top_);
    topKey_ = std::move(key);
    ++sceneBuilds;
  }

  // Meshes no longer in the scene go (their ids are never used again).
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (!it->second->used) {
      if (it->second->scene) rtcReleaseScene(it->second->scene);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Geometry::intersect(const Vec3& o, const Vec3& d, float tmin, float tmax, unsigned mask, Hit& hit) const {
  if (!top_ || shapes_.empty()) return false;
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRayHit rh;
  rh.ray.org_x = o.x;
  rh.ray.org_y = o.y;
  rh.ray.org_z = o.z;
  rh.ray.dir_x = d.x;
  rh.ray.dir_y = d.y;
  rh.ray.dir_z = d.z;
  rh.ray.tnear = tmin;
  rh.ray.tfar = tmax;
  rh.ray.time = 0;
  rh.ray.mask = mask;
  rh.ray.id = 0;
  rh.ray.flags = 0;
  // Embree writes these fields on a hit alone, so they must start invalid for a miss to be
  // recognised.
  rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
  rtcIntersect1(top_, &context, &rh);
  if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID || rh.hit.instID[0] == RTC_INVALID_GEOMETRY_ID) return false;
  // Embree shortens tfar to the hit distance, measured in lengths of d, which need not be a unit
  // vector.
  hit.t = rh.ray.tfar;
  hit.shape = static_cast<int>(rh.hit.instID[0]);
  hit.prim = rh.hit.primID;
  hit.u = rh.hit.u;
  hit.v = rh.hit.v;
  return true;
}

bool Geometry::occluded(const Vec3& o, const Vec3& d, float tmin, float tmax, unsigned mask) const {
  if (!top_ || shapes_.empty()) return false;
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRay ray;
  ray.org_x = o.x;
  ray.org_y = o.y;
  ray.org_z = o.z;
  ray.dir_x = d.x;
  ray.dir_y = d.y;
  ray.dir_z = d.z;
  ray.tnear = tmin;
  ray.tfar = tmax;
  ray.time = 0;
  ray.mask = mask;
  ray.id = 0;
  ray.flags = 0;
  rtcOccluded1(top_, &context, &ray);
  // Embree reports an occluded ray by setting tfar to minus infinity.
  return ray.tfar < 0;
}

void Geometry::triangle(int shape, unsigned prim, Vec3& a, Vec3& b, Vec3& c) const {
  const Shape& s = shapes_[shape];
  const Mesh& m = *s.mesh;
  const std::uint32_t* t = &m.triangles[3 * prim];
  auto pos = [&](std::uint32_t i) { return Vec3(m.positions[3 * i], m.positions[3 * i + 1], m.positions[3 * i + 2]); };
  a = s.transform.point(pos(t[0]));
  b = s.transform.point(pos(t[1]));
  c = s.transform.point(pos(t[2]));
}

void Geometry::shadingPoint(const Hit& hit, const Vec3& direction, ShadingPoint& sp) const {
  const Shape& s = shapes_[hit.shape];
  const Mesh& m = *s.mesh;
  Vec3 p0, p1, p2;
  triangle(hit.shape, hit.prim, p0, p1, p2);
  // Embree's u and v weigh the second and third corners: u = 0.2 and v = 0.3 leave 0.5 for the
  // first.
  float b0 = 1 - hit.u - hit.v, b1 = hit.u, b2 = hit.v;
  sp.shape = hit.shape;
  sp.prim = hit.prim;
  sp.p = p0 * b0 + p1 * b1 + p2 * b2;
  sp.wo = -normalize(direction);
  Vec3 ng = cross(p1 - p0, p2 - p0);
  // A triangle without area has no normal, so a fixed one stands in to avoid a division by zero.
  sp.ng = length(ng) > 0 ? normalize(ng) : Vec3(0, 0, 1);
  sp.n = sp.ng;
  if (!m.cornerNormals.empty()) {
    const int* c = &m.cornerNormals[3 * hit.prim];
    // One missing corner normal makes the whole triangle fall back to its flat normal.
    if (c[0] >= 0 && c[1] >= 0 && c[2] >= 0) {
      auto nrm = [&](int i) { return Vec3(m.normals[3 * i], m.normals[3 * i + 1], m.normals[3 * i + 2]); };
      Vec3 n = nrm(c[0]) * b0 + nrm(c[1]) * b1 + nrm(c[2]) * b2;
      n = normalTransform(s.normalMatrix, n);
      // Opposed corner normals can cancel to zero, which could not be normalised.
      if (length(n) > 0 && std::isfinite(n.x)) {
        sp.n = normalize(n);
        // The given normals tell the outside; the winding follows them.
        if (dot(sp.ng, sp.n) < 0) sp.ng = -sp.ng;
      }
    }
  }
  for (int layer = 0; layer < 2; ++layer) {
    sp.uv[layer][0] = sp.uv[layer][1] = 0;
    if (m.cornerUvs[layer].empty()) continue;
    const int* c = &m.cornerUvs[layer][3 * hit.prim];
    if (c[0] < 0 || c[1] < 0 || c[2] < 0) continue;
    const std::vector<float>& uv = m.uvs[layer];
    sp.uv[layer][0] = uv[2 * c[0]] * b0 + uv[2 * c[1]] * b1 + uv[2 * c[2]] * b2;
    sp.uv[layer][1] = uv[2 * c[0] + 1] * b0 + uv[2 * c[1] + 1] * b1 + uv[2 * c[2] + 1] * b2;
    if (layer == 0) {
      // Solves the two edges from the third corner for the change of position per unit of u and v.
      // With uvs (1, 0), (0, 1) and (0, 0) the determinant is 1, and dpdu and dpdv are the edges
      // themselves. Only layer 0 sets the tangents, and a collapsed uv triangle sets none.
      float du02 = uv[2 * c[0]] - uv[2 * c[2]], dv02 = uv[2 * c[0] + 1] - uv[2 * c[2] + 1];
      float du12 = uv[2 * c[1]] - uv[2 * c[2]], dv12 = uv[2 * c[1] + 1] - uv[2 * c[2] + 1];
      float det = du02 * dv12 - dv02 * du12;
      if (std::fabs(det) > 1e-20f) {
        Vec3 dp02 = p0 - p2, dp12 = p1 - p2;
        sp.dpdu = (dp02 * dv12 - dp12 * dv02) / det;
        sp.dpdv = (dp12 * du02 - dp02 * du12) / det;
      }
    }
  }
  // Supplies tangents around the shading normal when the uvs gave none. Nothing above resets dpdu,
  // so the test relies on sp arriving with it zero.
  if (length(sp.dpdu) == 0) {
    Frame f(sp.n);
    sp.dpdu = f.s;
    sp.dpdv = f.t;
  }
}

}  // namespace kelvane
