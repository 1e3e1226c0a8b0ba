#pragma once
// The benchmark scene: spheres on a ground quad, a few hundred thousand
// triangles in all, lit by two point lights, seen by a pinhole camera. The
// same geometry goes to the engine through the C API and to the bare
// Embree loop.

#include <vector>

struct BenchMesh {
  std::vector<float> positions;  // 3 per vertex
  std::vector<float> normals;    // 3 per vertex
  std::vector<int> indices;      // 3 per triangle
};

struct BenchScene {
  std::vector<BenchMesh> meshes;
  float lights[2][3];
  float power = 400;
  float eye[3], at[3], up[3];
  float sensor = 36, focal = 35;
  std::size_t triangles() const;
};

BenchScene makeBenchScene();
