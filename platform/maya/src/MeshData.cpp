// Polygon mesh data: polyFaces and mesh values, and a shape's output mesh.
#include "internal/MeshData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <set>

#include "internal/Graph.h"

namespace mayahost {
namespace detail {

// ---- Words -------------------------------------------------------------------------

std::string DataWord::literal() const {
  if (!isString) return text;
  std::string s = "\"";
  for (char c : text) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      case '\r': s += "\\r"; break;
      default: s += c;
    }
  }
  return s + "\"";
}

namespace {

std::string numberText(double v, bool isInt) {
  if (isInt) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

DataWord numberWord(double v, bool isInt) {
  DataWord w;
  w.isNumber = true;
  w.num = v;
  w.text = numberText(v, isInt);
  return w;
}

DataWord stringWord(const std::string& s) {
  DataWord w;
  w.isString = true;
  w.text = s;
  if (s == "yes" || s == "on" || s == "true") {
    w.isNumber = true;
    w.num = 1;
  } else if (s == "no" || s == "off" || s == "false") {
    w.isNumber = true;
    w.num = 0;
  } else if (!s.empty() && s.size() < 64) {
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end && !*end && end != s.c_str()) {
      w.isNumber = true;
      w.num = d;
    }
  }
  return w;
}

}  // namespace

std::vector<DataWord> dataWords(const std::vector<mel::Value>& values, size_t from) {
  std::vector<DataWord> out;
  for (size_t i = from; i < values.size(); ++i) {
    const mel::Value& v = values[i];
    switch (v.type()) {
      case mel::Type::Int: out.push_back(numberWord(v.asInt(), true)); break;
      case mel::Type::Float: out.push_back(numberWord(v.asFloat(), false)); break;
      case mel::Type::IntArray:
        for (int x : v.asIntArray()) out.push_back(numberWord(x, true));
        break;
      case mel::Type::FloatArray:
        for (double x : v.asFloatArray()) out.push_back(numberWord(x, false));
        break;
      case mel::Type::StringArray:
        for (const auto& s : v.asStringArray()) out.push_back(stringWord(s));
        break;
      case mel::Type::Vector: {
        mel::Vec3 x = v.asVector();
        for (double d : {x.x, x.y, x.z}) out.push_back(numberWord(d, false));
        break;
      }
      case mel::Type::VectorArray:
        for (const auto& x : v.asVectorArray())
          for (double d : {x.x, x.y, x.z}) out.push_back(numberWord(d, false));
        break;
      case mel::Type::Matrix:
        for (const auto& row : v.matrixRows())
          for (double d : row) out.push_back(numberWord(d, false));
        break;
      case mel::Type::Void: break;
      default: out.push_back(stringWord(v.asString())); break;
    }
  }
  return out;
}

// ---- polyFaces -------------------------------------------------------------------------

namespace {

// A count read from the words, no larger than what is left of them.
bool countAt(const std::vector<DataWord>& w, size_t& i, size_t to, size_t per, size_t& n, std::string* error) {
  if (i >= to || !w[i].isNumber || w[i].num < 0 || w[i].num != std::floor(w[i].num)) {
    if (error) *error = "a count is missing";
    return false;
  }
  double c = w[i].num;
  ++i;
  if (c * static_cast<double>(per) > static_cast<double>(to - i)) {
    if (error) *error = "a count is larger than the values that follow it";
    return false;
  }
  n = static_cast<size_t>(c);
  return true;
}

bool intsAt(const std::vector<DataWord>& w, size_t& i, size_t n, std::vector<int>& out, std::string* error) {
  out.clear();
  out.reserve(n);
  for (size_t k = 0; k < n; ++k, ++i) {
    if (!w[i].isNumber || std::fabs(w[i].num) > 2147483647.0) {
      if (error) *error = "an index is not a number";
      return false;
    }
    out.push_back(static_cast<int>(w[i].num));
  }
  return true;
}

}  // namespace

