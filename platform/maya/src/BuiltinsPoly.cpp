// The polygon primitives' creation nodes (polyCube, polySphere, polyPlane,
// polyCylinder, polyTorus), the mesh they compute, and the commands that
// make a primitive: a transform ("pCube1"), its mesh shape ("pCubeShape1")
// in the initial shading group and, with construction history (the
// default), the creation node feeding the shape's "inMesh".
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/PolyPrimitives.h"

namespace mayahost {
namespace detail {

namespace {

// Defines five node types that compute polygon meshes, and five commands that build a scene object
// around one of them. A single table drives both halves: registration turns each entry into a node
// type and a command, and compute finds the entry again by the node's type name. A command writes
// its flag values to the creation node, then connects that node to a new shape; reading "output"
// collects the values in attribute order and builds the mesh. The node types must be registered
// before a command runs, and attribute order must match the indices the build functions use.
AttrPtr num(const std::string& n, const std::string& s, double def, int type = MFnNumericData::kDouble) {
  return makeNumeric(n, s, type, def);
}

// Changes the attribute it is given and returns the same pointer, so it can wrap num() inside an
// initializer list.
AttrPtr atLeast(AttrPtr a, double lo) {
  a->hasMin = true;
  a->minValue = lo;
  return a;
}

// One primitive: its node type, its attributes in the order they are read,
// and how its mesh is built from their values.
struct Primitive {
  const char* type;        // "polyCube"
  const char* objectName;  // "pCube"
  // The order of this list is a contract with build: the value of the n-th attribute arrives as
  // values[n]. Inserting an attribute in the middle shifts the later indices.
  std::vector<AttrPtr> (*attributes)();
  // Receives the primitive's own values only. The axis and "createUVs" are split off in
  // polyCompute, which turns the UV value into the bool passed here.
  std::shared_ptr<MeshGeometry> (*build)(const std::vector<double>& values, bool uvs);
};

AttrPtr axisAttr() {
  static const char* const xyz[] = {"X", "Y", "Z"};
  static const char* const shortXyz[] = {"x", "y", "z"};
  AttrPtr a = makeNumericCompound("axis", "ax", MFnNumericData::k3Double, xyz, MFnNumericData::kDouble, shortXyz);
  // Child 1 is Y, so the default axis is (0, 1, 0).
  a->children[1]->defaultNum = 1;
  return a;
}

// A long rather than a boolean, because the commands store values such as 4 for a cube and 2 for a
// sphere. polyCompute only tests whether it is zero.
AttrPtr uvAttr() { return makeNumeric("createUVs", "cuv", MFnNumericData::kLong, 1); }

std::vector<AttrPtr> cubeAttributes() {
  return {num("width", "w", 1), num("height", "h", 1), num("depth", "d", 1),
          atLeast(num("subdivisionsWidth", "sw", 1, MFnNumericData::kLong), 1),
          atLeast(num("subdivisionsHeight", "sh", 1, MFnNumericData::kLong), 1),
          atLeast(num("subdivisionsDepth", "sd", 1, MFnNumericData::kLong), 1)};
}

// Indices follow cubeAttributes: {2, 1, 1, 3, 1, 1} is a cube 2 wide with 3 subdivisions across
// its width. Values arrive as doubles, so the counts are cast back to int.
std::shared_ptr<MeshGeometry> buildCube(const std::vector<double>& v, bool uvs) {
  PolyCubeParams p;
  p.width = v[0], p.height = v[1], p.depth = v[2];
  p.subdivisionsWidth = static_cast<int>(v[3]), p.subdivisionsHeight = static_cast<int>(v[4]);
  p.subdivisionsDepth = static_cast<int>(v[5]);
  return makePolyCube(p, uvs);
}

// At least 3 subdivisions around the axis and 2 along the height; the node itself carries these
// limits, so they do not depend on the command.
std::vector<AttrPtr> sphereAttributes() {
  return {num("radius", "r", 1), atLeast(num("subdivisionsAxis", "sa", 20, MFnNumericData::kLong), 3),
          atLeast(num("subdivisionsHeight", "sh", 20, MFnNumericData::kLong), 2)};
}

std::shared_ptr<MeshGeometry> buildSphere(const std::vector<double>& v, bool uvs) {
  PolySphereParams p;
  p.radius = v[0], p.subdivisionsAxis = static_cast<int>(v[1]), p.subdivisionsHeight = static_cast<int>(v[2]);
  return makePolySphere(p, uvs);
}

std::vector<AttrPtr> planeAttributes() {
  return {num("width", "w", 1), num("height", "h", 1),
          atLeast(num("subdivisionsWidth", "sw", 10, MFnNumericData::kLong), 1),
          atLeast(num("subdivisionsHeight", "sh", 10, MFnNumericData::kLong), 1)};
}

// Only four values here, so the subdivision counts start at index 2, not at 3 as for the cube.
std::shared_ptr<MeshGeometry> buildPlane(const std::vector<double>& v, bool uvs) {
  PolyPlaneParams p;
  p.width = v[0], p.height = v[1], p.subdivisionsWidth = static_cast<int>(v[2]);
  p.subdivisionsHeight = static_cast<int>(v[3]);
  return makePolyPlane(p, uvs);
}

// The caps count may be 0, unlike the other subdivision counts. The node's default is 0 while the
// polyCylinder command writes 1 when no flag is given, so createNode and the command start from
// different values.
std::vector<AttrPtr> cylinderAttributes() {
  return {num("radius", "r", 1), num("height", "h", 2),
          atLeast(num("subdivisionsAxis", "sa", 20, MFnNumericData::kLong), 3),
          atLeast(num("subdivisionsHeight", "sh", 1, MFnNumericData::kLong), 1),
          atLeast(num("subdivisionsCaps", "sc", 0, MFnNumericData::kLong), 0),
          makeNumeric("roundCap", "rcp", MFnNumericData::kBoolean, 0)};
}

std::shared_ptr<MeshGeometry> buildCylinder(const std::vector<double>& v, bool uvs) {
  PolyCylinderParams p;
  p.radius = v[0], p.height = v[1], p.subdivisionsAxis = static_cast<int>(v[2]);
  p.subdivisionsHeight = static_cast<int>(v[3]), p.subdivisionsCaps = static_cast<int>(v[4]);
  return makePolyCylinder(p, uvs);
}

std::vector<AttrPtr> torusAttributes() {
  return {num("radius", "r", 1), num("sectionRadius", "sr", 0.5), num("twist", "tw", 0),
          atLeast(num("subdivisionsAxis", "sa", 20, MFnNumericData::kLong), 3),
          atLeast(num("subdivisionsHeight", "sh", 20, MFnNumericData::kLong), 3)};
}

// With the node's defaults the values are {1, 0.5, 0, 20, 20}: two radii and the twist come first,
// then the two counts.
std::shared_ptr<MeshGeometry> buildTorus(const std::vector<double>& v, bool uvs) {
  PolyTorusParams p;
  p.radius = v[0], p.sectionRadius = v[1], p.twist = v[2], p.subdivisionsAxis = static_cast<int>(v[3]);
  p.subdivisionsHeight = static_cast<int>(v[4]);
  return makePolyTorus(p, uvs);
}

// A new entry also needs its own branch in flagValues and in registerPolyCommands. Both treat a
// type they do not name as a torus, so without a branch it would get the torus flags.
const Primitive kPrimitives[] = {
    {"polyCube", "pCube", &cubeAttributes, &buildCube},
    {"polySphere", "pSphere", &sphereAttributes, &buildSphere},
    {"polyPlane", "pPlane", &planeAttributes, &buildPlane},
    {"polyCylinder", "pCylinder", &cylinderAttributes, &buildCylinder},
    {"polyTorus", "pTorus", &torusAttributes, &buildTorus},
};

// Null for a missing node, a node without a type or a type outside the table. The pointer returned
// refers to the static table, so callers may keep it.
const Primitive* primitiveOf(const NodePtr& n) {
  if (!n || !n->type) return nullptr;
  for (const Primitive& p : kPrimitives)
    if (n->type->name == p.type) return &p;
  return nullptr;
}

double valueOf(Host& h, const NodePtr& n, const AttributeData* a) {
  PlugRef r;
  r.node = n;
  r.attr = a;
  return readDatum(h, r).num;
}

}  // namespace

// Each type gets its own attributes first, then the axis, then "createUVs". polyCompute relies on
// those last two being at the end when it cuts the values apart.
void registerPolyTypes(Host& h) {
  for (const Primitive& p : kPrimitives) {
    std::vector<AttrPtr> attrs = p.attributes();
    attrs.push_back(axisAttr());
    attrs.push_back(uvAttr());
    AttrPtr output = makeTyped("output", "out", MFnData::kMesh);
    // The mesh is a computed result: nothing may write or connect into it, and it is not stored
    // with the scene.
    output->writable = false;
    output->storable = false;
    // Copied before the output is appended, so the loop below does not declare that the output
    // affects itself.
    std::vector<AttrPtr> inputs = attrs;
    attrs.push_back(output);
    TypePtr type = defineType(h, p.type, MFn::kDependencyNode, "node", attrs);
    // Every input is tied to the output. The axis is entered as its compound, not as its three
    // children.
    for (const AttrPtr& in : inputs) type->affects.emplace(in.get(), output.get());
  }
}

// Returns false, with out untouched, for a plug that is not the "output" of one of these nodes.
// Otherwise out receives the node's cached mesh, rebuilt first if the inputs differ from those it
// was built from.
bool polyCompute(Host& h, const PlugRef& p, Datum& out) {
  if (!p.attr || p.attr->name != "output") return false;
  const Primitive* prim = primitiveOf(p.node);
  if (!prim) return false;
  // The values in the order of the type's attributes: the primitive's own,
  // the axis, then "createUVs". The mesh is built again when they change.
  std::vector<double> key;
  // The attributes of the base "node" type are skipped below, because they are no inputs of the
  // primitive and would shift the indices.
  static const TypePtr base = findType(h, "node");
  std::vector<const AttributeData*> leaves;
  for (const AttrPtr& a : p.node->type->attrs) {
    if (a.get() == p.attr || std::find(base->attrs.begin(), base->attrs.end(), a) != base->attrs.end()) continue;
    // Compounds are flattened into their children, so the axis adds three numbers to the key where
    // a plain attribute adds one.
    if (a->isLeaf()) leaves.push_back(a.get());
    else
      for (const auto& c : a->children) leaves.push_back(c.get());
  }
  for (const AttributeData* a : leaves) key.push_back(valueOf(h, p.node, a));
  NodeData& n = *p.node;
  // The key holds every input value, so comparing it whole detects any change. An equal key reuses
  // the mesh without calling build.
  if (n.meshCache.isNull() || n.meshCacheKey != key) {
    // Own values first, then the axis (three) and "createUVs".
    const size_t own = key.size() - 4;
    // For a cube the key has 10 values: own is 6, values are key[0] to key[5], the axis is key[6]
    // to key[8] and "createUVs" is key[9]. For a sphere own is 3.
    std::vector<double> values(key.begin(), key.begin() + static_cast<long>(own));
    std::shared_ptr<MeshGeometry> g = prim->build(values, key[own + 3] != 0);
    const double axis[3] = {key[own], key[own + 1], key[own + 2]};
    // Build does not know about the axis, so the finished mesh is turned here, before it goes into
    // the cache. A cached mesh is thus already aligned.
    alignToAxis(*g, axis);
    n.meshCache = meshDataObject(std::move(g));
    // Moved last, since the values, the UV switch and the axis above are still read from key.
    n.meshCacheKey = std::move(key);
  }
  out.obj = n.meshCache;
  return true;
}

// ---- The commands -------------------------------------------------------------------------------

namespace {

// "pCube1" -> "pCubeShape1"; "box" -> "boxShape".
std::string shapeNameFor(const std::string& transform) {
  // Steps back over the trailing digits so that the number stays at the end: "arm2b10" becomes
  // "arm2bShape10". A name made of digits alone gives "Shape" followed by the digits.
  size_t digits = transform.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(transform[digits - 1]))) --digits;
  return transform.substr(0, digits) + "Shape" + transform.substr(digits);
}

// One row links a command flag to a node attribute. The row is applied whether or not the flag is
// given, which is why it carries a default of its own.
struct FlagValue {
  const char* flag;       // the command's long flag names that set it, in order of preference
  const char* alternate;  // "" when none
  const char* attribute;  // the node attribute it sets
  double commandDefault;  // what the command sets when the flag is absent
};

// The flags of each command, their attributes and the command's defaults.
const std::vector<FlagValue>& flagValues(const std::string& type) {
  // "subdivisionsX" comes before "subdivisionsWidth": with -sx 3 -sw 5 the cube gets 3. The flag
  // names here must equal the long names registered in registerPolyCommands, since the lookup goes
  // by them.
  static const std::vector<FlagValue> cube = {
      {"width", "", "width", 1},   {"height", "", "height", 1}, {"depth", "", "depth", 1},
      {"subdivisionsX", "subdivisionsWidth", "subdivisionsWidth", 1},
      {"subdivisionsY", "subdivisionsHeight", "subdivisionsHeight", 1},
      {"subdivisionsZ", "subdivisionsDepth", "subdivisionsDepth", 1}, {"createUVs", "", "createUVs", 4}};
  static const std::vector<FlagValue> sphere = {
      {"radius", "", "radius", 1},
      {"subdivisionsX", "subdivisionsAxis", "subdivisionsAxis", 20},
      {"subdivisionsY", "subdivisionsHeight", "subdivisionsHeight", 20}, {"createUVs", "", "createUVs", 2}};
  static const std::vector<FlagValue> plane = {
      {"width", "", "width", 1}, {"height", "", "height", 1},
      {"subdivisionsX", "subdivisionsWidth", "subdivisionsWidth", 10},
      {"subdivisionsY", "subdivisionsHeight", "subdivisionsHeight", 10}, {"createUVs", "", "createUVs", 2}};
  static const std::vector<FlagValue> cylinder = {
      {"radius", "", "radius", 1}, {"height", "", "height", 2},
      {"subdivisionsX", "subdivisionsAxis", "subdivisionsAxis", 20},
      {"subdivisionsY", "subdivisionsHeight", "subdivisionsHeight", 1},
      {"subdivisionsZ", "subdivisionsCaps", "subdivisionsCaps", 1}, {"roundCap", "", "roundCap", 0},
      {"createUVs", "", "createUVs", 3}};
  static const std::vector<FlagValue> torus = {
      {"radius", "", "radius", 1}, {"sectionRadius", "", "sectionRadius", 0.5}, {"twist", "", "twist", 0},
      {"subdivisionsX", "subdivisionsAxis", "subdivisionsAxis", 20},
      {"subdivisionsY", "subdivisionsHeight", "subdivisionsHeight", 20}, {"createUVs", "", "createUVs", 1}};
  if (type == "polyCube") return cube;
  if (type == "polySphere") return sphere;
  if (type == "polyPlane") return plane;
  if (type == "polyCylinder") return cylinder;
  return torus;
}

// An attribute the node does not have is passed over silently, but a value that cannot be written
// ends the command with the node type in the message.
void setNumber(Host& h, const NodePtr& n, const std::string& attribute, double value) {
  PlugRef r;
  if (!nodePlug(n, attribute, r)) return;
  Datum d;
  d.num = value;
  std::string error;
  if (!writeDatum(h, r, d, &error)) fail(n->type->name + ": " + error);
}

mel::Value makePrimitive(Host& h, Args& a, const Primitive& prim) {
  const bool history = a.flagBool("constructionHistory", true);
  // The "#" stands for a number chosen when the node is created, so the default gives "pCube1",
  // "pCube2" and so on.
  const std::string transformName = a.has("name") ? a.str("name") : std::string(prim.objectName) + "#";
  std::string error;
  NodePtr creator = createNode(h, prim.type, std::string(prim.type) + "#", &error);
  if (!creator) fail(error);
  // Writes each listed attribute, even without a flag, so the command's defaults replace the
  // node's.
  for (const FlagValue& f : flagValues(prim.type)) {
    double value = f.commandDefault;
    if (a.has(f.flag)) value = a.number(f.flag);
    else if (*f.alternate && a.has(f.alternate)) value = a.number(f.alternate);
    setNumber(h, creator, f.attribute, value);
  }
  // Without the flag the node keeps its own default axis. The flag takes three numbers, read by
  // position.
  if (a.has("axis")) {
    setNumber(h, creator, "axisX", a.number("axis", 0));
    setNumber(h, creator, "axisY", a.number("axis", 1));
    setNumber(h, creator, "axisZ", a.number("axis", 2));
  }
  NodePtr transform = createNode(h, "transform", transformName, &error);
  if (!transform) fail(error);
  // Named from the transform as created, not from the name asked for: only now is the "#" replaced
  // by a number, so "pCube3" gets "pCubeShape3".
  NodePtr shape = createNode(h, "mesh", shapeNameFor(transform->name), &error, transform);
  if (!shape) fail(error);
  PlugRef output, inMesh;
  nodePlug(creator, "output", output);
  nodePlug(shape, "inMesh", inMesh);
  if (!connectPlugs(h, output, inMesh, true, &error)) fail(error);
  if (!history) {
    // The mesh as the creation node makes it becomes the shape's own.
    Datum made = readDatum(h, output);
    // The mesh has to be read before this point, because deleting the creation node removes its
    // source.
    disconnectPlugs(h, output, inMesh, nullptr);
    deleteNode(h, creator, nullptr);
    // The pointer refers to geometry held by made, which must stay in scope until the copy on the
    // next line is done. The shape gets a copy of its own.
    const MeshGeometry* g = meshGeometryOf(made.obj);
    if (!g || !setShapeGeometry(h, shape, std::make_shared<MeshGeometry>(*g))) fail(prim.type + std::string(": the mesh could not be made"));
  }
  // New meshes join the initial shading group, as in the host.
  mel::Value ignored;
  // The shape is addressed through its transform, which tells it apart from a shape of the same
  // name elsewhere.
  h.execute("sets -e -forceElement initialShadingGroup \"" + transform->name + "|" + shape->name + "\"", false,
            &ignored);
  h.selection.clear();
  h.selection.add(MObject(transform));
  // With history the creation node's name comes second, so a script can go on to edit its
  // attributes.
  if (history) return strings({transform->name, creator->name});
  return strings({transform->name});
}

}  // namespace

