/*
 * Builds a unit sphere as flat arrays once and hands them to the renderer as a mesh. Ring vertices
 * come first, then the poles, and the faces refer to them by computed offsets, so the order of the
 * appends and the constants 20, 21, 360, 378, 380, 399 and 419 must change together. Normals are
 * computed last, from the finished positions and faces.
 */
#include "context/SwatchSphere.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) { return degrees * kPi / 180.0; }

SwatchSphereGeometry makeSwatchSphere() {
  SwatchSphereGeometry s;
  for (int i = 0; i <= 18; ++i) {
    const double lat = radians(-81.0 + 9.0 * i);
    for (int j = 0; j < 20; ++j) {
      // Angles run from -18 to -360 degrees, so vertex 19 of a ring lies on the +X side and joins
      // back to vertex 0.
      const double theta = radians(-18.0 * (j + 1));
      s.positions.push_back(static_cast<float>(std::cos(lat) * std::cos(theta)));
      s.positions.push_back(static_cast<float>(std::sin(lat)));
      s.positions.push_back(static_cast<float>(std::cos(lat) * std::sin(theta)));
    }
  }
  const float poles[] = {0, -1, 0, 0, 1, 0};
  s.positions.insert(s.positions.end(), poles, poles + 6);

  for (int i = 0; i <= 18; ++i)
    for (int j = 0; j <= 20; ++j) {
      // A ring has 21 texture columns for its 20 vertices: the seam needs both u = 0 and u = 1 at
      // one position.
      s.texcoords.push_back(static_cast<float>(j / 20.0));
      s.texcoords.push_back(static_cast<float>(0.95 - 0.05 * i));
    }
  for (int pole = 0; pole < 2; ++pole)
    for (int j = 0; j < 20; ++j) {
      // Each pole triangle has its own texture point, centred over its edge: j = 0 gives u =
      // 0.025.
      s.texcoords.push_back(static_cast<float>((j + 0.5) / 20.0));
      s.texcoords.push_back(pole == 0 ? 1.0f : 0.0f);
    }

  for (int i = 0; i < 18; ++i)
    for (int j = 0; j < 20; ++j) {
      // Positions wrap at the seam and texture columns do not: for j = 19 in the first band the
      // quad uses vertices 19 and 0 but columns 19 and 20.
      const int next = (j + 1) % 20;
      const int quad[] = {20 * i + j, 20 * i + next, 20 * (i + 1) + next, 20 * (i + 1) + j};
      const int uv[] = {21 * i + j, 21 * i + j + 1, 21 * (i + 1) + j + 1, 21 * (i + 1) + j};
      s.positionIndices.insert(s.positionIndices.end(), quad, quad + 4);
      s.texcoordIndices.insert(s.texcoordIndices.end(), uv, uv + 4);
      s.faceSizes.push_back(4);
    }
  for (int j = 0; j < 20; ++j) {
    // The fan round the lower pole lists j + 1 before j, the reverse of the upper fan, so that
    // both face outwards.
    const int tri[] = {(j + 1) % 20, j, 380};
    const int uv[] = {j + 1, j, 399 + j};
    s.positionIndices.insert(s.positionIndices.end(), tri, tri + 3);
    s.texcoordIndices.insert(s.texcoordIndices.end(), uv, uv + 3);
    s.faceSizes.push_back(3);
  }
  for (int j = 0; j < 20; ++j) {
    const int tri[] = {360 + j, 360 + (j + 1) % 20, 381};
    const int uv[] = {378 + j, 379 + j, 419 + j};
    s.positionIndices.insert(s.positionIndices.end(), tri, tri + 3);
    s.texcoordIndices.insert(s.texcoordIndices.end(), uv, uv + 3);
    s.faceSizes.push_back(3);
  }

  // Smooth vertex normals (Gouraud, 1971): the area-weighted sum of the
  // normals of the faces around each vertex, normalised. A polygon's area
  // vector is the sum of its fan triangles' cross products.
  std::vector<double> sum(s.positions.size(), 0.0);
  auto at = [&](int v, int axis) { return static_cast<double>(s.positions[3 * static_cast<size_t>(v) + axis]); };
  size_t corner = 0;
  for (int size : s.faceSizes) {
    const int* face = &s.positionIndices[corner];
    double n[3] = {0, 0, 0};
    for (int k = 1; k + 1 < size; ++k) {
      double a[3], b[3];
      for (int axis = 0; axis < 3; ++axis) {
        a[axis] = at(face[k], axis) - at(face[0], axis);
        b[axis] = at(face[k + 1], axis) - at(face[0], axis);
      }
      // The cross product's length is twice the triangle's area, so leaving it unscaled supplies
      // the weighting.
      n[0] += a[1] * b[2] - a[2] * b[1];
      n[1] += a[2] * b[0] - a[0] * b[2];
      n[2] += a[0] * b[1] - a[1] * b[0];
    }
    for (int k = 0; k < size; ++k)
      for (int axis = 0; axis < 3; ++axis) sum[3 * static_cast<size_t>(face[k]) + axis] += n[axis];
    corner += static_cast<size_t>(size);
  }
  for (size_t v = 0; v < sum.size(); v += 3) {
    const double length = std::sqrt(sum[v] * sum[v] + sum[v + 1] * sum[v + 1] + sum[v + 2] * sum[v + 2]);
    for (int axis = 0; axis < 3; ++axis)
      s.normals.push_back(static_cast<float>(length > 0 ? sum[v + static_cast<size_t>(axis)] / length : 0.0));
  }
  return s;
}

}  // namespace

const SwatchSphereGeometry& swatchSphereGeometry() {
  static const SwatchSphereGeometry sphere = makeSwatchSphere();
  return sphere;
}

mxo::Shape createSwatchSphereShape(const mxo::Context& context) {
  const SwatchSphereGeometry& s = swatchSphereGeometry();
  // Strides are in bytes: 12 for three floats, 8 for two, 4 for one index.
  return context.createMesh(s.positions.data(), s.positions.size() / 3, 12, s.normals.data(), s.normals.size() / 3, 12,
                            s.texcoords.data(), s.texcoords.size() / 2, 8, s.positionIndices.data(), 4,
                            s.positionIndices.data(), 4, s.texcoordIndices.data(), 4, s.faceSizes.data(),
                            s.faceSizes.size());
}