bool parsePolyFaces(const std::vector<DataWord>& w, size_t i, size_t to, std::vector<PolyFace>& out,
                    std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = "polyFaces: " + msg;
    return false;
  };
  std::string why;
  while (i < to) {
    const std::string& key = w[i].text;
    if (!w[i].isString && w[i].isNumber) return fail("a section name is expected, not " + key);
    ++i;
    size_t n = 0;
    std::vector<int> ids;
    if (key == "f") {
      if (!countAt(w, i, to, 1, n, &why) || !intsAt(w, i, n, ids, &why)) return fail(why);
      out.emplace_back();
      out.back().edges = std::move(ids);
      continue;
    }
    if (out.empty()) return fail("'" + key + "' comes before any face");
    PolyFace& f = out.back();
    if (key == "h") {
      if (!countAt(w, i, to, 1, n, &why) || !intsAt(w, i, n, ids, &why)) return fail(why);
      f.holes.push_back(std::move(ids));
    } else if (key == "mu" || key == "mc") {
      if (i >= to || !w[i].isNumber) return fail("'" + key + "' needs a set index");
      int set = static_cast<int>(w[i].num);
      ++i;
      if (!countAt(w, i, to, 1, n, &why) || !intsAt(w, i, n, ids, &why)) return fail(why);
      if (key == "mu") f.uvs.emplace_back(set, std::move(ids));
    } else if (key == "fc" || key == "mf") {
      if (!countAt(w, i, to, 1, n, &why) || !intsAt(w, i, n, ids, &why)) return fail(why);
      if (key == "fc") f.colors = std::move(ids);
    } else {
      return fail("unknown section '" + key + "'");
    }
  }
  return true;
}

// ---- Geometry --------------------------------------------------------------------------

bool resolveFaces(MeshGeometry& g, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  size_t vertices = g.points.size() / 3;
  auto loop = [&](const std::vector<int>& edges, std::vector<int>& out) {
    for (int s : edges) {
      long long e = s >= 0 ? s : -static_cast<long long>(s) - 1;
      if (e >= static_cast<long long>(g.edges.size())) return false;
      const auto& edge = g.edges[static_cast<size_t>(e)];
      int v = s >= 0 ? edge[0] : edge[1];
      if (v < 0 || static_cast<size_t>(v) >= vertices) return false;
      out.push_back(v);
    }
    return true;
  };
  g.counts.clear();
  g.connects.clear();
  g.holes.assign(g.faceEdges.size(), {});
  for (size_t f = 0; f < g.faceEdges.size(); ++f) {
    size_t before = g.connects.size();
    if (!loop(g.faceEdges[f], g.connects))
      return fail("face " + std::to_string(f) + " names an edge or vertex that the mesh does not have");
    g.counts.push_back(static_cast<int>(g.connects.size() - before));
  }
  return true;
}

MObject meshDataObject(std::shared_ptr<MeshGeometry> g) {
  auto d = std::make_shared<DataObject>();
  d->kind = MFn::kMeshData;
  d->nums = g->points;
  d->counts = g->counts;
  d->connects = g->connects;
  d->payload = std::move(g);
  return MObject(d);
}

const MeshGeometry* meshGeometryOf(const MObject& data) {
  if (!data.hasFn(MFn::kMeshData)) return nullptr;
  auto* d = static_cast<DataObject*>(data.data().get());
  return d && d->payload ? static_cast<const MeshGeometry*>(d->payload.get()) : nullptr;
}

