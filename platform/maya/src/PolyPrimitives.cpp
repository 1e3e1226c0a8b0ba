// The geometry of the host's polygon primitives (see PolyPrimitives.h for
// their vertex order and UV layout).
#include "internal/PolyPrimitives.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace mayahost {
namespace detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reserves three doubles per vertex. The count affects capacity only, so it may exceed what is
// added.
std::shared_ptr<MeshGeometry> start(size_t vertices) {
  auto g = std::make_shared<MeshGeometry>();
  g->points.reserve(3 * vertices);
  return g;
}

void point(MeshGeometry& g, double x, double y, double z) { g.points.insert(g.points.end(), {x, y, z}); }

// Face n takes the next counts[n] entries of connects, so the two must always grow together.
void face(MeshGeometry& g, std::initializer_list<int> vertices) {
  g.counts.push_back(static_cast<int>(vertices.size()));
  g.connects.insert(g.connects.end(), vertices);
}

// The UVs of a primitive: points, and the UV id of each face-vertex in the
// order the faces were made.
struct UvBuilder {
  // Its face-vertex ids must follow connects entry for entry, so each face made on the mesh is
  // matched by a face call here with its corners in the same order.
  MeshUvSet set;
  // Ids run upward from 0 in the order of the calls. The primitives compute many ids by formula
  // and depend on that order.
  int add(double u, double v) {
    set.u.push_back(static_cast<float>(u));
    set.v.push_back(static_cast<float>(v));
    return static_cast<int>(set.u.size()) - 1;
  }
  void face(std::initializer_list<int> ids) { set.faceVertexUvs.insert(set.faceVertexUvs.end(), ids); }
  // The ids are built either way; without uvs they are dropped and the mesh gets no set. The set
  // is moved out, so this is the last call on a builder.
  void finish(MeshGeometry& g, bool uvs) {
    if (!uvs) return;
    set.name = "map1";
    g.uvSets.push_back(std::move(set));
  }
};

}  // namespace

