#pragma once
// What the material graph sees of a surface hit.

#include "engine/KMath.h"

namespace kelvane {

struct ShadingPoint {
  Vec3 p;             // world position
  Vec3 ng;            // geometric normal, by the triangle's winding
  Vec3 n;             // interpolated shading normal (ng without normals)
  Vec3 dpdu, dpdv;    // position derivatives along the first UV set
  float uv[2][2] = {{0, 0}, {0, 0}};  // the two UV sets
  Vec3 wo;            // towards the viewer
  int shape = -1;     // index of the shape in the scene
  unsigned prim = 0;  // triangle within the mesh
};

}  // namespace kelvane