bool parseMeshValue(const std::vector<DataWord>& w, MeshGeometry& g, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = "mesh: " + msg;
    return false;
  };
  std::string why;
  size_t i = 0, to = w.size();
  auto numbers = [&](size_t n, std::vector<double>& out) {
    for (size_t k = 0; k < n; ++k, ++i) {
      if (!w[i].isNumber) return false;
      out.push_back(w[i].num);
    }
    return true;
  };
  std::vector<double> uvs;
  std::vector<std::vector<int>> faceUvs;  // per face, from "lt"
  bool inFaces = false;
  while (i < to) {
    const std::string key = w[i].text;
    ++i;
    size_t n = 0;
    std::vector<double> nums;
    if (key == "end") break;
    if (!inFaces && key == "v") {
      if (!countAt(w, i, to, 3, n, &why) || !numbers(3 * n, g.points)) return fail(why.empty() ? "bad vertices" : why);
    } else if (!inFaces && key == "vn") {
      std::vector<double> normals;
      if (!countAt(w, i, to, 3, n, &why) || !numbers(3 * n, normals)) return fail(why.empty() ? "bad normals" : why);
    } else if (!inFaces && key == "vt") {
      if (!countAt(w, i, to, 2, n, &why) || !numbers(2 * n, uvs)) return fail(why.empty() ? "bad uvs" : why);
    } else if (!inFaces && key == "e") {
      if (!countAt(w, i, to, 2, n, &why)) return fail(why);
      for (size_t k = 0; k < n; ++k) {
        if (i + 1 >= to || !w[i].isNumber || !w[i + 1].isNumber) return fail("bad edge");
        std::array<int, 3> e{static_cast<int>(w[i].num), static_cast<int>(w[i + 1].num), 0};
        i += 2;
        if (i < to && w[i].isString && (w[i].text == "hard" || w[i].text == "smooth")) {
          e[2] = w[i].text == "smooth" ? 1 : 0;
          ++i;
        }
        g.edges.push_back(e);
      }
    } else if (key == "face") {
      inFaces = true;
    } else if (inFaces && (key == "l" || key == "h" || key == "lt")) {
      std::vector<int> ids;
      if (!countAt(w, i, to, 1, n, &why) || !intsAt(w, i, n, ids, &why)) return fail(why);
      if (key == "l") {
        g.faceEdges.push_back(std::move(ids));
      } else if (g.faceEdges.empty()) {
        return fail("'" + key + "' comes before any face");
      } else if (key == "lt") {
        faceUvs.resize(g.faceEdges.size());
        faceUvs.back() = std::move(ids);
      }
    } else {
      return fail("unknown section '" + key + "'");
    }
  }
  if (!resolveFaces(g, &why)) return fail(why);
  if (!uvs.empty() || !faceUvs.empty()) {
    MeshUvSet set;
    set.name = "map1";
    for (size_t k = 0; k + 1 < uvs.size(); k += 2) {
      set.u.push_back(static_cast<float>(uvs[k]));
      set.v.push_back(static_cast<float>(uvs[k + 1]));
    }
    set.faceVertexUvs.assign(g.connects.size(), -1);
    size_t corner = 0;
    for (size_t f = 0; f < g.counts.size(); ++f) {
      size_t corners = static_cast<size_t>(g.counts[f]);
      if (f < faceUvs.size())
        for (size_t k = 0; k < corners && k < faceUvs[f].size(); ++k) {
          int id = faceUvs[f][k];
          set.faceVertexUvs[corner + k] = id >= 0 && static_cast<size_t>(id) < set.u.size() ? id : -1;
        }
      corner += corners;
    }
    g.uvSets.push_back(std::move(set));
  }
  return true;
}