// Builds a closed strip round front, top, back and bottom, then fills the two sides with interior
// points, borrowing their borders from the strip. A cube of 1 x 1 x 1 has 4 rows of 2 vertices and
// no interior; 2 x 2 x 2 has 8 rows of 3 plus one point on each side, 26 in all.
std::shared_ptr<MeshGeometry> makePolyCube(const PolyCubeParams& p, bool uvs) {
  const int sw = std::max(1, p.subdivisionsWidth), sh = std::max(1, p.subdivisionsHeight),
            sd = std::max(1, p.subdivisionsDepth);
  const double w = p.width, h = p.height, d = p.depth;
  const int rows = 2 * (sh + sd), cols = sw + 1;
  auto g = start(static_cast<size_t>(rows * cols + 2 * (sh - 1) * (sd - 1)));

  // The strip: row r runs up the front, back over the top, down the back
  // and forward under the bottom.
  auto rowYZ = [&](int r, double& y, double& z) {
    if (r <= sh) {
      // The products start with a double, so dividing by the integer counts keeps the fraction.
      // With one subdivision each, rows 0 to 3 are front bottom, front top, back top and back
      // bottom.
      y = -h / 2 + h * r / sh, z = d / 2;
    } else if (r <= sh + sd) {
      y = h / 2, z = d / 2 - d * (r - sh) / sd;
    } else if (r <= 2 * sh + sd) {
      y = h / 2 - h * (r - sh - sd) / sh, z = -d / 2;
    } else {
      y = -h / 2, z = -d / 2 + d * (r - 2 * sh - sd) / sd;
    }
  };
  for (int r = 0; r < rows; ++r) {
    double y, z;
    rowYZ(r, y, z);
    for (int i = 0; i <= sw; ++i) point(*g, -w / 2 + w * i / sw, y, z);
  }
  const int rightBase = rows * cols, leftBase = rightBase + (sh - 1) * (sd - 1);
  // Only points strictly inside the side are added. The nesting, b outside a, must agree with the
  // index formula in right, and likewise for left.
  for (int b = 1; b < sh; ++b)
    for (int a = 1; a < sd; ++a) point(*g, w / 2, -h / 2 + h * b / sh, d / 2 - d * a / sd);
  for (int b = 1; b < sh; ++b)
    for (int a = 1; a < sd; ++a) point(*g, -w / 2, -h / 2 + h * b / sh, -d / 2 + d * a / sd);
  // Wraps the row, so the last band of the strip closes on row 0.
  auto ring = [&](int r, int column) { return (r % rows) * cols + column; };
  // The right side, a from the front (+Z) back, b from the bottom up.
  auto right = [&](int a, int b) {
    // The four border cases return strip vertices and agree at the corners: a = 0, b = 0 gives row
    // count minus 0, which ring wraps to row 0, the same as the front case would.
    if (b == 0) return ring(rows - a, sw);
    if (b == sh) return ring(sh + a, sw);
    if (a == 0) return ring(b, sw);
    if (a == sd) return ring(2 * sh + sd - b, sw);
    return rightBase + (b - 1) * (sd - 1) + (a - 1);
  };
  // The left side, a from the back (-Z) forward.
  auto left = [&](int a, int b) {
    if (b == 0) return ring(2 * sh + sd + a, 0);
    if (b == sh) return ring(sh + sd - a, 0);
    if (a == sd) return ring(b, 0);
    if (a == 0) return ring(2 * sh + sd - b, 0);
    return leftBase + (b - 1) * (sd - 1) + (a - 1);
  };

  UvBuilder uv;
  auto rowV = [&](int r) {
    // Each of the four parts of the strip covers a quarter of V, whatever its real size.
    if (r <= sh) return 0.25 * r / sh;
    if (r <= sh + sd) return 0.25 + 0.25 * (r - sh) / sd;
    if (r <= 2 * sh + sd) return 0.5 + 0.25 * (r - sh - sd) / sh;
    return 0.75 + 0.25 * (r - 2 * sh - sd) / sd;
  };
  // One row more than there are vertex rows: the seam needs V = 1 at the end of the strip and V =
  // 0 at its start, although the vertices are the same.
  for (int r = 0; r <= rows; ++r)
    for (int i = 0; i <= sw; ++i) uv.add(0.375 + 0.25 * i / sw, rowV(r));
  auto stripUv = [&](int r, int i) { return r * cols + i; };
  // Ids by grid position. The edge shared with the front reuses the strip's UVs and the rest are
  // new, so a cube of 1 x 1 x 1 has 10 strip UVs and 2 more per side, 14 in all.
  std::vector<int> rightUv(static_cast<size_t>((sh + 1) * (sd + 1))), leftUv(rightUv.size());
  for (int b = 0; b <= sh; ++b)
    for (int a = 0; a <= sd; ++a)
      rightUv[static_cast<size_t>(b * (sd + 1) + a)] = a == 0 ? stripUv(b, sw) : uv.add(0.625 + 0.25 * a / sd, 0.25 * b / sh);
  for (int b = 0; b <= sh; ++b)
    for (int a = 0; a <= sd; ++a)
      leftUv[static_cast<size_t>(b * (sd + 1) + a)] = a == sd ? stripUv(b, 0) : uv.add(0.125 + 0.25 * a / sd, 0.25 * b / sh);

  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < sw; ++i) {
      // Vertices use the wrapping index and UVs the one that does not; the corners run
      // anticlockwise seen from outside.
      face(*g, {ring(r, i), ring(r, i + 1), ring(r + 1, i + 1), ring(r + 1, i)});
      uv.face({stripUv(r, i), stripUv(r, i + 1), stripUv(r + 1, i + 1), stripUv(r + 1, i)});
    }
  auto sideUv = [&](const std::vector<int>& ids, int a, int b) { return ids[static_cast<size_t>(b * (sd + 1) + a)]; };
  for (int b = 0; b < sh; ++b)
    for (int a = 0; a < sd; ++a) {
      face(*g, {right(a, b), right(a + 1, b), right(a + 1, b + 1), right(a, b + 1)});
      uv.face({sideUv(rightUv, a, b), sideUv(rightUv, a + 1, b), sideUv(rightUv, a + 1, b + 1), sideUv(rightUv, a, b + 1)});
    }
  for (int b = 0; b < sh; ++b)
    for (int a = 0; a < sd; ++a) {
      face(*g, {left(a, b), left(a + 1, b), left(a + 1, b + 1), left(a, b + 1)});
      uv.face({sideUv(leftUv, a, b), sideUv(leftUv, a + 1, b), sideUv(leftUv, a + 1, b + 1), sideUv(leftUv, a, b + 1)});
    }
  uv.finish(*g, uvs);
  g->buildEdges(false);
  return g;
}

