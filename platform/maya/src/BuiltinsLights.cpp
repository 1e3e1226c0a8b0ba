// Built-in commands that make and aim lights and cameras: pointLight,
// spotLight, directionalLight, ambientLight, camera, imagePlane and
// lookThru; and the light that shadingNode -asLight makes.
//
// Each light or camera command makes a transform and its shape (the
// transform takes -name, the shape that name and "Shape"); -edit and -query
// take the light or camera, by its transform or its shape. Angles (-rotation,
// cone and penumbra) are in the scene's angle unit, distances as given.
#include <cmath>
#include <string>
#include <vector>

#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MVector.h>

#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/Ui.h"
#include "internal/Units.h"

namespace mayahost {
namespace detail {

namespace {

// Creates, edits and queries lights, cameras and image planes, with one function per kind for all
// three modes. shapeOf finds an existing shape and makeShape builds a transform with a shape below
// it; new and edited objects then take their flags through the same code. Settings belong to the
// shape, while position and rotation belong to the transform above it. Angles are converted by
// angleFromUi on the way in and angleToUi on the way out, so a new angle flag needs both. lookThru
// differs in that it works on the panels of the user interface.
NodePtr nodeArg(Host& h, const std::string& name) {
  NodePtr n = findNode(h, name);
  if (!n) fail("No object matches name: " + name);
  return n;
}

// Fails on a missing attribute instead of returning an empty plug, so the callers use the result
// without a test.
PlugRef plugAt(const NodePtr& n, const std::string& attr) {
  PlugRef r;
  if (!nodePlug(n, attr, r)) fail("No attribute '" + attr + "' on " + n->name + ".");
  return r;
}

void setNumber(Host& h, const NodePtr& n, const std::string& attr, double v) {
  PlugRef r = plugAt(n, attr);
  std::string why;
  // A value outside what the attribute allows is refused with the reason from numberFits. It is
  // not clamped, and nothing is written.
  if (!numberFits(r.attr, v, &why)) fail(why);
  Datum d;
  d.num = v;
  std::string error;
  if (!writeDatum(h, r, d, &error)) fail(error);
}

double number(Host& h, const NodePtr& n, const std::string& attr) { return readDatum(h, plugAt(n, attr)).num; }

// The text counterpart of setNumber; there is no range to check.
void setText(Host& h, const NodePtr& n, const std::string& attr, const std::string& v) {
  Datum d;
  d.str = v;
  std::string error;
  if (!writeDatum(h, plugAt(n, attr), d, &error)) fail(error);
}

// A flag's three numbers.
MVector triple(const Args& a, const char* flag) {
  // Relies on the flag being registered with three values, as -rgb, -position and -rotation are.
  return MVector(a.number(flag, 0), a.number(flag, 1), a.number(flag, 2));
}

// The flags that a query may name its object after ("spotLight -q -ca
// spot": the object is what the flag would have taken).
const char* const kQueryFlags[] = {"intensity",   "rgb",          "decayRate",     "coneAngle",
                                   "penumbra",    "dropOff",      "ambientShade",  "position",
                                   "rotation",    "focalLength",  "horizontalFilmAperture",
                                   "verticalFilmAperture",        "orthographicWidth", "overscan",
                                   "fStop",       "focusDistance", "centerOfInterest", "cameraScale",
                                   "preScale",    "nearClipPlane", "farClipPlane", "orthographic",
                                   "depthOfField", "filmFit",     "camera",        "fileName"};

// The shape a command edits or queries: the named node, or the first
// child of that kind of the named transform.
NodePtr shapeOf(Host& h, const Args& a, MFn::Type kind, const char* what) {
  auto names = a.positionalStrings();
  // Used only when a query has no positional name. If several flags carry a value, the one listed
  // first in kQueryFlags names the object, because only names[0] is used below.
  if (names.empty() && a.has("query"))
    for (const char* flag : kQueryFlags)
      if (!a.values(flag).empty()) names.push_back(a.values(flag).back().asString());
  // Picks the article by the first letter: "image plane" has a vowel at position 0 and gets "An",
  // while the first vowel in "light" is at 1 and gives "A".
  const std::string article = std::string(what).find_first_of("aeiou") == 0 ? "An " : "A ";
  if (names.empty()) fail(a.command() + ": " + article + what + " is needed.");
  NodePtr n = nodeArg(h, names[0]);
  // The named node is tried before its children, so a shape's own name works as well as its
  // transform's. Only direct children are looked at.
  if (n->hasFn(kind)) return n;
  for (const auto& c : n->children)
    if (c->hasFn(kind)) return c;
  fail(a.command() + ": " + names[0] + " is not " + (article == "An " ? "an " : "a ") + what + ".");
}

// The first parent still alive. An instanced shape has several, and only this one is then read or
// moved. Null when there is none, which callers must allow for.
NodePtr transformOf(const NodePtr& shape) {
  for (const auto& w : shape->parents)
    if (auto p = w.lock()) return p;
  return nullptr;
}

// A transform named as asked (or "<type>1" and so on) with a shape of the
// type below it, named after it.
NodePtr makeShape(Host& h, const std::string& type, const std::string& name) {
  std::string error;
  const bool named = !name.empty();
  // A trailing "#" stands for a number to be filled in.
  NodePtr transform = createNodeOfType(h, findType(h, "transform"), named ? name : type + "#", &error);
  if (!transform) fail(error);
  // The shape is named after the name the transform really got: if "key" was taken and became
  // "key1", the shape asks for "key1Shape".
  NodePtr shape = createNodeOfType(h, findType(h, type), named ? transform->name + "Shape" : type + "Shape#", &error,
                                   transform);
  if (!shape) fail(error);
  // The new transform replaces the selection, as a command that creates an object does in the
  // host.
  h.selection.clear();
  h.selection.add(MObject(transform));
  return shape;
}

// Places the shape's transform: a position and a rotation in the UI unit.
void place(Host& h, const Args& a, const NodePtr& shape) {
  NodePtr t = transformOf(shape);
  // A shape without a live transform has nothing to place, so the flags are passed over without an
  // error.
  if (!t) return;
  static const char* const axes[] = {"X", "Y", "Z"};
  if (a.has("position")) {
    const MVector p = triple(a, "position");
    for (unsigned int i = 0; i < 3; ++i) setNumber(h, t, std::string("translate") + axes[i], p[i]);
  }
  if (a.has("rotation")) {
    const MVector r = triple(a, "rotation");
    // Each axis is converted from the scene's angle unit before it is stored. Positions above are
    // written as given.
    for (unsigned int i = 0; i < 3; ++i) setNumber(h, t, std::string("rotate") + axes[i], angleFromUi(h, r[i]));
  }
}

mel::Value vector(const MVector& v) { return mel::Value::fromFloatArray({v.x, v.y, v.z}); }

// Reads the transform's own channels, so the result is relative to its parent and not a world
// position.
MVector translation(Host& h, const NodePtr& t) {
  return MVector(number(h, t, "translateX"), number(h, t, "translateY"), number(h, t, "translateZ"));
}

MVector rotationUi(Host& h, const NodePtr& t) {
  return MVector(angleToUi(h, number(h, t, "rotateX")), angleToUi(h, number(h, t, "rotateY")),
                 angleToUi(h, number(h, t, "rotateZ")));
}

// ---- Lights ----------------------------------------------------------------------------

mel::Value light(Host& h, Args& a, const std::string& type, MFn::Type kind) {
  const bool query = a.has("query");
  // -edit and -query need an existing light of this very kind; without them a new one is made. The
  // name is read only for a new light.
  NodePtr shape = a.has("edit") || query ? shapeOf(h, a, kind, "light") : makeShape(h, type, a.str("name"));
  NodePtr t = transformOf(shape);
  if (query) {
    // A query answers one flag, the first that matches in this order, even when several are given.
    if (a.has("intensity")) return mel::Value::fromFloat(number(h, shape, "intensity"));
    if (a.has("rgb"))
      return vector(MVector(number(h, shape, "colorR"), number(h, shape, "colorG"), number(h, shape, "colorB")));
    if (a.has("decayRate")) return mel::Value::fromInt(static_cast<int>(number(h, shape, "decayRate")));
    if (a.has("coneAngle")) return mel::Value::fromFloat(angleToUi(h, number(h, shape, "coneAngle")));
    if (a.has("penumbra")) return mel::Value::fromFloat(angleToUi(h, number(h, shape, "penumbraAngle")));
    if (a.has("dropOff")) return mel::Value::fromFloat(number(h, shape, "dropoff"));
    if (a.has("ambientShade")) return mel::Value::fromFloat(number(h, shape, "ambientShade"));
    // Without a transform these two are passed over, and the query ends in the failure below.
    if (a.has("position") && t) return vector(translation(h, t));
    if (a.has("rotation") && t) return vector(rotationUi(h, t));
    fail(a.command() + ": Nothing to query.");
  }
  // Shared by creation and -edit. Flags that were not given are left out, so an edit keeps the
  // other values and a new light keeps its type's defaults.
  if (a.has("intensity")) setNumber(h, shape, "intensity", a.number("intensity"));
  if (a.has("rgb")) {
    const MVector c = triple(a, "rgb");
    setNumber(h, shape, "colorR", c.x);
    setNumber(h, shape, "colorG", c.y);
    setNumber(h, shape, "colorB", c.z);
  }
  if (a.has("decayRate")) setNumber(h, shape, "decayRate", a.integer("decayRate"));
  if (a.has("coneAngle")) setNumber(h, shape, "coneAngle", angleFromUi(h, a.number("coneAngle")));
  // The flag and the attribute differ in name here, and so do -dropOff and dropoff below; the
  // query above has to use the same pairs.
  if (a.has("penumbra")) setNumber(h, shape, "penumbraAngle", angleFromUi(h, a.number("penumbra")));
  if (a.has("dropOff")) setNumber(h, shape, "dropoff", a.number("dropOff"));
  if (a.has("ambientShade")) setNumber(h, shape, "ambientShade", a.number("ambientShade"));
  place(h, a, shape);
  return mel::Value::fromString(uniqueNodeName(h, shape));
}

// The flags shared by the four light commands, plus those that fit the kind. A flag not added here
// is not registered for that command, although light has code for it.
std::vector<FlagSpec> lightFlags(bool decay, bool spot, bool ambient) {
  std::vector<FlagSpec> f = {{"n", "name", 1},     {"i", "intensity", 1}, {"rgb", "rgb", 3}, {"pos", "position", 3},
                             {"rot", "rotation", 3}, {"e", "edit", 0},    {"q", "query", 0}};
  if (decay) f.push_back({"d", "decayRate", 1});
  if (spot) {
    f.push_back({"ca", "coneAngle", 1});
    f.push_back({"p", "penumbra", 1});
    f.push_back({"dro", "dropOff", 1});
  }
  if (ambient) f.push_back({"ambientShade", "ambientShade", 1});
  return f;
}

// ---- Cameras ---------------------------------------------------------------------------------

// Turns the camera's transform so that it looks from its place at the
// point, with the up vector (+Y by default) as near its up as it can be.
void aim(Host& h, const NodePtr& shape, const MVector& target, const MVector& upHint) {
  NodePtr t = transformOf(shape);
  if (!t) return;
  const MVector eye = translation(h, t);
  // A camera looks down its own negative Z axis, so its positive Z points from the target back to
  // the eye.
  MVector back = eye - target;
  const double distance = back.length();
  // Written as a negated test so that a distance that is not a number fails too, before the
  // division.
  if (!(distance > 0)) fail("camera: The camera is at the point it is to look at.");
  back = back / distance;
  // With the eye at (0, 0, 5), the target at the origin and up +Y, back is (0, 0, 1), right is (1,
  // 0, 0) and up is (0, 1, 0): no rotation, with a distance of 5.
  MVector right = upHint ^ back;
  // The cross product of parallel vectors has no length and could not be normalized. With the
  // default up this happens when looking straight up or down, and Z then takes its place.
  if (right.length() < 1e-12) right = MVector(0, 0, 1) ^ back;  // looking straight along the up vector
  right.normalize();
  // Both inputs have length 1 and are at right angles, so the result needs no normalizing.
  const MVector up = back ^ right;
  MMatrix m;
  // Maya multiplies row vectors by matrices, so the camera's axes go into the rows; in the columns
  // they would give the inverse rotation.
  const MVector rows[3] = {right, up, back};
  for (int r = 0; r < 3; ++r)
    for (unsigned int c = 0; c < 3; ++c) m.matrix[r][c] = rows[r][c];
  const MEulerRotation e = MEulerRotation::decompose(m, MEulerRotation::kXYZ);
  // The angles were taken apart in XYZ order, which is rotate order 0. With another order left on
  // the transform, the same three angles would turn it elsewhere.
  setNumber(h, t, "rotateOrder", 0);
  // The decomposed angles are in radians and never were in the scene's unit, so angleFromUi is not
  // applied.
  setNumber(h, t, "rotateX", e.x);
  setNumber(h, t, "rotateY", e.y);
  setNumber(h, t, "rotateZ", e.z);
  // Runs after the plain settings, so the measured distance replaces a -centerOfInterest given in
  // the same command.
  setNumber(h, shape, "centerOfInterest", distance);
}

mel::Value camera(Host& h, Args& a) {
  const bool query = a.has("query");
  NodePtr shape = a.has("edit") || query ? shapeOf(h, a, MFn::kCamera, "camera") : makeShape(h, "camera", a.str("name"));
  NodePtr t = transformOf(shape);
  // Pairs a flag with a numeric attribute that needs no conversion. The query and the edit both
  // walk this table, so a row serves both, but the flag must also be registered.
  struct Setting {
    const char* flag;
    const char* attr;
  };
  static const Setting kSettings[] = {
      {"focalLength", "focalLength"},     {"horizontalFilmAperture", "horizontalFilmAperture"},
      {"verticalFilmAperture", "verticalFilmAperture"}, {"orthographicWidth", "orthographicWidth"},
      {"overscan", "overscan"},           {"fStop", "fStop"},
      {"focusDistance", "focusDistance"}, {"centerOfInterest", "centerOfInterest"},
      {"cameraScale", "cameraScale"},     {"preScale", "preScale"},
      {"nearClipPlane", "nearClipPlane"}, {"farClipPlane", "farClipPlane"}};
  // The position in this list is the value stored in filmFit, so the order matters: "vertical" is
  // written as 2, and 2 is read back as "vertical".
  static const char* const kFits[] = {"fill", "horizontal", "vertical", "overscan"};
  if (query) {
    for (const Setting& s : kSettings)
      if (a.has(s.flag)) return mel::Value::fromFloat(number(h, shape, s.attr));
    if (a.has("orthographic")) return mel::Value::fromInt(number(h, shape, "orthographic") != 0);
    if (a.has("depthOfField")) return mel::Value::fromInt(number(h, shape, "depthOfField") != 0);
    if (a.has("filmFit")) {
      const int fit = static_cast<int>(number(h, shape, "filmFit"));
      // A stored value outside the table gives an empty string instead of reading past its end.
      return mel::Value::fromString(fit >= 0 && fit < 4 ? kFits[fit] : "");
    }
    if (a.has("position") && t) return vector(translation(h, t));
    if (a.has("rotation") && t) return vector(rotationUi(h, t));
    fail("camera: Nothing to query.");
  }
  for (const Setting& s : kSettings)
    if (a.has(s.flag)) setNumber(h, shape, s.attr, a.number(s.flag));
  if (a.has("orthographic")) setNumber(h, shape, "orthographic", a.flagBool("orthographic", true) ? 1 : 0);
  if (a.has("depthOfField")) setNumber(h, shape, "depthOfField", a.flagBool("depthOfField", true) ? 1 : 0);
  if (a.has("filmFit")) {
    const std::string fit = a.str("filmFit");
    int found = -1;
    for (int i = 0; i < 4; ++i)
      if (fit == kFits[i]) found = i;
    if (found < 0) fail("camera: Invalid film fit: " + fit);
    setNumber(h, shape, "filmFit", found);
  }
  // The position has to be set before aim, which reads the eye point from the transform. aim also
  // overwrites the rotation, so -worldCenterOfInterest wins over -rotation.
  place(h, a, shape);
  if (a.has("worldCenterOfInterest"))
    aim(h, shape, triple(a, "worldCenterOfInterest"), a.has("worldUp") ? triple(a, "worldUp") : MVector(0, 1, 0));
  // An edit returns nothing. A new camera returns two names, the transform first, where a light
  // command returns only its shape.
  if (a.has("edit")) return mel::Value();
  return strings({uniqueNodeName(h, t), uniqueNodeName(h, shape)});
}

// ---- Image planes ------------------------------------------------------------------------------

mel::Value imagePlane(Host& h, Args& a) {
  if (a.has("query") || a.has("edit")) {
    NodePtr plane = shapeOf(h, a, MFn::kImagePlane, "image plane");
    if (a.has("edit")) {
      if (a.has("fileName")) setText(h, plane, "imageName", a.str("fileName"));
      return mel::Value();
    }
    if (a.has("fileName")) return mel::Value::fromString(readDatum(h, plugAt(plane, "imageName")).str);
    if (a.has("camera")) {
      std::vector<std::string> cameras;
      PlugRef message = plugAt(plane, "message");
      // The link is stored as a connection from the plane's message to a camera's imagePlane
      // array, so the cameras are found by following it forward. The names returned are those of
      // the camera shapes.
      for (const PlugRef& d : outgoing(h, message))
        if (d.node->hasFn(MFn::kCamera) && d.attr->name == "imagePlane") cameras.push_back(d.node->name);
      return strings(cameras);
    }
    fail("imagePlane: Nothing to query.");
  }
  // A plane on a camera sits below the camera's transform and feeds the
  // camera's next free "imagePlane" element.
  NodePtr cameraShape;
  // The camera is looked up before the plane is made, so a wrong -camera leaves no stray plane
  // behind.
  if (a.has("camera")) {
    NodePtr n = nodeArg(h, a.str("camera"));
    if (n->hasFn(MFn::kCamera)) cameraShape = n;
    for (const auto& c : n->children)
      if (!cameraShape && c->hasFn(MFn::kCamera)) cameraShape = c;
    if (!cameraShape) fail("imagePlane: " + a.str("camera") + " is not a camera.");
  }
  NodePtr plane = makeShape(h, "imagePlane", a.str("name"));
  NodePtr t = transformOf(plane);
  if (cameraShape) {
    NodePtr cameraTransform = transformOf(cameraShape);
    if (cameraTransform && t) {
      dagAddChild(cameraTransform, t);
      // The name was chosen before the plane moved under the camera, so it is checked again among
      // its new siblings.
      keepNameUnique(h, t);
    }
    PlugRef planes = plugAt(cameraShape, "imagePlane");
    // One past the highest element in use: planes at 0 and 2 put the new one at 3, and a camera
    // without planes starts at 0.
    int next = 0;
    for (int i : existingIndices(h, planes))
      if (i >= next) next = i + 1;
    std::string error;
    if (!connectPlugs(h, plugAt(plane, "message"), elementPlug(planes, next), false, &error))
      fail("imagePlane: " + error);
  }
  if (a.has("fileName")) setText(h, plane, "imageName", a.str("fileName"));
  return strings({uniqueNodeName(h, t), uniqueNodeName(h, plane)});
}

// ---- lookThru ------------------------------------------------------------------------------------

PanelRec& panelNamed(const std::string& name) {
  // An empty name matches the first panel, which is how lookThru picks one when none is given. The
  // result refers into the panel list itself, so it must not be kept while that list changes.
  for (PanelRec& p : ui().panels)
    if (name.empty() || p.name == name) return p;
  fail(name.empty() ? "lookThru: There is no model panel to look through."
                    : "lookThru: No model panel is named " + name + ".");
}

mel::Value lookThru(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (a.has("query")) return mel::Value::fromString(panelNamed(names.empty() ? "" : names[0]).camera);
  if (names.empty() || names.size() > 2) fail("lookThru: A camera (and a panel) are needed.");
  NodePtr n = nodeArg(h, names[0]);
  // Accepts the camera itself or a transform, for which the first camera child is taken.
  NodePtr shape = n->hasFn(MFn::kCamera) ? n : nullptr;
  for (const auto& c : n->children)
    if (!shape && c->hasFn(MFn::kCamera)) shape = c;
  if (!shape) fail("lookThru: " + names[0] + " is not a camera.");
  PanelRec& panel = panelNamed(names.size() > 1 ? names[1] : "");
  NodePtr t = transformOf(shape);
  // The panel is given the transform's name where there is one, and the shape's only as a
  // fallback.
  changePanelCamera(panel.name, uniqueNodeName(h, t ? t : shape));
  return mel::Value();
}

}  // namespace

std::string makeLightWithTransform(Host& h, const std::string& typeName, const std::string& name,
                                   const std::string& command) {
  TypePtr type = findType(h, typeName);
  if (!type) fail(command + ": Unknown object type: " + typeName);
  bool isLight = false;
  // The type's list of kinds includes those it inherits from, so a specific light type is
  // recognised by the general kLight entry.
  for (MFn::Type k : type->kinds) isLight = isLight || k == MFn::kLight;
  // Abstract types are refused here because no node can be made of them. Both checks come before
  // makeShape, so a wrong type creates nothing and leaves the selection alone.
  if (!isLight || type->abstractType) fail(command + ": " + typeName + " is not a light.");
  return uniqueNodeName(h, transformOf(makeShape(h, typeName, name)));
}

void registerLightCommands(Host& h) {
  const std::pair<const char*, MFn::Type> lights[] = {{"pointLight", MFn::kPointLight},
                                                       {"spotLight", MFn::kSpotLight},
                                                       {"directionalLight", MFn::kDirectionalLight},
                                                       {"ambientLight", MFn::kAmbientLight}};
  for (const auto& [type, kind] : lights) {
    // Copied into plain locals because a lambda cannot capture a structured binding before C++20.
    // The lambda takes them by value, since it runs long after this loop has ended.
    const std::string name = type;
    const MFn::Type k = kind;
    // Decay goes to point and spot lights, the cone flags to spot lights and -ambientShade to
    // ambient lights. A directional light has only the shared flags.
    addBuiltin(h, name, lightFlags(k == MFn::kPointLight || k == MFn::kSpotLight, k == MFn::kSpotLight, k == MFn::kAmbientLight),
               [&h, name, k](Args& a) { return light(h, a, name, k); });
  }
  // A flag that takes a value and can be queried must also stand in kQueryFlags. Otherwise "camera
  // -q -fl cam" would leave cam as the value of -fl and find no object.
  addBuiltin(h, "camera",
             {{"n", "name", 1}, {"e", "edit", 0}, {"q", "query", 0}, {"p", "position", 3}, {"rot", "rotation", 3},
              {"wci", "worldCenterOfInterest", 3}, {"wup", "worldUp", 3}, {"fl", "focalLength", 1},
              {"hfa", "horizontalFilmAperture", 1}, {"vfa", "verticalFilmAperture", 1}, {"o", "orthographic", 1},
              {"ow", "orthographicWidth", 1}, {"ovr", "overscan", 1}, {"dof", "depthOfField", 1}, {"fs", "fStop", 1},
              {"fd", "focusDistance", 1}, {"coi", "centerOfInterest", 1}, {"ff", "filmFit", 1},
              {"cs", "cameraScale", 1}, {"psc", "preScale", 1}, {"ncp", "nearClipPlane", 1},
              {"fcp", "farClipPlane", 1}},
             [&h](Args& a) { return camera(h, a); });
  addBuiltin(h, "imagePlane",
             {{"c", "camera", 1}, {"fn", "fileName", 1}, {"n", "name", 1}, {"e", "edit", 0}, {"q", "query", 0}},
             [&h](Args& a) { return imagePlane(h, a); });
  addBuiltin(h, "lookThru", {{"q", "query", 0}, {"nc", "nearClip", 1}, {"fc", "farClip", 1}},
             [&h](Args& a) { return lookThru(h, a); });
}

}  // namespace detail
}  // namespace mayahost