namespace {

int depthOfMeshReads = 0;

// The values of a numeric child over one array level: index -> value.
std::map<int, double> column(const NodeData& n, const AttributeData* leaf, const std::vector<int>& prefix) {
  std::map<int, double> out;
  if (!leaf) return out;
  for (const auto& [key, value] : n.values) {
    if (key.first != leaf || key.second.size() != prefix.size() + 1) continue;
    if (!std::equal(prefix.begin(), prefix.end(), key.second.begin())) continue;
    out[key.second.back()] = value.num;
  }
  return out;
}

const AttributeData* child(const AttrPtr& a, size_t i) {
  return a && i < a->children.size() ? a->children[i].get() : nullptr;
}

// Dense element indices: a file's logical indices are its physical ones. A
// last index far beyond the elements set is refused rather than filled.
bool denseSize(const std::map<int, double>& m, size_t& n) {
  if (m.empty()) {
    n = 0;
    return true;
  }
  int last = m.rbegin()->first;
  if (last < 0 || static_cast<size_t>(last) > 2 * m.size() + 1024) return false;
  n = static_cast<size_t>(last) + 1;
  return true;
}

std::shared_ptr<MeshGeometry> buildFromComponents(Host& h, const NodePtr& n) {
  auto g = std::make_shared<MeshGeometry>();
  AttrPtr vrts = n->findAttribute("vrts"), pnts = n->findAttribute("pnts"), edge = n->findAttribute("edge");
  AttrPtr face = n->findAttribute("face"), uvst = n->findAttribute("uvSet"), normals = n->findAttribute("normals");
  std::map<int, double> vx = column(*n, child(vrts, 0), {}), vy = column(*n, child(vrts, 1), {}),
                        vz = column(*n, child(vrts, 2), {});
  size_t count = 0;
  if (!denseSize(vx, count)) {
    h.append(LogKind::Warning, "The mesh " + n->name + " has vertex indices far past its vertices: it is left empty.");
    return g;
  }
  g->points.assign(3 * count, 0.0);
  for (const auto& [i, v] : vx) g->points[3 * static_cast<size_t>(i)] = v;
  for (const auto& [i, v] : vy)
    if (static_cast<size_t>(i) < count) g->points[3 * static_cast<size_t>(i) + 1] = v;
  for (const auto& [i, v] : vz)
    if (static_cast<size_t>(i) < count) g->points[3 * static_cast<size_t>(i) + 2] = v;
  // Tweaks move the points.
  for (size_t c = 0; c < 3; ++c)
    for (const auto& [i, v] : column(*n, child(pnts, c), {}))
      if (i >= 0 && static_cast<size_t>(i) < count) g->points[3 * static_cast<size_t>(i) + c] += v;
  std::map<int, double> e1 = column(*n, child(edge, 0), {}), e2 = column(*n, child(edge, 1), {}),
                        eh = column(*n, child(edge, 2), {});
  size_t edges = 0;
  if (!denseSize(e1, edges)) edges = 0;
  g->edges.assign(edges, {0, 0, 0});
  for (const auto& [i, v] : e1) g->edges[static_cast<size_t>(i)][0] = static_cast<int>(v);
  for (const auto& [i, v] : e2)
    if (static_cast<size_t>(i) < edges) g->edges[static_cast<size_t>(i)][1] = static_cast<int>(v);
  for (const auto& [i, v] : eh)
    if (static_cast<size_t>(i) < edges) g->edges[static_cast<size_t>(i)][2] = static_cast<int>(v);
  // Faces, in index order.
  std::vector<const PolyFace*> faces;
  for (const auto& [key, value] : n->values) {
    if (key.first != face.get() || key.second.size() != 1) continue;
    auto* d = value.obj.data() ? static_cast<DataObject*>(value.obj.data().get()) : nullptr;
    if (d && d->payload && d->str == "polyFaces") faces.push_back(static_cast<const PolyFace*>(d->payload.get()));
  }
  for (const PolyFace* f : faces) g->faceEdges.push_back(f->edges);
  std::string why;
  if (!resolveFaces(*g, &why)) {
    h.append(LogKind::Warning, "The mesh " + n->name + " is left without faces: " + why + ".");
    g->faceEdges.clear();
    g->counts.clear();
    g->connects.clear();
  }
  // UV sets: names and points per set, ids per face-vertex.
  std::set<int> sets;
  for (const auto& [key, value] : n->values)
    if (key.first && uvst && key.first->parent == uvst.get() && !key.second.empty()) sets.insert(key.second[0]);
  AttrPtr uvsn, uvsp;
  if (uvst)
    for (const auto& c : uvst->children) {
      if (c->name == "uvSetName") uvsn = c;
      if (c->name == "uvSetPoints") uvsp = c;
    }
  for (int s : sets) {
    MeshUvSet set;
    auto it = uvsn ? n->values.find({uvsn.get(), {s}}) : n->values.end();
    set.name = it != n->values.end() ? it->second.str : "map" + std::to_string(s + 1);
    std::map<int, double> us = column(*n, child(uvsp, 0), {s}), vs = column(*n, child(uvsp, 1), {s});
    size_t uvCount = 0;
    if (denseSize(us, uvCount)) {
      set.u.assign(uvCount, 0.f);
      set.v.assign(uvCount, 0.f);
      for (const auto& [i, v] : us) set.u[static_cast<size_t>(i)] = static_cast<float>(v);
      for (const auto& [i, v] : vs)
        if (static_cast<size_t>(i) < uvCount) set.v[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    set.faceVertexUvs.assign(g->connects.size(), -1);
    if (g->counts.size() == faces.size()) {
      size_t corner = 0;
      for (size_t f = 0; f < faces.size(); ++f) {
        size_t corners = static_cast<size_t>(g->counts[f]);
        for (const auto& [index, ids] : faces[f]->uvs)
          if (index == s)
            for (size_t k = 0; k < corners && k < ids.size(); ++k)
              set.faceVertexUvs[corner + k] = ids[k] >= 0 && static_cast<size_t>(ids[k]) < uvCount ? ids[k] : -1;
        corner += corners;
      }
    }
    g->uvSets.push_back(std::move(set));
  }
  // Normals per face-vertex, in face order.
  std::map<int, double> nx = column(*n, child(normals, 0), {}), ny = column(*n, child(normals, 1), {}),
                        nz = column(*n, child(normals, 2), {});
  if (!nx.empty()) {
    g->normals.assign(3 * g->connects.size(), 1e20f);
    for (const auto& [i, v] : nx)
      if (i >= 0 && static_cast<size_t>(i) < g->connects.size()) g->normals[3 * static_cast<size_t>(i)] = static_cast<float>(v);
    for (const auto& [i, v] : ny)
      if (i >= 0 && static_cast<size_t>(i) < g->connects.size()) g->normals[3 * static_cast<size_t>(i) + 1] = static_cast<float>(v);
    for (const auto& [i, v] : nz)
      if (i >= 0 && static_cast<size_t>(i) < g->connects.size()) g->normals[3 * static_cast<size_t>(i) + 2] = static_cast<float>(v);
  }
  return g;
}

bool hasComponents(const NodeData& n) {
  AttrPtr vrts = n.findAttribute("vrts"), face = n.findAttribute("face");
  for (const auto& [key, value] : n.values) {
    const AttributeData* a = key.first;
    if (face && a == face.get()) return true;
    if (vrts && a && a->parent == vrts.get()) return true;
  }
  return false;
}

}  // namespace

bool meshCompute(Host& h, const PlugRef& p, Datum& out) {
  if (!p.node || !p.attr || !p.node->type || p.node->type->name != "mesh") return false;
  if (p.attr->name != "outMesh" && p.attr->name != "worldMesh") return false;
  if (depthOfMeshReads > 32) return false;  // a cycle of meshes
  ++depthOfMeshReads;
  struct Leave {
    ~Leave() { --depthOfMeshReads; }
  } leave;
  PlugRef in;
  if (nodePlug(p.node, "inMesh", in) && incoming(h, in)) {
    Datum d = readDatum(h, in);
    if (d.obj.hasFn(MFn::kMeshData)) {
      out = d;
      return true;
    }
  }
  if (!hasComponents(*p.node)) return false;
  NodeData& n = *p.node;
  if (n.meshCache.isNull() || n.meshCacheEdits != n.edits) {
    n.meshCache = meshDataObject(buildFromComponents(h, p.node));
    n.meshCacheEdits = n.edits;
  }
  out.obj = n.meshCache;
  return true;
}

}  // namespace detail
}  // namespace mayahost
