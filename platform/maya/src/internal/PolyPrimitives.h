#pragma once
// The host's polygon primitives: cube, sphere, plane, cylinder and torus,
// as their creation nodes compute them and their commands make them.
// Internal to the host library.
//
// Each is built about the Y axis and then turned so that Y points along its
// "axis". Vertex order, face order and UV layout follow the host's
// primitives:
// - cube: a strip of rows of (sw + 1) vertices along X wound around the X
//   axis (front, top, back, bottom), then the vertices inside the right
//   (+X) and left (-X) faces; faces along the strip, then the right and left
//   sides. UVs: the strip in u 0.375 to 0.625 and v 0 to 1, the right side
//   in u 0.625 to 0.875 and the left in u 0.125 to 0.375, both in v 0 to
//   0.25. All edges hard.
// - sphere: (sh - 1) rings of sa vertices from the south up (the first at
//   -360/sa degrees about Y, turning clockwise seen from above), then the
//   south and north poles; quads ring by ring, then the south fan, then the
//   north fan. UVs: u = j / sa, v = (ring + 1) / sh on sa + 1 columns, then
//   one UV per pole triangle at u = (j + 0.5) / sa.
// - plane: (sh + 1) rows of (sw + 1) vertices from +Z to -Z, each from -X to
//   +X; UVs u = column / sw, v = row / sh.
// - cylinder: (sh + 1) rings of sa vertices from the bottom up, then the
//   caps; side quads, then the bottom cap, then the top cap. With sc = 0 a
//   cap is one face; with sc >= 1 it has sc - 1 inner rings and a centre
//   vertex (inner rings bottom then top, then the bottom and top centres).
//   Side UVs in u 0.375 to 0.625 and v 0.3125 to 0.6875; the caps on discs
//   of radius 0.15625 about (0.5, 0.15625) and (0.5, 0.84375). The cap
//   borders are hard edges, the rest smooth.
// - torus: sh rings about the tube of sa vertices about the axis; quads ring
//   by ring; UVs u = j / sa, v = ring / sh on (sa + 1) x (sh + 1) points.

#include <memory>
#include <string>

#include "internal/Host.h"
#include "internal/MeshData.h"

namespace mayahost {
namespace detail {

struct PolyCubeParams {
  double width = 1, height = 1, depth = 1;
  int subdivisionsWidth = 1, subdivisionsHeight = 1, subdivisionsDepth = 1;
};
struct PolySphereParams {
  double radius = 1;
  int subdivisionsAxis = 20, subdivisionsHeight = 20;
};
struct PolyPlaneParams {
  double width = 1, height = 1;
  int subdivisionsWidth = 10, subdivisionsHeight = 10;
};
struct PolyCylinderParams {
  double radius = 1, height = 2;
  int subdivisionsAxis = 20, subdivisionsHeight = 1, subdivisionsCaps = 1;
};
struct PolyTorusParams {
  double radius = 1, sectionRadius = 0.5, twist = 0;  // twist in degrees
  int subdivisionsAxis = 20, subdivisionsHeight = 20;
};

// Each builds the primitive about +Y, with its UVs in "map1" when uvs is
// set. Counts below their minimum are raised to it.
std::shared_ptr<MeshGeometry> makePolyCube(const PolyCubeParams& p, bool uvs);
std::shared_ptr<MeshGeometry> makePolySphere(const PolySphereParams& p, bool uvs);
std::shared_ptr<MeshGeometry> makePolyPlane(const PolyPlaneParams& p, bool uvs);
std::shared_ptr<MeshGeometry> makePolyCylinder(const PolyCylinderParams& p, bool uvs);
std::shared_ptr<MeshGeometry> makePolyTorus(const PolyTorusParams& p, bool uvs);
// Turns the mesh so that +Y points along the axis (unchanged for a zero axis).
void alignToAxis(MeshGeometry& g, const double axis[3]);

// The creation node types, their "output" mesh, and the commands.
void registerPolyTypes(Host& h);
bool polyCompute(Host& h, const PlugRef& p, Datum& out);
void registerPolyCommands(Host& h);

}  // namespace detail
}  // namespace mayahost