void registerPolyCommands(Host& h) {
  const std::vector<FlagSpec> common = {{"n", "name", 1}, {"ch", "constructionHistory", 1}, {"o", "object", 1},
                                        {"ax", "axis", 3},   {"cuv", "createUVs", 1}};
  // Joins a primitive's own flags with the shared ones, its own first.
  auto with = [&](std::vector<FlagSpec> own) {
    own.insert(own.end(), common.begin(), common.end());
    return own;
  };
  for (const Primitive& prim : kPrimitives) {
    std::vector<FlagSpec> specs;
    const std::string type = prim.type;
    if (type == "polyCube")
      specs = with({{"w", "width", 1}, {"h", "height", 1}, {"d", "depth", 1}, {"sx", "subdivisionsX", 1},
                    {"sy", "subdivisionsY", 1}, {"sz", "subdivisionsZ", 1}, {"sw", "subdivisionsWidth", 1},
                    {"sh", "subdivisionsHeight", 1}, {"sd", "subdivisionsDepth", 1}});
    else if (type == "polySphere")
      specs = with({{"r", "radius", 1}, {"sx", "subdivisionsX", 1}, {"sy", "subdivisionsY", 1},
                    {"sa", "subdivisionsAxis", 1}, {"sh", "subdivisionsHeight", 1}});
    else if (type == "polyPlane")
      specs = with({{"w", "width", 1}, {"h", "height", 1}, {"sx", "subdivisionsX", 1}, {"sy", "subdivisionsY", 1},
                    {"sw", "subdivisionsWidth", 1}, {"sh", "subdivisionsHeight", 1}});
    else if (type == "polyCylinder")
      specs = with({{"r", "radius", 1}, {"h", "height", 1}, {"sx", "subdivisionsX", 1}, {"sy", "subdivisionsY", 1},
                    {"sz", "subdivisionsZ", 1}, {"sa", "subdivisionsAxis", 1}, {"sh", "subdivisionsHeight", 1},
                    {"sc", "subdivisionsCaps", 1}, {"rcp", "roundCap", 1}});
    else
      specs = with({{"r", "radius", 1}, {"sr", "sectionRadius", 1}, {"tw", "twist", 1}, {"sx", "subdivisionsX", 1},
                    {"sy", "subdivisionsY", 1}, {"sa", "subdivisionsAxis", 1}, {"sh", "subdivisionsHeight", 1}});
    // Points into the static table, so it stays valid after the loop. The host is captured by
    // reference and must outlive the registered command.
    const Primitive* p = &prim;
    addBuiltin(h, prim.type, specs, [&h, p](Args& a) { return makePrimitive(h, a, *p); });
  }
}

}  // namespace detail
}  // namespace mayahost
