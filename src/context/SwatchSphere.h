#pragma once
// The unit sphere of the material swatches, which a V-Ray sphere light
// also stands in the scene as: 19 rings of 20 vertices from latitude -81
// to 81 degrees and the two poles (382 positions, one smooth normal each),
// 439 texture coordinates, 360 quads and 40 triangles (1560 face corners),
// counter-clockwise seen from outside.

#include <vector>

#include "wrapper/Context.h"
#include "wrapper/Shape.h"

struct SwatchSphereGeometry {
  std::vector<float> positions;       // x, y, z
  std::vector<float> normals;         // one per position
  std::vector<float> texcoords;       // u, v
  std::vector<int> positionIndices;   // per face corner (normals use them too)
  std::vector<int> texcoordIndices;   // per face corner
  std::vector<int> faceSizes;         // 4 or 3
};

// Built once.
const SwatchSphereGeometry& swatchSphereGeometry();
// A renderer mesh of the sphere (throws as the context's mesh creation
// does).
mxo::Shape createSwatchSphereShape(const mxo::Context& context);
