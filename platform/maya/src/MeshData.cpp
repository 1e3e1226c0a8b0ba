// Polygon mesh data: polyFaces and mesh values, and a shape's output mesh.
#include "internal/MeshData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <set>

#include "internal/Graph.h"
#include "internal/MeshComponents.h"

namespace mayahost {
namespace detail {

// ---- Words -------------------------------------------------------------------------

std::string DataWord::literal() const {
  // Number words return as they are. String words gain quotes and escapes, so a"b becomes "a\"b"
  // and an embedded line break becomes the two characters \n.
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

// Integers print without a decimal point. Other values use 17 significant digits, enough for a
// double to read back as the same value.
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

// A string word keeps its text and may also carry a number, so the numeric readers below accept
// quoted values. "on" gives 1, "off" gives 0 and "2.5" gives 2.5, while "2.5cm" stays a plain
// string.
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
    // strtod must have consumed at least one character and stopped at the terminator. Otherwise a
    // numeric prefix such as the 3 in "3x" would count as a number.
    if (end && !*end && end != s.c_str()) {
      w.isNumber = true;
      w.num = d;
    }
  }
  return w;
}

}  // namespace

// Flattens the values from index `from` on into one list of words. Arrays, vectors and matrices
// lose their grouping, so a vector becomes three words and a matrix is written out row by row. A
// void value adds nothing, and types without a case go in as strings.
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
  // The floor test rejects fractions, and NaN as well, since NaN differs from itself.
  if (i >= to || !w[i].isNumber || w[i].num < 0 || w[i].num != std::floor(w[i].num)) {
    if (error) *error = "a count is missing";
    return false;
  }
  double c = w[i].num;
  ++i;
  // `per` is the number of words each item takes. With 7 words left and per = 3, a count of 2
  // passes (6 words) and 3 fails (9 words). The product is formed in double, before the cast to
  // size_t, so a huge count can't wrap round and slip through. Callers rely on this check to index
  // w without testing bounds again.
  if (c * static_cast<double>(per) > static_cast<double>(to - i)) {
    if (error) *error = "a count is larger than the values that follow it";
    return false;
  }
  n = static_cast<size_t>(c);
  return true;
}

// Does no bounds check on i. The caller must first have passed n through countAt with per = 1,
// which guarantees n words before `to`.
bool intsAt(const std::vector<DataWord>& w, size_t& i, size_t n, std::vector<int>& out, std::string* error) {
  out.clear();
  out.reserve(n);
  for (size_t k = 0; k < n; ++k, ++i) {
    // The symmetric limit also shuts out -2147483648, so the cast to int stays in range. A
    // fraction is truncated by the cast.
    if (!w[i].isNumber || std::fabs(w[i].num) > 2147483647.0) {
      if (error) *error = "an index is not a number";
      return false;
    }
    out.push_back(static_cast<int>(w[i].num));
  }
  return true;
}

}  // namespace

// Reads the words in [i, to) as sections, each a name followed by its own values. "f" starts a new
// face and the other sections attach to the last one, so order matters. For example, f 4 0 1 2 -4
// adds a face with four signed edge numbers, and a following mu 0 4 0 1 2 3 gives it UV ids in set
// 0. Faces are appended to `out`, and those read before an error stay there.
bool parsePolyFaces(const std::vector<DataWord>& w, size_t i, size_t to, std::vector<PolyFace>& out,
                    std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = "polyFaces: " + msg;
    return false;
  };
  std::string why;
  while (i < to) {
    const std::string& key = w[i].text;
    // Only a bare number is refused here. A string whose text happens to look numeric goes on and
    // ends as an unknown section.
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
      // The ids of "mc" are read but not stored; reading them moves i to the next section name.
      // "mf" below is treated the same way.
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
  // Turns each face's signed edge numbers into vertex numbers, one per corner, taking the vertex
  // where the edge starts in the face's direction. Points are flat x, y, z triples, hence the
  // division by 3.
  const size_t vertices = g.points.size() / 3;
  g.connects.clear();
  // One vertex per face-vertex: the count when the faces add up (checked
  // at the end).
  g.connects.resize(g.faceEdges.size());
  size_t at = 0;
  for (size_t f = 0; f < g.counts.size(); ++f) {
    const size_t n = static_cast<size_t>(g.counts[f]);
    for (size_t k = 0; k < n; ++k, ++at) {
      const int s = at < g.faceEdges.size() ? g.faceEdges[at] : 0;
      // A negative number means the edge is walked backwards: -1 is edge 0 and -3 is edge 2. Edge
      // 2 = {5, 8} therefore gives vertex 5 when written as 2 and vertex 8 when written as -3.
      // Widening to long long before negating keeps the lowest int from overflowing.
      const long long e = s >= 0 ? s : -static_cast<long long>(s) - 1;
      // Running past the end of faceEdges or naming a missing edge yields -1, which the next test
      // turns into an error. That stops an oversized count at its first bad corner, before
      // connects is written out of range.
      const int v = at < g.faceEdges.size() && e < static_cast<long long>(g.edges.size())
                        ? (s >= 0 ? g.edges[static_cast<size_t>(e)][0] : g.edges[static_cast<size_t>(e)][1])
                        : -1;
      if (v < 0 || static_cast<size_t>(v) >= vertices) {
        if (error) *error = "face " + std::to_string(f) + " names an edge or vertex that the mesh does not have";
        // Cuts the list back to the corners already resolved, dropping the zeros that the resize
        // above filled in.
        g.connects.resize(at);
        return false;
      }
      g.connects[at] = v;
    }
  }
  // The loop catches counts that ask for too many edges; this catches the opposite case, where
  // edges are left over after the last face.
  if (at != g.faceEdges.size()) {
    if (error) *error = "the faces' edge counts do not add up";
    g.connects.resize(at);
    return false;
  }
  return true;
}

