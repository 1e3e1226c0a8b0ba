// Smoothed copies of polygon meshes: Catmull-Clark subdivision (Catmull and
// Clark 1978, "Recursively generated B-spline surfaces on arbitrary
// topological meshes"), with the boundary and sharp-crease rules of DeRose,
// Kass and Truong 1998 ("Subdivision surfaces in character animation"):
// - face point: the average of the face's vertices;
// - edge point: the average of its two ends and the two face points beside
//   it; the midpoint of a border or crease edge;
// - vertex point: (Q + 2R + (n - 3)P) / n with Q the average of the face
//   points around it, R the average of the midpoints of its n edges, P the
//   vertex; (6P + A + B) / 8 on a crease or border (A, B the other ends of
//   its two crease edges); P itself where three or more creases meet, and at
//   a corner of the border when the border is kept.
// Each face of n vertices becomes n quads. UVs subdivide over their own
// faces (a seam is a UV border), smoothly or linearly as asked.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "internal/MeshData.h"

namespace mayahost {
namespace detail {

namespace {

using EdgeKey = std::uint64_t;

EdgeKey keyOf(int a, int b) {
  const std::uint32_t lo = static_cast<std::uint32_t>(a < b ? a : b), hi = static_cast<std::uint32_t>(a < b ? b : a);
  return (static_cast<EdgeKey>(hi) << 32) | lo;
}

// A control mesh: points of dim coordinates, faces as vertex loops, and
// marked edges by their end points (creases, hard edges) carried to the
// edges that come from them.
struct Cage {
  int dim = 3;
  std::vector<double> points;
  std::vector<int> counts;
  std::vector<int> connects;
  std::unordered_set<EdgeKey> creases;
  std::unordered_set<EdgeKey> hard;
};

Cage subdivide(const Cage& in, bool linear, bool pinCorners) {
  const size_t dim = static_cast<size_t>(in.dim);
  const size_t vertices = in.points.size() / dim;
  const size_t faces = in.counts.size();

  // Edges, each once, with the faces beside them.
  std::unordered_map<EdgeKey, int> edgeIndex;
  edgeIndex.reserve(in.connects.size());
  std::vector<int> edgeA, edgeB, edgeFaces;
  std::vector<int> cornerEdge(in.connects.size());  // the edge from each corner to the next
  std::vector<int> starts(faces + 1, 0);
  for (size_t f = 0; f < faces; ++f) starts[f + 1] = starts[f] + in.counts[f];
  for (size_t f = 0; f < faces; ++f) {
    const int n = in.counts[f];
    for (int k = 0; k < n; ++k) {
      const int a = in.connects[static_cast<size_t>(starts[f] + k)];
      const int b = in.connects[static_cast<size_t>(starts[f] + (k + 1) % n)];
      auto [it, added] = edgeIndex.emplace(keyOf(a, b), static_cast<int>(edgeA.size()));
      if (added) {
        edgeA.push_back(a);
        edgeB.push_back(b);
        edgeFaces.push_back(0);
      }
      ++edgeFaces[static_cast<size_t>(it->second)];
      cornerEdge[static_cast<size_t>(starts[f] + k)] = it->second;
    }
  }
  const size_t edges = edgeA.size();
  auto at = [&](int v) { return &in.points[dim * static_cast<size_t>(v)]; };

  // Face points.
  std::vector<double> facePoint(dim * faces, 0.0);
  for (size_t f = 0; f < faces; ++f) {
    const int n = in.counts[f];
    for (int k = 0; k < n; ++k) {
      const double* p = at(in.connects[static_cast<size_t>(starts[f] + k)]);
      for (size_t c = 0; c < dim; ++c) facePoint[dim * f + c] += p[c] / n;
    }
  }

  // Edge points: the face points beside each edge are summed first.
  std::vector<char> sharp(edges, 0);
  for (size_t e = 0; e < edges; ++e)
    sharp[e] = edgeFaces[e] != 2 || in.creases.count(keyOf(edgeA[e], edgeB[e])) != 0;
  std::vector<double> besideSum(dim * edges, 0.0);
  for (size_t f = 0; f < faces; ++f)
    for (int k = 0; k < in.counts[f]; ++k) {
      const size_t e = static_cast<size_t>(cornerEdge[static_cast<size_t>(starts[f] + k)]);
      for (size_t c = 0; c < dim; ++c) besideSum[dim * e + c] += facePoint[dim * f + c];
    }
  std::vector<double> edgePoint(dim * edges);
  for (size_t e = 0; e < edges; ++e) {
    const double *a = at(edgeA[e]), *b = at(edgeB[e]);
    for (size_t c = 0; c < dim; ++c)
      edgePoint[dim * e + c] = linear || sharp[e] ? (a[c] + b[c]) / 2 : (a[c] + b[c] + besideSum[dim * e + c]) / 4;
  }

  // Vertex points.
  std::vector<int> valence(vertices, 0), faceCount(vertices, 0), creaseCount(vertices, 0);
  std::vector<std::array<int, 2>> creaseEnds(vertices, {-1, -1});
  std::vector<double> midSum(dim * vertices, 0.0), faceSum(dim * vertices, 0.0);
  for (size_t e = 0; e < edges; ++e) {
    const int ends[2] = {edgeA[e], edgeB[e]};
    for (int side = 0; side < 2; ++side) {
      const size_t v = static_cast<size_t>(ends[side]);
      ++valence[v];
      const double *a = at(edgeA[e]), *b = at(edgeB[e]);
      for (size_t c = 0; c < dim; ++c) midSum[dim * v + c] += (a[c] + b[c]) / 2;
      if (sharp[e]) {
        if (creaseCount[v] < 2) creaseEnds[v][static_cast<size_t>(creaseCount[v])] = ends[1 - side];
        ++creaseCount[v];
      }
    }
  }
  for (size_t f = 0; f < faces; ++f)
    for (int k = 0; k < in.counts[f]; ++k) {
      const size_t v = static_cast<size_t>(in.connects[static_cast<size_t>(starts[f] + k)]);
      ++faceCount[v];
      for (size_t c = 0; c < dim; ++c) faceSum[dim * v + c] += facePoint[dim * f + c];
    }
  std::vector<double> vertexPoint(in.points);
  for (size_t v = 0; v < vertices && !linear; ++v) {
    double* out = &vertexPoint[dim * v];
    const double* p = at(static_cast<int>(v));
    if (faceCount[v] == 0 || creaseCount[v] > 2) continue;
    if (creaseCount[v] == 2) {
      if (pinCorners && faceCount[v] == 1) continue;  // a corner of the border
      const double *a = at(creaseEnds[v][0]), *b = at(creaseEnds[v][1]);
      for (size_t c = 0; c < dim; ++c) out[c] = (6 * p[c] + a[c] + b[c]) / 8;
      continue;
    }
    const double n = valence[v];
    for (size_t c = 0; c < dim; ++c)
      out[c] = (faceSum[dim * v + c] / faceCount[v] + 2 * midSum[dim * v + c] / n + (n - 3) * p[c]) / n;
  }

  // The new mesh: vertex points, then edge points, then face points; each
  // face of n corners gives n quads (corner, edge after it, face, edge
  // before it), wound as the face.
  Cage out;
  out.dim = in.dim;
  out.points = std::move(vertexPoint);
  out.points.insert(out.points.end(), edgePoint.begin(), edgePoint.end());
  out.points.insert(out.points.end(), facePoint.begin(), facePoint.end());
  const int V = static_cast<int>(vertices), E = static_cast<int>(edges);
  out.counts.assign(in.connects.size(), 4);
  out.connects.reserve(4 * in.connects.size());
  for (size_t f = 0; f < faces; ++f) {
    const int n = in.counts[f];
    for (int k = 0; k < n; ++k) {
      const int corner = in.connects[static_cast<size_t>(starts[f] + k)];
      const int after = V + cornerEdge[static_cast<size_t>(starts[f] + k)];
      const int before = V + cornerEdge[static_cast<size_t>(starts[f] + (k + n - 1) % n)];
      out.connects.insert(out.connects.end(), {corner, after, V + E + static_cast<int>(f), before});
    }
  }
  for (size_t e = 0; e < edges; ++e) {
    const EdgeKey key = keyOf(edgeA[e], edgeB[e]);
    const int mid = V + static_cast<int>(e);
    if (in.creases.count(key)) {
      out.creases.insert(keyOf(edgeA[e], mid));
      out.creases.insert(keyOf(mid, edgeB[e]));
    }
    if (in.hard.count(key)) {
      out.hard.insert(keyOf(edgeA[e], mid));
      out.hard.insert(keyOf(mid, edgeB[e]));
    }
  }
  return out;
}

}  // namespace

std::shared_ptr<MeshGeometry> smoothMesh(const MeshGeometry& g, const SmoothOptions& options) {
  auto out = std::make_shared<MeshGeometry>();
  if (options.divisions <= 0) {
    *out = g;
    return out;
  }
  Cage cage;
  cage.points = g.points;
  cage.counts = g.counts;
  cage.connects = g.connects;
  for (const auto& e : g.edges) {
    if (e[2] != 0) continue;
    cage.hard.insert(keyOf(e[0], e[1]));
    if (options.keepHardEdges) cage.creases.insert(keyOf(e[0], e[1]));
  }
  for (int level = 0; level < options.divisions; ++level) cage = subdivide(cage, false, options.keepBorder);
  out->points = std::move(cage.points);
  out->counts = std::move(cage.counts);
  out->connects = std::move(cage.connects);
  out->buildEdges(true);
  if (options.propagateEdgeHardness)
    for (auto& e : out->edges)
      if (cage.hard.count(keyOf(e[0], e[1]))) e[2] = 0;

  // Each face of n corners became n * 4^(divisions - 1) quads, in the order
  // of the faces.
  size_t perCorner = 1;
  for (int level = 1; level < options.divisions; ++level) perCorner *= 4;
  const std::vector<int>& starts = g.faceStarts();
  for (const MeshUvSet& set : g.uvSets) {
    // The faces with UVs at every corner, as a cage of UV ids.
    Cage uv;
    uv.dim = 2;
    for (size_t i = 0; i < set.u.size(); ++i) uv.points.insert(uv.points.end(), {set.u[i], set.v[i]});
    std::vector<char> hasUvs(g.counts.size(), 0);
    for (size_t f = 0; f < g.counts.size(); ++f) {
      bool all = true;
      for (int k = 0; k < g.counts[f] && all; ++k) all = set.faceVertexUvs[static_cast<size_t>(starts[f] + k)] >= 0;
      if (!all) continue;
      hasUvs[f] = 1;
      uv.counts.push_back(g.counts[f]);
      for (int k = 0; k < g.counts[f]; ++k) uv.connects.push_back(set.faceVertexUvs[static_cast<size_t>(starts[f] + k)]);
    }
    for (int level = 0; level < options.divisions; ++level) uv = subdivide(uv, !options.smoothUvs, options.keepBorder);
    MeshUvSet smoothed;
    smoothed.name = set.name;
    smoothed.faceVertexUvs.assign(out->connects.size(), -1);
    for (size_t i = 0; i + 1 < uv.points.size(); i += 2) {
      smoothed.u.push_back(static_cast<float>(uv.points[i]));
      smoothed.v.push_back(static_cast<float>(uv.points[i + 1]));
    }
    size_t from = 0, to = 0;
    for (size_t f = 0; f < g.counts.size(); ++f) {
      const size_t corners = 4 * perCorner * static_cast<size_t>(g.counts[f]);
      if (hasUvs[f]) {
        std::copy(uv.connects.begin() + static_cast<long>(from), uv.connects.begin() + static_cast<long>(from + corners),
                  smoothed.faceVertexUvs.begin() + static_cast<long>(to));
        from += corners;
      }
      to += corners;
    }
    out->uvSets.push_back(std::move(smoothed));
  }
  out->currentUvSet = g.currentUvSet;
  return out;
}

}  // namespace detail
}  // namespace mayahost
