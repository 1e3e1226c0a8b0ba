// Triangles of polygon faces: ear clipping (Meisters 1975, "Polygons have
// ears"; the ear test as in Eberly, "Triangulation by Ear Clipping") of each
// face projected on its best plane, whose normal is the face's Newell
// normal (Sutherland, Sproull and Schumacker 1974). Convex and concave
// faces alike; a face too degenerate to have an ear is cut anyway, so that
// every face of n vertices gives n - 2 triangles wound as the face.
#include <cmath>
#include <vector>

#include "internal/MeshData.h"

namespace mayahost {
namespace detail {

namespace {

struct Point2 {
  double x, y;
};

// Twice the signed area of the triangle a b c: positive when it turns left.
double turn(const Point2& a, const Point2& b, const Point2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether p lies in the triangle a b c (wound to the left), its edges
// included.
bool inside(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
  return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

}  // namespace

void triangulateFace(const double* const* points, int n, std::vector<int>& corners) {
  if (n < 3) return;
  if (n == 3) {
    corners.insert(corners.end(), {0, 1, 2});
    return;
  }
  // The Newell normal, and a basis of the plane with it as the third axis.
  double normal[3] = {0, 0, 0};
  for (int k = 0; k < n; ++k) {
    const double* p = points[k];
    const double* q = points[(k + 1) % n];
    normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
    normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
    normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
  }
  const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  std::vector<Point2> flat(static_cast<size_t>(n));
  if (length > 0 && std::isfinite(length)) {
    for (double& c : normal) c /= length;
    // e1 is perpendicular to the normal and to the axis it leans on least;
    // e2 = normal x e1, so the face winds to the left in (e1, e2).
    const int least = std::fabs(normal[0]) <= std::fabs(normal[1])
                          ? (std::fabs(normal[0]) <= std::fabs(normal[2]) ? 0 : 2)
                          : (std::fabs(normal[1]) <= std::fabs(normal[2]) ? 1 : 2);
    double axis[3] = {0, 0, 0};
    axis[least] = 1;
    double e1[3] = {axis[1] * normal[2] - axis[2] * normal[1], axis[2] * normal[0] - axis[0] * normal[2],
                    axis[0] * normal[1] - axis[1] * normal[0]};
    const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    for (double& c : e1) c /= l1;
    const double e2[3] = {normal[1] * e1[2] - normal[2] * e1[1], normal[2] * e1[0] - normal[0] * e1[2],
                          normal[0] * e1[1] - normal[1] * e1[0]};
    for (int k = 0; k < n; ++k) {
      const double* p = points[k];
      flat[static_cast<size_t>(k)] = {p[0] * e1[0] + p[1] * e1[1] + p[2] * e1[2],
                                      p[0] * e2[0] + p[1] * e2[1] + p[2] * e2[2]};
    }
  }
  // Otherwise every point stays at the origin: no ear is found, and the
  // face is cut as a fan.

  // The remaining polygon as a ring; the first ear tried is corner 1, and
  // after each cut the corner that followed it, so that a convex face is cut
  // into a fan from corner 0.
  std::vector<int> next(static_cast<size_t>(n)), prev(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    next[static_cast<size_t>(k)] = (k + 1) % n;
    prev[static_cast<size_t>(k)] = (k + n - 1) % n;
  }
  auto isEar = [&](int i) {
    const int a = prev[static_cast<size_t>(i)], b = next[static_cast<size_t>(i)];
    const Point2 &pa = flat[static_cast<size_t>(a)], &pi = flat[static_cast<size_t>(i)],
                 &pb = flat[static_cast<size_t>(b)];
    if (!(turn(pa, pi, pb) > 0)) return false;  // reflex, flat or not a number
    for (int k = next[static_cast<size_t>(b)]; k != a; k = next[static_cast<size_t>(k)]) {
      const Point2& p = flat[static_cast<size_t>(k)];
      // A corner at one of the ear's own points (a repeated point) is no
      // obstacle; any other corner inside or on it is.
      const bool same = (p.x == pa.x && p.y == pa.y) || (p.x == pi.x && p.y == pi.y) || (p.x == pb.x && p.y == pb.y);
      if (!same && inside(p, pa, pi, pb)) return false;
    }
    return true;
  };
  int left = n;
  int candidate = 1;
  while (left > 3) {
    int i = candidate;
    bool found = false;
    for (int tried = 0; tried < left; ++tried, i = next[static_cast<size_t>(i)])
      if (isEar(i)) {
        found = true;
        break;
      }
    if (!found) i = candidate;  // degenerate: cut where the search began
    const int a = prev[static_cast<size_t>(i)], b = next[static_cast<size_t>(i)];
    corners.insert(corners.end(), {a, i, b});
    next[static_cast<size_t>(a)] = b;
    prev[static_cast<size_t>(b)] = a;
    --left;
    candidate = b;
  }
  const int a = prev[static_cast<size_t>(candidate)], b = next[static_cast<size_t>(candidate)];
  corners.insert(corners.end(), {a, candidate, b});
}

void triangulateMesh(const MeshGeometry& g, MeshTriangles& out) {
  const std::vector<int>& starts = g.faceStarts();
  const size_t faces = g.counts.size();
  out.start.assign(faces + 1, 0);
  size_t total = 0;
  for (size_t f = 0; f < faces; ++f) total += g.counts[f] > 2 ? static_cast<size_t>(g.counts[f] - 2) : 0;
  out.corners.clear();
  out.corners.reserve(3 * total);
  std::vector<const double*> points;
  for (size_t f = 0; f < faces; ++f) {
    out.start[f] = static_cast<int>(out.corners.size() / 3);
    const int n = g.counts[f];
    points.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
      points[static_cast<size_t>(k)] = &g.points[3 * static_cast<size_t>(g.connects[static_cast<size_t>(starts[f] + k)])];
    triangulateFace(points.data(), n, out.corners);
  }
  out.start[faces] = static_cast<int>(out.corners.size() / 3);
}

}  // namespace detail
}  // namespace mayahost
