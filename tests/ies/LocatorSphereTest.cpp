// The locator sphere's tables against the rule that produces them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <tuple>

#include "lights/LocatorSphere.h"

namespace {

const double kPi = 3.14159265358979323846;

std::tuple<float, float, float> vertex(std::size_t i) {
  const auto& v = LocatorSphere::vertices();
  return {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
}

}  // namespace

TEST(LocatorSphere, VerticesFollowTheRingRule) {
  const auto& v = LocatorSphere::vertices();
  for (std::size_t r = 0; r < 19; ++r) {
    for (std::size_t j = 0; j < 20; ++j) {
      double theta = 9.0 * double(r + 1) * kPi / 180.0, phi = -18.0 * double(j + 1) * kPi / 180.0;
      std::size_t i = 20 * r + j;
      EXPECT_NEAR(v[3 * i], std::sin(theta) * std::cos(phi), 6e-7) << i;
      EXPECT_NEAR(v[3 * i + 1], -std::cos(theta), 6e-7) << i;
      EXPECT_NEAR(v[3 * i + 2], std::sin(theta) * std::sin(phi), 6e-7) << i;
    }
  }
  EXPECT_EQ(vertex(0), std::make_tuple(0.148778f, -0.987688f, -0.048341f));
  EXPECT_EQ(vertex(LocatorSphere::kSouthPole), std::make_tuple(0.0f, -1.0f, 0.0f));
  EXPECT_EQ(vertex(LocatorSphere::kNorthPole), std::make_tuple(0.0f, 1.0f, 0.0f));
}

TEST(LocatorSphere, WireIndices) {
  const auto& w = LocatorSphere::wireIndices();
  const std::uint32_t firstQuad[8] = {0, 1, 1, 21, 21, 20, 20, 0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(w[k], firstQuad[k]);
  // The last quad of a ring wraps to the ring's first vertex.
  const std::uint32_t wrapQuad[8] = {19, 0, 0, 20, 20, 39, 39, 19};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(w[19 * 8 + k], wrapQuad[k]);
  const std::uint32_t southCap[6] = {1, 0, 0, 380, 380, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(w[2880 + k], southCap[k]);
  const std::uint32_t northCap[6] = {379, 360, 360, 381, 381, 379};  // j = 19
  for (int k = 0; k < 6; ++k) EXPECT_EQ(w[3000 + 19 * 6 + k], northCap[k]);

  std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
  for (std::size_t k = 0; k < w.size(); k += 2) {
    ASSERT_LT(w[k], LocatorSphere::kVertexCount);
    ASSERT_LT(w[k + 1], LocatorSphere::kVertexCount);
    EXPECT_NE(w[k], w[k + 1]) << k;
    edges.insert(std::minmax(w[k], w[k + 1]));
  }
  // Every edge of the sphere once: 19 rings of 20, 18 bands of 20 edges
  // between rings, and 40 edges to the poles.
  EXPECT_EQ(edges.size(), 19u * 20 + 18 * 20 + 40);
}

TEST(LocatorSphere, TexturedTriangles) {
  const auto& p = LocatorSphere::texturedPositions();
  const auto& uv = LocatorSphere::texturedUVs();
  const auto& idx = LocatorSphere::texturedIndices();
  const auto& v = LocatorSphere::vertices();
  std::set<std::tuple<float, float, float>> points;
  for (std::size_t i = 0; i < LocatorSphere::kVertexCount; ++i) points.insert(vertex(i));

  for (std::size_t i = 0; i < LocatorSphere::kTexturedVertexCount; ++i) {
    EXPECT_EQ(idx[i], i);
    double x = p[3 * i], y = p[3 * i + 1], z = p[3 * i + 2];
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0, 1e-6) << i;
    EXPECT_EQ(points.count({p[3 * i], p[3 * i + 1], p[3 * i + 2]}), 1u) << i;
    EXPECT_GE(uv[2 * i], 0.0f);
    EXPECT_LE(uv[2 * i], 1.0f);
    EXPECT_GE(uv[2 * i + 1], 0.0f);
    EXPECT_LE(uv[2 * i + 1], 1.0f);
  }
  // The first triangle: P(0,0), P(0,1), P(1,0).
  EXPECT_EQ(p[0], v[0]);
  EXPECT_EQ(p[3], v[3]);
  EXPECT_EQ(p[6], v[60]);
  EXPECT_FLOAT_EQ(uv[0], 0.0f);
  EXPECT_FLOAT_EQ(uv[1], 0.05f);
  EXPECT_FLOAT_EQ(uv[2], 0.05f);
  EXPECT_FLOAT_EQ(uv[5], 0.1f);
  // The closing column of ring 0 (j = 19): the second vertex is column 20,
  // at the position of column 0 with u = 1.
  std::size_t closing = 19 * 6 + 1;
  EXPECT_EQ(p[3 * closing], v[0]);
  EXPECT_EQ(p[3 * closing + 2], v[2]);
  EXPECT_FLOAT_EQ(uv[2 * closing], 1.0f);
  // The caps: the south pole with v = 0, the north pole with v = 1.
  std::size_t south = 720 * 3 + 2, north = 740 * 3 + 2;
  EXPECT_EQ(p[3 * south + 1], -1.0f);
  EXPECT_FLOAT_EQ(uv[2 * south], 0.5f / 20.0f);
  EXPECT_EQ(uv[2 * south + 1], 0.0f);
  EXPECT_EQ(p[3 * north + 1], 1.0f);
  EXPECT_EQ(uv[2 * north + 1], 1.0f);
}
