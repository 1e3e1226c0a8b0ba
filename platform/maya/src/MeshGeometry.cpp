// Polygon mesh geometry: what is worked out from it on first use (face
// offsets, normals, triangles), its UV sets and edges, and its normals.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "internal/MeshData.h"

namespace mayahost {
namespace detail {

// ---- Derived parts ---------------------------------------------------------------------

void MeshDerived::makeStarts(const MeshGeometry& g) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (startsReady_.load(std::memory_order_relaxed)) return;
  starts_.resize(g.counts.size() + 1);
  int at = 0;
  for (size_t f = 0; f < g.counts.size(); ++f) {
    starts_[f] = at;
    at += g.counts[f];
  }
  starts_.back() = at;
  startsReady_.store(true, std::memory_order_release);
}

void MeshDerived::makeNormals(const MeshGeometry& g) const {
  g.faceStarts();  // taken before this part's lock: it needs the starts
  std::lock_guard<std::mutex> guard(lock_);
  if (normalsReady_.load(std::memory_order_relaxed)) return;
  computeMeshNormals(g, normals_);
  normalsReady_.store(true, std::memory_order_release);
}

void MeshDerived::makeTriangles(const MeshGeometry& g) const {
  g.faceStarts();
  std::lock_guard<std::mutex> guard(lock_);
  if (trianglesReady_.load(std::memory_order_relaxed)) return;
  triangulateMesh(g, triangles_);
  trianglesReady_.store(true, std::memory_order_release);
}

// ---- UV sets and edges ------------------------------------------------------------------

const MeshUvSet* MeshGeometry::uvSet(const std::string& name) const {
  if (uvSets.empty()) return nullptr;
  const std::string& wanted = name.empty() ? currentUvSet : name;
  if (wanted.empty()) return &uvSets.front();
  for (const MeshUvSet& s : uvSets)
    if (s.name == wanted) return &s;
  return nullptr;
}

MeshUvSet* MeshGeometry::uvSet(const std::string& name) {
  return const_cast<MeshUvSet*>(static_cast<const MeshGeometry*>(this)->uvSet(name));
}

void MeshGeometry::buildEdges(bool smooth) {
  if (!edges.empty() || counts.empty()) return;
  std::map<std::pair<int, int>, int> index;
  faceEdges.assign(connects.size(), 0);
  size_t corner = 0;
  for (size_t f = 0; f < counts.size(); ++f) {
    const int n = counts[f];
    for (int k = 0; k < n; ++k) {
      const int a = connects[corner + static_cast<size_t>(k)];
      const int b = connects[corner + static_cast<size_t>((k + 1) % n)];
      auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = index.find(key);
      if (it == index.end()) {
        it = index.emplace(key, static_cast<int>(edges.size())).first;
        edges.push_back({a, b, smooth ? 1 : 0});
      }
      const int e = it->second;
      faceEdges[corner + static_cast<size_t>(k)] = edges[static_cast<size_t>(e)][0] == a ? e : -e - 1;
    }
    corner += static_cast<size_t>(n);
  }
}

// ---- Normals --------------------------------------------------------------------------------

namespace {

// Union-find over face-vertices (Galler and Fischer 1964), with path halving.
int findRoot(std::vector<int>& parent, int x) {
  while (parent[static_cast<size_t>(x)] != x) {
    parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
    x = parent[static_cast<size_t>(x)];
  }
  return x;
}

void unite(std::vector<int>& parent, int a, int b) {
  a = findRoot(parent, a);
  b = findRoot(parent, b);
  if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
}

bool isSet(const std::vector<float>& n, size_t fv) { return n.size() >= 3 * fv + 3 && n[3 * fv] < 1e19f; }

}  // namespace

void computeMeshNormals(const MeshGeometry& g, MeshNormals& out) {
  const std::vector<int>& starts = g.faceStarts();
  const size_t faces = g.counts.size();
  const size_t corners = g.connects.size();
  const size_t vertices = g.vertexCount();

  // The Newell normal of each face: twice its area in length.
  std::vector<double> faceNormal(3 * faces, 0.0);
  for (size_t f = 0; f < faces; ++f) {
    const int n = g.counts[f];
    double* fn = &faceNormal[3 * f];
    for (int k = 0; k < n; ++k) {
      const size_t a = static_cast<size_t>(g.connects[static_cast<size_t>(starts[f] + k)]);
      const size_t b = static_cast<size_t>(g.connects[static_cast<size_t>(starts[f] + (k + 1) % n)]);
      const double* p = &g.points[3 * a];
      const double* q = &g.points[3 * b];
      fn[0] += (p[1] - q[1]) * (p[2] + q[2]);
      fn[1] += (p[2] - q[2]) * (p[0] + q[0]);
      fn[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
  }

  // Face-vertices around a vertex join across each smooth edge that two
  // faces share: the corners at both of its ends, in both faces.
  std::vector<int> parent(corners);
  std::iota(parent.begin(), parent.end(), 0);
  const bool haveEdges = g.faceEdges.size() == corners && !g.edges.empty();
  if (haveEdges) {
    // Per edge, the first face-vertex met at its start vertex and at its end.
    std::vector<std::array<int, 2>> firstUse(g.edges.size(), {-1, -1});
    for (size_t f = 0; f < faces; ++f) {
      const int n = g.counts[f];
      for (int k = 0; k < n; ++k) {
        const int s = g.faceEdges[static_cast<size_t>(starts[f] + k)];
        const size_t e = static_cast<size_t>(s >= 0 ? s : -s - 1);
        if (e >= g.edges.size() || g.edges[e][2] == 0) continue;
        // The face-edge runs from corner k to corner k + 1.
        const int here = starts[f] + k, next = starts[f] + (k + 1) % n;
        const int atStart = s >= 0 ? here : next;
        const int atEnd = s >= 0 ? next : here;
        if (firstUse[e][0] < 0) {
          firstUse[e] = {atStart, atEnd};
        } else {
          unite(parent, firstUse[e][0], atStart);
          unite(parent, firstUse[e][1], atEnd);
        }
      }
    }
  }

  // Each group's sum of face normals, and its id: the vertex's own id for
  // the first group met at a vertex, later ones past the vertex count.
  std::vector<int> faceOf(corners);
  for (size_t f = 0; f < faces; ++f)
    for (int k = 0; k < g.counts[f]; ++k) faceOf[static_cast<size_t>(starts[f] + k)] = static_cast<int>(f);
  std::vector<double> sum(3 * corners, 0.0);
  for (size_t fv = 0; fv < corners; ++fv) {
    const size_t root = static_cast<size_t>(findRoot(parent, static_cast<int>(fv)));
    const double* fn = &faceNormal[3 * static_cast<size_t>(faceOf[fv])];
    for (int c = 0; c < 3; ++c) sum[3 * root + static_cast<size_t>(c)] += fn[c];
  }
  out.ids.assign(corners, -1);
  out.xyz.assign(3 * vertices, 0.0f);
  std::vector<int> idOfRoot(corners, -1);
  std::vector<char> vertexUsed(vertices, 0);
  auto unit = [](const double* v, float* to) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int c = 0; c < 3; ++c) to[c] = length > 0 ? static_cast<float>(v[c] / length) : 0.0f;
  };
  for (size_t fv = 0; fv < corners; ++fv) {
    if (isSet(g.normals, fv)) {
      const int id = static_cast<int>(out.xyz.size() / 3);
      out.xyz.insert(out.xyz.end(), {g.normals[3 * fv], g.normals[3 * fv + 1], g.normals[3 * fv + 2]});
      out.ids[fv] = id;
      continue;
    }
    const size_t root = static_cast<size_t>(findRoot(parent, static_cast<int>(fv)));
    if (idOfRoot[root] < 0) {
      const size_t vertex = static_cast<size_t>(g.connects[fv]);
      int id;
      if (vertex < vertices && !vertexUsed[vertex]) {
        vertexUsed[vertex] = 1;
        id = static_cast<int>(vertex);
      } else {
        id = static_cast<int>(out.xyz.size() / 3);
        out.xyz.resize(out.xyz.size() + 3);
      }
      unit(&sum[3 * root], &out.xyz[3 * static_cast<size_t>(id)]);
      idOfRoot[root] = id;
    }
    out.ids[fv] = idOfRoot[root];
  }
}

}  // namespace detail
}  // namespace mayahost