// Sets the kind and the payload together. meshGeometryOf relies on that pairing for its casts, so
// an object marked kMeshData must hold a MeshGeometry.
MObject meshDataObject(std::shared_ptr<MeshGeometry> g) {
  auto d = std::make_shared<DataObject>();
  d->kind = MFn::kMeshData;
  d->payload = std::move(g);
  return MObject(d);
}

// Gives a borrowed pointer, or null when the object is not mesh data or has no payload. The
// payload keeps ownership, so the pointer must not outlive it.
const MeshGeometry* meshGeometryOf(const MObject& data) {
  if (!data.hasFn(MFn::kMeshData)) return nullptr;
  auto* d = static_cast<DataObject*>(data.data().get());
  return d && d->payload ? static_cast<const MeshGeometry*>(d->payload.get()) : nullptr;
}

// Reads a whole mesh value: vertices, normals, UVs and edges first, then the faces, which refer to
// edges by signed number. Everything is appended to g, so g should arrive empty. Corners are
// resolved only after the last section, once all the edges are known.
bool parseMeshValue(const std::vector<DataWord>& w, MeshGeometry& g, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = "mesh: " + msg;
    return false;
  };
  std::string why;
  size_t i = 0, to = w.size();
  // Takes n words without a bounds check, after countAt has vouched for them. It sets no message,
  // which is why callers substitute their own text when `why` is empty.
  auto numbers = [&](size_t n, std::vector<double>& out) {
    for (size_t k = 0; k < n; ++k, ++i) {
      if (!w[i].isNumber) return false;
      out.push_back(w[i].num);
    }
    return true;
  };
  std::vector<double> uvs;
  std::vector<std::vector<int>> faceUvs;  // per face, from "lt"
  // Set by the first "face" and not cleared again. From then on v, vn, vt and e are rejected as
  // unknown sections, and before it l, h and lt are.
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
      // Normals are checked and stepped over, but not kept in g.
      std::vector<double> normals;
      if (!countAt(w, i, to, 3, n, &why) || !numbers(3 * n, normals)) return fail(why.empty() ? "bad normals" : why);
    } else if (!inFaces && key == "vt") {
      if (!countAt(w, i, to, 2, n, &why) || !numbers(2 * n, uvs)) return fail(why.empty() ? "bad uvs" : why);
    } else if (!inFaces && key == "e") {
      if (!countAt(w, i, to, 2, n, &why)) return fail(why);
      for (size_t k = 0; k < n; ++k) {
        // countAt allowed for two words per edge, but an optional "hard" or "smooth" word makes
        // some edges take three. The room left therefore has to be tested again for each edge.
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
        // It is "l" that adds a face, not the "face" word. The count and the edge numbers must
        // grow together, as resolveFaces walks them in step.
        g.counts.push_back(static_cast<int>(ids.size()));
        g.faceEdges.insert(g.faceEdges.end(), ids.begin(), ids.end());
      } else if (g.counts.empty()) {
        return fail("'" + key + "' comes before any face");
      } else if (key == "lt") {
        // Growing to the current face count lines the list up with the last "l". If only the third
        // face has "lt", the first two get empty lists.
        faceUvs.resize(g.counts.size());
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
    // One UV id per face corner, in the order of connects. Corners stay at -1 when the face has no
    // "lt", its list is too short, or the id is out of range.
    set.faceVertexUvs.assign(g.connects.size(), -1);
    size_t corner = 0;
    for (size_t f = 0; f < g.counts.size(); ++f) {
      size_t corners = static_cast<size_t>(g.counts[f]);
      if (f < faceUvs.size())
        for (size_t k = 0; k < corners && k < faceUvs[f].size(); ++k) {
          int id = faceUvs[f][k];
          set.faceVertexUvs[corner + k] = id >= 0 && static_cast<size_t>(id) < set.u.size() ? id : -1;
        }
      // Moves on by the full corner count even if the face had fewer UV ids, so that the next face
      // starts at its own first corner.
      corner += corners;
    }
    g.uvSets.push_back(std::move(set));
  }
  return true;
}

