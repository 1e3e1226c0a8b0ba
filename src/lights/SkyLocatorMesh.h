#pragma once
// The line geometry of the sky locator: a sixteen-point compass star with
// the letter N on the ground, a small wire sphere 7.5 units out in the
// sun's direction and a line from the compass centre to it. Rebuilt only
// when the sun moves.

#include <cstdint>
#include <vector>

#include <maya/MFloatVector.h>
#include <maya/MObject.h>

#include "lights/SkyBuilder.h"

class M3dView;

namespace MHWRender {
class MGeometry;
class MGeometryRequirements;
class MRenderItemList;
}  // namespace MHWRender

class SkyLocatorMesh {
 public:
  static constexpr unsigned kCompassVertexCount = 20;
  static constexpr unsigned kCompassIndexCount = 38;
  static constexpr unsigned kSunSphereVertexCount = 382;
  static constexpr unsigned kSunSphereIndexCount = 3120;
  static constexpr unsigned kSunLineVertexCount = 2;
  static constexpr unsigned kSunLineIndexCount = 2;
  static constexpr float kHeight = 0.05f;

  explicit SkyLocatorMesh(const MObject& skyNode);
  virtual ~SkyLocatorMesh();

  SkyLocatorMesh(const SkyLocatorMesh&) = delete;
  SkyLocatorMesh& operator=(const SkyLocatorMesh&) = delete;

  // Brings the geometry up to date with the sun; true when it rebuilt.
  bool refresh();
  // The lines in the legacy viewport (nothing without an OpenGL context).
  void drawLegacy(M3dView& view) const;
  // One position stream with every vertex; every item gets all indices.
  void populate(const MHWRender::MGeometryRequirements& requirements, const MHWRender::MRenderItemList& items,
                MHWRender::MGeometry& geometry) const;

  const std::vector<MFloatVector>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

 private:
  void buildCompass();
  void buildSun(const MFloatVector& direction);

  SkyBuilder builder_;
  std::vector<MFloatVector> vertices_;
  std::vector<std::uint32_t> indices_;
  MFloatVector lastSunDirection_{0.0f, 0.0f, 0.0f};
};
