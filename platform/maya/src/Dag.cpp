// The DAG: the built-in DAG node types, paths and matrices.
#include <algorithm>
#include <cmath>

#include "internal/Graph.h"
#include "internal/Notify.h"

namespace mayahost {
namespace detail {

namespace {

// Registers the built-in DAG node types, enumerates and resolves paths through the parent links,
// works out transform matrices and edits parenting. A node refers to its parents weakly and to its
// children strongly, so the two sides of a link have to change together. For a matrix plug,
// dagCompute picks one of the node's paths by instance index, pathMatrix multiplies along it, and
// localMatrix reads the channels of each transform. Path walking is recursive and relies on
// dagAddChild refusing cycles. Type registration runs base types first, because defineType copies
// the base's attributes at that moment.
AttrPtr boolAttr(const std::string& n, const std::string& s, bool def) {
  return makeNumeric(n, s, MFnNumericData::kBoolean, def ? 1 : 0);
}

AttrPtr num(const std::string& n, const std::string& s, double def, int type = MFnNumericData::kDouble) {
  return makeNumeric(n, s, type, def);
}

// The default goes on the children, not the compound, because the matrix code reads the child
// plugs: "scale" with default 1 gives scaleX, scaleY and scaleZ a default of 1 each.
AttrPtr double3(const std::string& n, const std::string& s, double def) {
  static const char* const xyz[] = {"X", "Y", "Z"};
  static const char* const shortXyz[] = {"x", "y", "z"};
  AttrPtr a = makeNumericCompound(n, s, MFnNumericData::k3Double, xyz, MFnNumericData::kDouble, shortXyz);
  for (auto& c : a->children) c->defaultNum = def;
  return a;
}

// Marks a numeric attribute (and its children) as an angle, kept in radians.
AttrPtr angles(AttrPtr a) {
  a->unit = AttrUnit::Angle;
  for (auto& c : a->children) c->unit = AttrUnit::Angle;
  return a;
}

// Not writable and not storable, since these values are worked out on demand by dagCompute. With
// array set, the last index of the plug selects the instance.
AttrPtr outMatrix(const std::string& n, const std::string& s, bool array) {
  AttrPtr a = makeMatrix(n, s);
  a->writable = false;
  a->storable = false;
  a->array = array;
  return a;
}

// Changes the attribute it is given and returns the same pointer; no copy is made.
AttrPtr arrayOf(AttrPtr a) {
  a->array = true;
  return a;
}

// A numeric compound whose children have names of their own.
AttrPtr compound3(const std::string& n, const std::string& s, int type, std::vector<std::string> children) {
  // The number of children comes from the name list, not from the numeric type, so a caller has to
  // pass as many names as the type has components, such as two for k2Float. Each child uses its
  // one name as both long and short name.
  AttrPtr a = makeAttribute(AttrKind::Numeric, n, s);
  a->numericType = type;
  for (const auto& c : children) {
    AttrPtr x = makeNumeric(c, c, numericChildType(type));
    x->parent = a.get();
    x->added = true;
    a->children.push_back(x);
  }
  return a;
}

// Limits a numeric attribute's values to [lo, hi].
AttrPtr ranged(AttrPtr a, double lo, double hi) {
  a->hasMin = a->hasMax = true;
  a->minValue = lo;
  a->maxValue = hi;
  return a;
}

MMatrix rotation(int axis, double radians) {
  MMatrix m;
  double c = std::cos(radians), s = std::sin(radians);
  // The two axes that turn, in cyclic order: axis 0 gives 1 and 2, axis 1 gives 2 and 0. A quarter
  // turn about X therefore takes the row vector (0,1,0) to (0,0,1).
  int a = (axis + 1) % 3, b = (axis + 2) % 3;
  // Row-vector rotation about the axis (right-handed).
  m.matrix[a][a] = c;
  m.matrix[a][b] = s;
  m.matrix[b][a] = -s;
  m.matrix[b][b] = c;
  return m;
}

// Reads one channel through the plug machinery. An attribute the node lacks reads as 0, so a
// misspelt name fails silently.
double number(Host& h, const NodePtr& n, const char* attr) {
  AttrPtr a = n->findAttribute(attr);
  if (!a) return 0;
  PlugRef r;
  r.node = n;
  r.attr = a.get();
  // A plug address needs one index per array level above and including the attribute; element 0 is
  // used at each.
  r.indices.assign(static_cast<size_t>(a->arrayDepth()), 0);
  return readDatum(h, r).num;
}

}  // namespace

// Cameras and image planes (NodeTypesCameras.cpp).
void registerCameraTypes(Host& h);

// Order matters here: dagNode has to exist before transform and shape, and shape before mesh and
// locator. A type whose base is not registered yet would get none of the base's attributes.
void registerDagTypes(Host& h) {
  // objectGroups below instObjGroups carry the component lists of set members.
  AttrPtr gcl = makeTyped("objectGrpCompList", "gcl", MFnData::kComponentList);
  AttrPtr gid = num("objectGroupId", "gid", 0, MFnNumericData::kLong);
  // The wireframe colour index of the group, fed by its set's "memberWireframeColor".
  AttrPtr gco = num("objectGrpColor", "gco", -1, MFnNumericData::kShort);
  AttrPtr og = makeCompound("objectGroups", "og", {gcl, gid, gco});
  og->array = true;
  // Two nested arrays: a plug on objectGroupId needs an index for instObjGroups and another for
  // objectGroups, so its arrayDepth is 2.
  AttrPtr iog = makeCompound("instObjGroups", "iog", {og});
  iog->array = true;
  iog->disconnectBehavior = 0;
  // What a display layer's "drawInfo" feeds: the layer's settings override
  // the node's own while "overrideEnabled" is on.
  AttrPtr drawOverride = makeCompound(
      "drawOverride", "do",
      {makeEnum("overrideDisplayType", "ovdt", {{"Normal", 0}, {"Template", 1}, {"Reference", 2}}),
       makeEnum("overrideLevelOfDetail", "ovlod", {{"Full", 0}, {"Bounding Box", 1}}),
       boolAttr("overrideShading", "ovs", true), boolAttr("overrideTexturing", "ovt", true),
       boolAttr("overridePlayback", "ovp", true), boolAttr("overrideEnabled", "ove", false),
       boolAttr("overrideVisibility", "ovv", true), boolAttr("hideOnPlayback", "hop", false),
       boolAttr("overrideRGBColors", "ovrgbf", false), num("overrideColor", "ovc", 0, MFnNumericData::kByte),
       [] {
         static const char* const rgb[] = {"R", "G", "B"};
         return makeNumericCompound("overrideColorRGB", "ovrgb", MFnNumericData::k3Float, rgb, MFnNumericData::kFloat);
       }()});
  TypePtr dag = defineType(h, "dagNode", MFn::kDagNode, "node",
                           {boolAttr("visibility", "v", true), boolAttr("intermediateObject", "io", false),
                            boolAttr("template", "tmp", false), outMatrix("matrix", "m", false),
                            outMatrix("inverseMatrix", "im", false), outMatrix("worldMatrix", "wm", true),
                            outMatrix("worldInverseMatrix", "wim", true), outMatrix("parentMatrix", "pm", true),
                            outMatrix("parentInverseMatrix", "pim", true), iog, drawOverride},
                           true);
  // createNodeOfType refuses abstract types, so dagNode serves just as a base. The returned
  // pointer is the registered object itself, which is why setting the flag afterwards works.
  dag->abstractType = true;
  // The default scale of 1 with zero rotation and translation makes a new transform's local matrix
  // the identity. The rotateOrder values are the case numbers in localMatrix and rotationMatrix,
  // so the three have to change together.
  defineType(h, "transform", MFn::kTransform, "dagNode",
             {double3("translate", "t", 0), angles(double3("rotate", "r", 0)), double3("scale", "s", 1),
              makeEnum("rotateOrder", "ro", {{"xyz", 0}, {"yzx", 1}, {"zxy", 2}, {"xzy", 3}, {"yxz", 4}, {"zyx", 5}}),
              boolAttr("inheritsTransform", "it", true)},
             true);
  // The last flag marks the type as a shape: createNode puts a transform above such a node when no
  // parent is given, and refuses a shape as a parent.
  TypePtr shape = defineType(h, "shape", MFn::kShape, "dagNode", {}, true, true);
  shape->abstractType = true;
  registerCameraTypes(h);
  AttrPtr outMesh = makeTyped("outMesh", "o", MFnData::kMesh);
  AttrPtr inMesh = makeTyped("inMesh", "i", MFnData::kMesh);
  AttrPtr worldMesh = makeTyped("worldMesh", "w", MFnData::kMesh);
  worldMesh->array = true;
  worldMesh->writable = false;
  worldMesh->storable = false;
  // The shape's own components, as scene files write them.
  AttrPtr uvSet = makeCompound("uvSet", "uvst",
                               {makeTyped("uvSetName", "uvsn", MFnData::kString),
                                arrayOf(compound3("uvSetPoints", "uvsp", MFnNumericData::k2Float, {"uvpu", "uvpv"})),
                                makeTyped("uvSetTweakLocation", "uvtw", MFnData::kVectorArray)});
  uvSet->array = true;
  AttrPtr face = makeAttribute(AttrKind::Generic, "face", "fc");
  face->array = true;
  defineType(h, "mesh", MFn::kMesh, "shape",
             {inMesh, outMesh, boolAttr("castsShadows", "csh", true), boolAttr("receiveShadows", "rcsh", true),
              boolAttr("primaryVisibility", "vis", true), boolAttr("motionBlur", "mb", true),
              boolAttr("visibleInReflections", "vir", true), boolAttr("visibleInRefractions", "vrf", true),
              boolAttr("doubleSided", "ds", true), worldMesh,
              arrayOf(compound3("vrts", "vt", MFnNumericData::k3Float, {"vrtx", "vrty", "vrtz"})),
              arrayOf(compound3("edge", "ed", MFnNumericData::k3Long, {"edg1", "edg2", "edgh"})), face,
              arrayOf(compound3("pnts", "pt", MFnNumericData::k3Float, {"pntx", "pnty", "pntz"})), uvSet,
              makeTyped("currentUVSet", "cuvs", MFnData::kString),
              arrayOf(compound3("normals", "n", MFnNumericData::k3Float, {"nx", "ny", "nz"})),
              // Smooth mesh preview, and the smoothing renderers ask for.
              makeEnum("displaySmoothMesh", "dsm", {{"Off", 0}, {"Cage + Smooth", 1}, {"Smooth", 2}}),
              ranged(num("smoothLevel", "lev", 2, MFnNumericData::kLong), 0, 7),
              boolAttr("useSmoothPreviewForRender", "uspr", true),
              ranged(num("renderSmoothLevel", "rsl", 2, MFnNumericData::kLong), 0, 7),
              boolAttr("keepBorder", "kb", true), boolAttr("keepHardEdge", "khe", false),
              boolAttr("propagateEdgeHardness", "peh", false), boolAttr("smoothUVs", "suv", true),
              ranged(num("continuity", "c", 1, MFnNumericData::kFloat), 0, 1)},
             true, true);
  defineType(h, "locator", MFn::kLocator, "shape", {double3("localPosition", "lp", 0), double3("localScale", "los", 1)},
             true, true);
}

// ---- Paths ---------------------------------------------------------------------

std::vector<std::vector<MObject>> allDagPaths(const NodePtr& node) {
  // One path per instance, root first. Each parent's paths are extended by this node, so a node
  // under two parents with one path each has two. The order follows the parents list, and
  // dagCompute uses the position in this result as the instance number.
  std::vector<std::vector<MObject>> out;
  if (!node) return out;
  std::vector<NodePtr> parents;
  for (const auto& w : node->parents)
    if (auto p = w.lock()) parents.push_back(p);
  // Expired parent links count as none, so a node left without live parents is a root whose path
  // is itself. A node that is not null thus has at least one path.
  if (parents.empty()) {
    out.push_back({MObject(node)});
    return out;
  }
  for (const auto& p : parents)
    for (auto path : allDagPaths(p)) {
      path.push_back(MObject(node));
      out.push_back(std::move(path));
    }
  return out;
}

// Takes the first live parent at each level, which gives the same path as the first entry of
// allDagPaths without building the others.
std::vector<MObject> dagPathTo(const NodePtr& node) {
  std::vector<MObject> path;
  for (NodePtr n = node; n;) {
    path.insert(path.begin(), MObject(n));
    NodePtr next;
    for (const auto& w : n->parents)
      if ((next = w.lock())) break;
    n = next;
  }
  return path;
}

// Resolves a full or partial path name. The output path is written on success alone, and error may
// be null.
bool findDagPath(const Host& h, const std::string& nameIn, std::vector<MObject>& path, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  std::string name = stripRootNamespace(nameIn);
  std::vector<std::string> parts;
  std::string cur;
  // Empty pieces are dropped, so "|a||b" splits like "|a|b", and a lone "|" leaves no parts and
  // fails below.
  for (char c : name) {
    if (c == '|') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  if (parts.empty()) return fail("No object matches name: " + nameIn);
  // The paths whose trailing names match; an absolute name matches whole paths.
  std::vector<MObject> found;
  // Looking up the last name first keeps the work to nodes that could be the leaf; the names above
  // it are compared afterwards.
  auto range = h.byName.equal_range(parts.back());
  for (auto it = range.first; it != range.second; ++it) {
    const NodePtr& leaf = it->second;
    if (!leaf->type->isDag) continue;
    for (const auto& p : allDagPaths(leaf)) {
      if (p.size() < parts.size()) continue;
      if (name[0] == '|' && p.size() != parts.size()) continue;
      bool ok = true;
      // Aligned at the leaf end: for "b|c" against the path a, b, c the comparison starts at index
      // 3 - 2 + 0 = 1.
      for (size_t i = 0; i < parts.size() && ok; ++i)
        ok = nodeOf(p[p.size() - parts.size() + i])->name == parts[i];
      if (!ok) continue;
      // Ambiguity is judged by node, not by path. When several instances of one node match, the
      // first path is kept; a second node with a matching path is an error.
      if (found.empty()) {
        found = p;
      } else if (!(found.back() == p.back())) {
        return fail("More than one object matches name: " + nameIn);
      }
    }
  }
  if (found.empty()) return fail("No object matches name: " + nameIn);
  path = found;
  return true;
}

// ---- Matrices ---------------------------------------------------------------------

MMatrix localMatrix(Host& h, const NodePtr& n) {
  // A shape or other node that is not a transform adds nothing to a path, hence the identity.
  if (!n || !nodeIsA(n, "transform")) return MMatrix();
  MMatrix s;
  s.matrix[0][0] = number(h, n, "scaleX");
  s.matrix[1][1] = number(h, n, "scaleY");
  s.matrix[2][2] = number(h, n, "scaleZ");
  MMatrix rx = rotation(0, number(h, n, "rotateX"));
  MMatrix ry = rotation(1, number(h, n, "rotateY"));
  MMatrix rz = rotation(2, number(h, n, "rotateZ"));
  // With row vectors the leftmost factor acts first, so the default order turns about X, then Y,
  // then Z. Values outside 1 to 5 also take that order.
  MMatrix r;
  switch (static_cast<int>(number(h, n, "rotateOrder"))) {
    case 1: r = ry * rz * rx; break;  // yzx
    case 2: r = rz * rx * ry; break;  // zxy
    case 3: r = rx * rz * ry; break;  // xzy
    case 4: r = ry * rx * rz; break;  // yxz
    case 5: r = rz * ry * rx; break;  // zyx
    default: r = rx * ry * rz; break;  // xyz
  }
  MMatrix t;
  t.matrix[3][0] = number(h, n, "translateX");
  t.matrix[3][1] = number(h, n, "translateY");
  t.matrix[3][2] = number(h, n, "translateZ");
  // Scale acts first and translation last: with scaleX 2, translateX 5 and no rotation, a point at
  // x = 1 lands at 2 + 5 = 7.
  return s * r * t;
}

// Multiplies the local matrices of the first count nodes from the root down. Passing one less than
// the path's length leaves out the leaf.
MMatrix pathMatrix(Host& h, const std::vector<MObject>& path, size_t count) {
  MMatrix m;
  for (size_t i = 0; i < count && i < path.size(); ++i) {
    NodePtr n = nodeOf(path[i]);
    // A transform that does not inherit drops what is above it.
    if (n && nodeIsA(n, "transform") && number(h, n, "inheritsTransform") == 0) m = MMatrix();
    // The child goes on the left because it acts on the point before its parent. Where inheritance
    // is off, m has just been reset but the node's own matrix still counts: translateX 5 above
    // translateX 2 gives 7, or 2 without inheritance.
    m = localMatrix(h, n) * m;
  }
  return m;
}

// The matrices a DAG node outputs, per instance for the world ones.
bool dagCompute(Host& h, const PlugRef& p, Datum& out) {
  // Returning false means the plug is not one of the six matrices handled here, and out is left
  // untouched.
  if (!p.node || !p.node->type->isDag || !p.attr || p.attr->kind != AttrKind::Matrix) return false;
  const std::string& name = p.attr->name;
  bool world = name == "worldMatrix" || name == "worldInverseMatrix";
  bool parent = name == "parentMatrix" || name == "parentInverseMatrix";
  bool local = name == "matrix" || name == "inverseMatrix";
  if (!world && !parent && !local) return false;
  MMatrix m;
  if (local) {
    m = localMatrix(h, p.node);
  } else {
    auto paths = allDagPaths(p.node);
    // A missing or negative index means instance 0, and so does one past the last path. Since at
    // least one path exists, paths[0] is valid.
    size_t instance = p.indices.empty() || p.indices.back() < 0 ? 0 : static_cast<size_t>(p.indices.back());
    if (instance >= paths.size()) instance = 0;
    const auto& path = paths[instance];
    // The parent matrix stops before the leaf. For a node at the world level that leaves a count
    // of 0, and so the identity.
    m = pathMatrix(h, path, world ? path.size() : path.size() - 1);
  }
  // The missing first letter lets one test catch both "inverseMatrix" and "worldInverseMatrix".
  if (name.find("nverse") != std::string::npos) m = m.inverse();
  out.nums.resize(16);
  // Stored row by row, which puts the translation at elements 12 to 14.
  for (int i = 0; i < 16; ++i) out.nums[static_cast<size_t>(i)] = m.matrix[i / 4][i % 4];
  return true;
}

}  // namespace detail
}  // namespace mayahost

namespace mayahost {
namespace detail {

// True when a lies above n through any of its instances. A node is not its own ancestor, which is
// why dagAddChild compares the two separately.
bool dagIsAncestor(const NodePtr& a, const NodePtr& n) {
  for (const auto& w : n->parents)
    if (auto p = w.lock())
      if (p == a || dagIsAncestor(a, p)) return true;
  return false;
}

// Refuses a link that would close a loop, as the recursive path functions would then not end. An
// existing link counts as success and is not added twice.
bool dagAddChild(const NodePtr& parent, const NodePtr& child) {
  if (!parent || !child || parent == child || dagIsAncestor(child, parent)) return false;
  for (const auto& w : child->parents)
    if (w.lock() == parent) return true;
  child->parents.push_back(parent);
  parent->children.push_back(child);
  notifyDagChanged(host(), child);
  return true;
}

// Pass a child held elsewhere, not a reference into parent->children: the erase shifts those
// elements while child is still being used. Expired parent links are swept out as well.
void dagRemoveChild(const NodePtr& parent, const NodePtr& child, bool notify) {
  // Before the move, while the old paths still hold.
  if (notify) notifyDagChanged(host(), child);
  parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), child), parent->children.end());
  child->parents.erase(std::remove_if(child->parents.begin(), child->parents.end(),
                                      [&](const std::weak_ptr<NodeData>& w) { return w.lock() == parent || w.expired(); }),
                       child->parents.end());
}

// Angles are in radians and order uses the rotateOrder values. The products have to stay the same
// as those in localMatrix.
MMatrix rotationMatrix(const double r[3], int order) {
  MMatrix rx = rotation(0, r[0]), ry = rotation(1, r[1]), rz = rotation(2, r[2]);
  switch (order) {
    case 1: return ry * rz * rx;
    case 2: return rz * rx * ry;
    case 3: return rx * rz * ry;
    case 4: return ry * rx * rz;
    case 5: return rz * ry * rx;
    default: return rx * ry * rz;
  }
}

}  // namespace detail
}  // namespace mayahost