namespace {

// Counts meshCompute calls that are nested inside one another, as happens when reading inMesh
// leads on to another mesh.
int depthOfMeshReads = 0;

}  // namespace

// Works out a mesh node's output. Mesh data arriving through a connected inMesh wins; failing
// that, the geometry is built from the node's own components. False means that neither applied and
// `out` was left untouched.
bool meshCompute(Host& h, const PlugRef& p, Datum& out) {
  if (!p.node || !p.attr || !p.node->type || p.node->type->name != "mesh") return false;
  if (p.attr->name != "outMesh" && p.attr->name != "worldMesh") return false;
  if (depthOfMeshReads > 32) return false;  // a cycle of meshes
  ++depthOfMeshReads;
  // Lowers the counter on every way out, early returns included. It is declared after the
  // increment, so the depth test's own return does not unbalance the count.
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
  if (!hasMeshComponents(*p.node)) return false;
  NodeData& n = *p.node;
  // The cached mesh is rebuilt only when the node's edit counter has moved since it was made. Code
  // that changes components without changing `edits` would keep getting the old mesh.
  if (n.meshCache.isNull() || n.meshCacheEdits != n.edits) {
    n.meshCache = meshDataObject(geometryFromComponents(h, p.node));
    n.meshCacheEdits = n.edits;
  }
  out.obj = n.meshCache;
  return true;
}

// ---- Mesh shapes ------------------------------------------------------------------------

NodePtr createMeshShape(Host& h, std::shared_ptr<MeshGeometry> g, const NodePtr& parent, const std::string& name,
                        std::string* error, const std::string& transformName) {
  // With no parent given, a transform is created first to hold the shape; transformName is used
  // only in that case. The geometry is then stored as the value of outMesh.
  NodePtr under = parent;
  if (!under) {
    under = createNodeOfType(h, findType(h, "transform"), transformName, error);
    if (!under) return nullptr;
  }
  NodePtr shape = createNodeOfType(h, findType(h, "mesh"), name, error, under);
  if (!shape) return nullptr;
  PlugRef out;
  nodePlug(shape, "outMesh", out);
  Datum d;
  d.obj = meshDataObject(std::move(g));
  writeDatum(h, out, d, nullptr);
  return shape;
}

bool setShapeGeometry(Host& h, const NodePtr& shape, std::shared_ptr<MeshGeometry> g) {
  PlugRef in, out;
  if (!nodePlug(shape, "inMesh", in) || !nodePlug(shape, "outMesh", out)) return false;
  // With a connection on inMesh, meshCompute prefers the incoming mesh, so a mesh stored here
  // would not be the one seen.
  if (incoming(h, in)) return false;
  // The components read from a file give way to the mesh itself.
  shape->components.reset();
  // Component values must go too, because meshCompute builds its result from components whenever
  // hasMeshComponents finds them. Comparing root attributes also catches values stored on children
  // nested below these names.
  static const char* const components[] = {"vrts", "pnts", "edge", "face", "uvSet", "normals"};
  std::vector<const AttributeData*> roots;
  for (const char* c : components)
    if (AttrPtr a = shape->findAttribute(c)) roots.push_back(a.get());
  // erase returns the next entry, so the iterator is advanced only when nothing was removed.
  for (auto v = shape->values.begin(); v != shape->values.end();) {
    const AttributeData* a = v->first.first;
    if (a && std::find(roots.begin(), roots.end(), a->root()) != roots.end()) v = shape->values.erase(v);
    else ++v;
  }
  Datum d;
  d.obj = meshDataObject(std::move(g));
  return writeDatum(h, out, d, nullptr);
}

}  // namespace detail
}  // namespace mayahost