// Rings of vertices from south to north, then the two poles at the end. 20 by 20 gives 19 rings of
// 20 and 2 poles, 382 vertices.
std::shared_ptr<MeshGeometry> makePolySphere(const PolySphereParams& p, bool uvs) {
  const int sa = std::max(3, p.subdivisionsAxis), sh = std::max(2, p.subdivisionsHeight);
  const double r = p.radius;
  const int rings = sh - 1;
  auto g = start(static_cast<size_t>(rings * sa + 2));
  for (int i = 0; i < rings; ++i) {
    // Starts one step above the south pole and stops one short of the north: with 4 height steps
    // the rings lie at -45, 0 and 45 degrees.
    const double lat = -kPi / 2 + kPi * (i + 1) / sh;
    for (int j = 0; j < sa; ++j) {
      // The first vertex is one step round and the last falls on angle 0; with 4 steps the angles
      // are -90, -180, -270 and -360 degrees. The negative direction is what makes the quads below
      // face outwards.
      const double theta = -2 * kPi * (j + 1) / sa;
      point(*g, r * std::cos(lat) * std::cos(theta), r * std::sin(lat), r * std::cos(lat) * std::sin(theta));
    }
  }
  const int south = rings * sa, north = south + 1;
  point(*g, 0, -r, 0);
  point(*g, 0, r, 0);

  UvBuilder uv;
  // Each ring has one UV more than it has vertices, so the seam can have U = 0 on one side and U =
  // 1 on the other.
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j <= sa; ++j) uv.add(static_cast<double>(j) / sa, static_cast<double>(i + 1) / sh);
  const int southUv = rings * (sa + 1), northUv = southUv + sa;
  // A pole gets one UV per triangle, centred over that triangle's span: with 4 steps U is 0.125,
  // 0.375, 0.625 and 0.875.
  for (int j = 0; j < sa; ++j) uv.add((j + 0.5) / sa, 0.0);
  for (int j = 0; j < sa; ++j) uv.add((j + 0.5) / sa, 1.0);

  // Vertex indices wrap round the ring; the UV indices of t do not, so the last face reaches the
  // extra column.
  auto v = [&](int i, int j) { return i * sa + j % sa; };
  auto t = [&](int i, int j) { return i * (sa + 1) + j; };
  // With two height steps there is a single ring and no quads, and both fans share that ring.
  for (int i = 0; i + 1 < rings; ++i)
    for (int j = 0; j < sa; ++j) {
      face(*g, {v(i, j), v(i, j + 1), v(i + 1, j + 1), v(i + 1, j)});
      uv.face({t(i, j), t(i, j + 1), t(i + 1, j + 1), t(i + 1, j)});
    }
  for (int j = 0; j < sa; ++j) {
    // Runs round the ring against the quads' direction, so the shared edges are walked in opposite
    // senses and the fan faces down.
    face(*g, {v(0, j + 1), v(0, j), south});
    uv.face({t(0, j + 1), t(0, j), southUv + j});
  }
  for (int j = 0; j < sa; ++j) {
    face(*g, {v(rings - 1, j), v(rings - 1, j + 1), north});
    uv.face({t(rings - 1, j), t(rings - 1, j + 1), northUv + j});
  }
  uv.finish(*g, uvs);
  g->buildEdges(true);
  return g;
}

