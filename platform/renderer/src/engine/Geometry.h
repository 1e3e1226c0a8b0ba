#pragma once
// The scene's geometry on Embree 3: one bottom-level structure per mesh,
// built the first time a mesh is rendered and kept while the mesh is in the
// scene (meshes never change once made), and one top-level structure of
// instances, one per shape. A change of shapes or transforms only rebuilds
// the top level.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <embree3/rtcore.h>

#include <TolvanePelorin/kelvane.h>

#include "engine/Camera.h"
#include "engine/Materials.h"
#include "engine/ShadingPoint.h"

namespace kelvane {

// Ray masks of the instances.
constexpr unsigned kMaskCamera = 1, kMaskShadow = 2, kMaskSecondary = 4;

struct Hit {
  float t = 0;
  int shape = -1;
  unsigned prim = 0;
  float u = 0, v = 0;
};

class Geometry {
 public:
  struct Mesh {
    RTCScene scene = nullptr;
    std::vector<float> positions;          // 3 per vertex
    std::vector<std::uint32_t> triangles;  // 3 vertex indices per triangle
    std::vector<float> normals;            // 3 per normal
    std::vector<int> cornerNormals;        // 3 per triangle, or empty
    std::vector<float> uvs[2];             // 2 per coordinate
    std::vector<int> cornerUvs[2];         // 3 per triangle, or empty
    bool used = false;
  };

  struct Shape {
    kelvane_id id = 0;
    const Mesh* mesh = nullptr;
    Mat4 transform;
    float normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    MaterialRef material;
    int medium = -1;  // the medium inside its closed mesh (Materials::medium)
    unsigned flags = 0;
    unsigned objectId = 0, groupId = 0, materialIndex = 0;
    bool seeThrough = false;  // may let shadow rays through
    bool emits = false;
  };

  Geometry();
  ~Geometry();
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  // Brings the structures up to date with the scene; counts the builds.
  void update(const kelvane_scene& scene, const Materials& materials, std::uint64_t& meshBuilds,
              std::uint64_t& sceneBuilds);

  bool intersect(const Vec3& origin, const Vec3& direction, float tmin, float tmax, unsigned mask, Hit& hit) const;
  bool occluded(const Vec3& origin, const Vec3& direction, float tmin, float tmax, unsigned mask) const;
  // The surface at a hit of a ray along direction.
  void shadingPoint(const Hit& hit, const Vec3& direction, ShadingPoint& sp) const;

  const std::vector<Shape>& shapes() const { return shapes_; }
  // World positions of a shape's triangle.
  void triangle(int shape, unsigned prim, Vec3& a, Vec3& b, Vec3& c) const;
  std::size_t triangleCount(int shape) const { return shapes_[shape].mesh->triangles.size() / 3; }
  bool anySeeThrough() const { return anySeeThrough_; }
  bool empty() const { return shapes_.empty(); }

 private:
  Mesh* meshFor(const kelvane_mesh& mesh, std::uint64_t& meshBuilds);

  RTCDevice device_ = nullptr;
  RTCScene top_ = nullptr;
  std::unordered_map<kelvane_id, std::unique_ptr<Mesh>> meshes_;
  std::vector<Shape> shapes_;
  std::vector<std::uint64_t> topKey_;  // what the top level was built from
  bool anySeeThrough_ = false;
};

}  // namespace kelvane
