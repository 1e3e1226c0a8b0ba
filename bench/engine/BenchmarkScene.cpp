/*
 * Generates the fixed scene in code, so every run gets the same geometry: six spheres, a ground
 * quad, two lights and a camera.
 */
#include "BenchmarkScene.h"

#include <cmath>

namespace {

BenchMesh sphere(float cx, float cy, float cz, float r, int rings) {
  const float pi = 3.14159265358979f;
  BenchMesh m;
  // Each ring has segments + 1 vertices, the last repeating the first one's position, so the index
  // code never wraps around. With 112 rings that is 113 x 225 = 25,425 vertices.
  int segments = 2 * rings;
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= segments; ++j) {
      float theta = pi * i / rings, phi = 2 * pi * j / segments;
      float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
      m.positions.insert(m.positions.end(), {cx + r * x, cy + r * y, cz + r * z});
      m.normals.insert(m.normals.end(), {x, y, z});
    }
  int row = segments + 1;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // a and b are neighbours on one ring, c and d lie below them. With row 225, i = 1 and j = 0
      // give 225, 226, 450 and 451.
      int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
  return m;
}

}  // namespace

std::size_t BenchScene::triangles() const {
  std::size_t n = 0;
  for (const BenchMesh& m : meshes) n += m.indices.size() / 3;
  return n;
}

BenchScene makeBenchScene() {
  BenchScene s;
  // Six spheres of 2 x 112 x 224 triangles each, about 300 thousand.
  for (int k = 0; k < 6; ++k) {
    // x runs from -3 to 3; centre height and radius are both 0.6, so the spheres touch the ground.
    float x = -3.0f + 1.2f * k, z = (k % 2) ? -1.0f : 0.5f;
    s.meshes.push_back(sphere(x, 0.6f, z, 0.6f, 112));
  }
  BenchMesh ground;
  ground.positions = {-20, 0, -20, 20, 0, -20, 20, 0, 20, -20, 0, 20};
  ground.normals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  ground.indices = {0, 2, 1, 0, 3, 2};
  s.meshes.push_back(ground);
  const float l0[3] = {-2, 4, 3}, l1[3] = {3, 5, -1};
  for (int i = 0; i < 3; ++i) {
    s.lights[0][i] = l0[i];
    s.lights[1][i] = l1[i];
  }
  const float eye[3] = {0, 2.5f, 6}, at[3] = {0, 0.5f, 0}, up[3] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    s.eye[i] = eye[i];
    s.at[i] = at[i];
    s.up[i] = up[i];
  }
  return s;
}