// Rows run from +Z to -Z and columns from -X to +X, which makes the faces point up. One UV is
// added with each vertex, so a single index serves both.
std::shared_ptr<MeshGeometry> makePolyPlane(const PolyPlaneParams& p, bool uvs) {
  const int sw = std::max(1, p.subdivisionsWidth), sh = std::max(1, p.subdivisionsHeight);
  auto g = start(static_cast<size_t>((sw + 1) * (sh + 1)));
  UvBuilder uv;
  for (int r = 0; r <= sh; ++r)
    for (int c = 0; c <= sw; ++c) {
      point(*g, -p.width / 2 + p.width * c / sw, 0, p.height / 2 - p.height * r / sh);
      uv.add(static_cast<double>(c) / sw, static_cast<double>(r) / sh);
    }
  auto v = [&](int r, int c) { return r * (sw + 1) + c; };
  for (int r = 0; r < sh; ++r)
    for (int c = 0; c < sw; ++c) {
      face(*g, {v(r, c), v(r, c + 1), v(r + 1, c + 1), v(r + 1, c)});
      uv.face({v(r, c), v(r, c + 1), v(r + 1, c + 1), v(r + 1, c)});
    }
  uv.finish(*g, uvs);
  g->buildEdges(true);
  return g;
}

// Vertices come as side rings from the bottom up, inner cap rings of the bottom and then the top,
// and the two centres. Without cap subdivisions each cap is one polygon and has no centre; with
// one it is a fan of triangles; more add rings in between.
std::shared_ptr<MeshGeometry> makePolyCylinder(const PolyCylinderParams& p, bool uvs) {
  const int sa = std::max(3, p.subdivisionsAxis), sh = std::max(1, p.subdivisionsHeight),
            sc = std::max(0, p.subdivisionsCaps);
  const double r = p.radius, h = p.height;
  auto g = start(static_cast<size_t>((sh + 1 + 2 * std::max(0, sc - 1)) * sa + 2));
  auto angle = [&](int j) { return -2 * kPi * (j + 1) / sa; };
  for (int k = 0; k <= sh; ++k)
    for (int j = 0; j < sa; ++j) point(*g, r * std::cos(angle(j)), -h / 2 + h * k / sh, r * std::sin(angle(j)));
  // Inner cap rings: k = 1 .. sc - 1 at radius r (sc - k) / sc; bottom, then top.
  const int innerBase = (sh + 1) * sa;
  for (int side = 0; side < 2; ++side)
    for (int k = 1; k < sc; ++k)
      for (int j = 0; j < sa; ++j) {
        // With radius 3 and 3 cap subdivisions the inner rings have radii 2 and 1.
        const double rho = r * (sc - k) / sc;
        point(*g, rho * std::cos(angle(j)), side == 0 ? -h / 2 : h / 2, rho * std::sin(angle(j)));
      }
  const int bottomCentre = innerBase + 2 * std::max(0, sc - 1) * sa, topCentre = bottomCentre + 1;
  if (sc >= 1) {
    point(*g, 0, -h / 2, 0);
    point(*g, 0, h / 2, 0);
  }
  // Cap ring k of a side (0 the side's own ring), vertex j.
  auto capRing = [&](int side, int k, int j) {
    j %= sa;
    if (k == 0) return (side == 0 ? 0 : sh * sa) + j;
    return innerBase + (side * (sc - 1) + (k - 1)) * sa + j;
  };

  UvBuilder uv;
  for (int k = 0; k <= sh; ++k)
    for (int j = 0; j <= sa; ++j) uv.add(0.375 + 0.25 * j / sa, 0.3125 + 0.375 * k / sh);
  // Cap UVs on their discs, ring by ring from the border in, then the centre.
  std::vector<int> capUv[2];
  for (int side = 0; side < 2; ++side) {
    // The discs have radius 0.15625 in UV space: the bottom one fills V from 0 to 0.3125 and the
    // top one from 0.6875 to 1, just meeting the side's band. The flip mirrors V between the two.
    const double cv = side == 0 ? 0.15625 : 0.84375, flip = side == 0 ? 1 : -1;
    // A cap made of one polygon still needs UVs for its border.
    const int ringsWithUvs = sc >= 1 ? sc : 1;
    for (int k = 0; k < ringsWithUvs; ++k)
      for (int j = 0; j < sa; ++j) {
        const double rho = 0.15625 * (sc >= 1 ? static_cast<double>(sc - k) / sc : 1.0);
        capUv[side].push_back(uv.add(0.5 + rho * std::cos(angle(j)), cv + flip * rho * std::sin(angle(j))));
      }
    if (sc >= 1) capUv[side].push_back(uv.add(0.5, cv));
  }
  auto capUvOf = [&](int side, int k, int j) { return capUv[side][static_cast<size_t>(k * sa + j % sa)]; };
  // The last id is the centre only when there are cap subdivisions, and it is asked for only then.
  auto centreUv = [&](int side) { return capUv[side].back(); };

  auto sideUv = [&](int k, int j) { return k * (sa + 1) + j; };
  for (int k = 0; k < sh; ++k)
    for (int j = 0; j < sa; ++j) {
      // The modulo closes the ring for the vertices, while sideUv goes on to the extra seam
      // column.
      face(*g, {k * sa + j, k * sa + (j + 1) % sa, (k + 1) * sa + (j + 1) % sa, (k + 1) * sa + j});
      uv.face({sideUv(k, j), sideUv(k, j + 1), sideUv(k + 1, j + 1), sideUv(k + 1, j)});
    }
  for (int side = 0; side < 2; ++side) {
    if (sc == 0) {
      // One face: the bottom wound to face down, the top up.
      std::vector<int> loop, loopUv;
      for (int j = 0; j < sa; ++j) {
        // With 4 vertices the bottom visits 0, 3, 2, 1 and the top 0, 1, 2, 3.
        const int at = side == 0 ? (sa - j) % sa : j;
        loop.push_back(capRing(side, 0, at));
        loopUv.push_back(capUvOf(side, 0, at));
      }
      // Written out here because face takes a list whose length is fixed in the source, and this
      // polygon's is known only at run time.
      g->counts.push_back(sa);
      g->connects.insert(g->connects.end(), loop.begin(), loop.end());
      uv.set.faceVertexUvs.insert(uv.set.faceVertexUvs.end(), loopUv.begin(), loopUv.end());
      continue;
    }
    // Quads between each ring and the next one in; with a single cap subdivision there are none.
    for (int k = 0; k + 1 < sc; ++k)
      for (int j = 0; j < sa; ++j) {
        if (side == 0) {
          face(*g, {capRing(0, k, j + 1), capRing(0, k, j), capRing(0, k + 1, j), capRing(0, k + 1, j + 1)});
          uv.face({capUvOf(0, k, j + 1), capUvOf(0, k, j), capUvOf(0, k + 1, j), capUvOf(0, k + 1, j + 1)});
        } else {
          face(*g, {capRing(1, k, j), capRing(1, k, j + 1), capRing(1, k + 1, j + 1), capRing(1, k + 1, j)});
          uv.face({capUvOf(1, k, j), capUvOf(1, k, j + 1), capUvOf(1, k + 1, j + 1), capUvOf(1, k + 1, j)});
        }
      }
    // The innermost ring. With one cap subdivision this is ring 0, the side's own, so the
    // triangles run from the border to the centre.
    const int last = sc - 1, centre = side == 0 ? bottomCentre : topCentre;
    for (int j = 0; j < sa; ++j) {
      if (side == 0) {
        face(*g, {capRing(0, last, j + 1), capRing(0, last, j), centre});
        uv.face({capUvOf(0, last, j + 1), capUvOf(0, last, j), centreUv(0)});
      } else {
        face(*g, {capRing(1, last, j), capRing(1, last, j + 1), centre});
        uv.face({capUvOf(1, last, j), capUvOf(1, last, j + 1), centreUv(1)});
      }
    }
  }
  uv.finish(*g, uvs);
  g->buildEdges(true);
  // The borders of the caps are hard.
  for (auto& e : g->edges) {
    const int a = e[0], b = e[1];
    // An edge is on a border when both its ends lie in the same end ring. Edges up the side and
    // those leading into a cap have an end elsewhere and are left alone. This has to follow
    // buildEdges, which supplies the edges.
    const bool bottomRing = a < sa && b < sa, topRing = a >= sh * sa && a < (sh + 1) * sa && b >= sh * sa && b < (sh + 1) * sa;
    if (bottomRing || topRing) e[2] = 0;
  }
  return g;
}

