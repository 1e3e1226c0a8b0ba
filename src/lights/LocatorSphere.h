#pragma once
// The one polygon sphere that the locators draw: the IBL locator as a wire
// and as a textured ball, the IES locator at half size when it has no file,
// the sky locator at half size as its sun marker.
//
// Radius 1 about the origin, poles on the y axis, 20 segments around and 20
// from pole to pole. The tables are constants compiled into the plug-in;
// users scale and offset the positions themselves.

#include <array>
#include <cstddef>
#include <cstdint>

class LocatorSphere {
 public:
  static constexpr std::size_t kVertexCount = 382;          // 19 rings of 20, then the poles
  static constexpr std::uint32_t kSouthPole = 380;
  static constexpr std::uint32_t kNorthPole = 381;
  static constexpr std::size_t kWireIndexCount = 3120;      // a line list, 1560 segments
  static constexpr std::size_t kTexturedVertexCount = 2280;  // 760 triangles, nothing shared

  // x, y, z per vertex. Vertex 20r + j lies on ring r (ring 0 nearest the
  // south pole), segment j.
  static const std::array<float, kVertexCount * 3>& vertices();
  // Index pairs into vertices: every quad's four edges, then the edges of the
  // south and the north cap triangles. Edges of two faces appear twice.
  static const std::array<std::uint32_t, kWireIndexCount>& wireIndices();
  // The triangle list with texture coordinates: x, y, z and u, v per vertex
  // in draw order, and the index list 0 .. 2279.
  static const std::array<float, kTexturedVertexCount * 3>& texturedPositions();
  static const std::array<float, kTexturedVertexCount * 2>& texturedUVs();
  static const std::array<std::uint32_t, kTexturedVertexCount>& texturedIndices();
};