// A grid of sh sections by sa points that closes in both directions, hence the minimum of 3 for
// each and no poles or caps.
std::shared_ptr<MeshGeometry> makePolyTorus(const PolyTorusParams& p, bool uvs) {
  const int sa = std::max(3, p.subdivisionsAxis), sh = std::max(3, p.subdivisionsHeight);
  auto g = start(static_cast<size_t>(sa * sh));
  const double twist = p.twist * kPi / 180;
  for (int i = 0; i < sh; ++i) {
    // Without twist the first ring lies on the outer equator, at radius plus sectionRadius. The
    // twist, given in degrees, turns the tube's section about its own centre.
    const double phi = 2 * kPi * i / sh + twist;
    for (int j = 0; j < sa; ++j) {
      const double theta = -2 * kPi * (j + 1) / sa;
      const double reach = p.radius + p.sectionRadius * std::cos(phi);
      point(*g, reach * std::cos(theta), p.sectionRadius * std::sin(phi), reach * std::sin(theta));
    }
  }
  UvBuilder uv;
  // One extra row and one extra column, since there is a seam in both directions: 4 by 3 has 12
  // vertices but 20 UVs.
  for (int i = 0; i <= sh; ++i)
    for (int j = 0; j <= sa; ++j) uv.add(static_cast<double>(j) / sa, static_cast<double>(i) / sh);
  auto v = [&](int i, int j) { return (i % sh) * sa + j % sa; };
  auto t = [&](int i, int j) { return i * (sa + 1) + j; };
  for (int i = 0; i < sh; ++i)
    for (int j = 0; j < sa; ++j) {
      face(*g, {v(i, j), v(i, j + 1), v(i + 1, j + 1), v(i + 1, j)});
      uv.face({t(i, j), t(i, j + 1), t(i + 1, j + 1), t(i + 1, j)});
    }
  uv.finish(*g, uvs);
  g->buildEdges(true);
  return g;
}

// Turns the points in place about the origin so that +Y falls on the given axis, whose length does
// not matter. Faces, edges and UVs are not touched.
void alignToAxis(MeshGeometry& g, const double axisIn[3]) {
  double a[3] = {axisIn[0], axisIn[1], axisIn[2]};
  const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  // The negated test also catches NaN. An axis of zero or infinite length has no direction, and
  // the mesh stays as it is.
  if (!(length > 0) || !std::isfinite(length)) return;
  for (double& c : a) c /= length;
  if (a[0] == 0 && a[2] == 0 && a[1] > 0) return;
  // The rotation that turns +Y onto the axis (Rodrigues' formula), about
  // Y x axis; a half turn about X when the axis points down.
  double m[3][3];
  // Handled apart because the cross product with Y vanishes here and would be divided by zero.
  // Negating both Y and Z is a rotation, not a mirroring, so faces keep their outward side.
  if (a[0] == 0 && a[2] == 0) {
    const double flip[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    std::copy(&flip[0][0], &flip[0][0] + 9, &m[0][0]);
  } else {
    double k[3] = {a[2], 0, -a[0]};  // (0, 1, 0) x a
    // Both vectors have unit length, so the length of the cross product is the sine of the angle
    // and the Y component its cosine. The sine must be taken before k is normalised. For the axis
    // (1, 0, 0), k is (0, 0, -1), s is 1 and c is 0.
    const double s = std::sqrt(k[0] * k[0] + k[2] * k[2]), c = a[1];
    for (double& x : k) x /= s;
    const double K[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double kk = 0;
        for (int l = 0; l < 3; ++l) kk += K[i][l] * K[l][j];
        // Identity plus s K plus (1 - c) K squared, with kk as the entry of K squared.
        m[i][j] = (i == j ? 1.0 : 0.0) + s * K[i][j] + (1 - c) * kk;
      }
  }
  for (size_t i = 0; i + 2 < g.points.size(); i += 3) {
    // All three are read first, because the loop below overwrites them one by one.
    const double x = g.points[i], y = g.points[i + 1], z = g.points[i + 2];
    for (int r = 0; r < 3; ++r) g.points[i + static_cast<size_t>(r)] = m[r][0] * x + m[r][1] * y + m[r][2] * z;
  }
}

}  // namespace detail
}  // namespace mayahost
