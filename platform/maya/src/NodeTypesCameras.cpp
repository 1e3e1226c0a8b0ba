// The built-in camera and image-plane node types, and the four cameras
// every scene starts with.
//
// Cameras keep their film back in inches (the apertures), their lens in
// millimetres, and their distances (focus, centre of interest, clip planes,
// ortho width) in the scene's internal unit, centimetres. Their angles
// (the shutter) are angle attributes, kept in radians.
#include <cmath>

#include "internal/Graph.h"

namespace mayahost {
namespace detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

AttrPtr boolAttr(const std::string& n, const std::string& s, bool def) {
  return makeNumeric(n, s, MFnNumericData::kBoolean, def ? 1 : 0);
}

AttrPtr num(const std::string& n, const std::string& s, double def, int type = MFnNumericData::kDouble) {
  return makeNumeric(n, s, type, def);
}

AttrPtr distance(const std::string& n, const std::string& s, double def) {
  AttrPtr a = num(n, s, def);
  a->unit = AttrUnit::Distance;
  return a;
}

AttrPtr angle(const std::string& n, const std::string& s, double radians) {
  AttrPtr a = num(n, s, radians);
  a->unit = AttrUnit::Angle;
  return a;
}

AttrPtr text(const std::string& n, const std::string& s) { return makeTyped(n, s, MFnData::kString); }

AttrPtr color(const std::string& n, const std::string& s, float v) {
  static const char* const rgb[] = {"R", "G", "B"};
  AttrPtr a = makeNumericCompound(n, s, MFnNumericData::k3Float, rgb, MFnNumericData::kFloat);
  a->usedAsColor = true;
  for (auto& c : a->children) c->defaultNum = v;
  return a;
}

// A pair of doubles whose children have names of their own.
AttrPtr pair(const std::string& n, const std::string& s, const char* x, const char* xs, const char* y,
             const char* ys, double defX, double defY) {
  AttrPtr a = makeAttribute(AttrKind::Numeric, n, s);
  a->numericType = MFnNumericData::k2Double;
  const char* names[2][2] = {{x, xs}, {y, ys}};
  const double defs[2] = {defX, defY};
  for (int i = 0; i < 2; ++i) {
    AttrPtr c = makeNumeric(names[i][0], names[i][1], MFnNumericData::kDouble, defs[i]);
    c->parent = a.get();
    c->added = true;
    a->children.push_back(c);
  }
  return a;
}

NodePtr makeDefault(Host& h, const std::string& type, const std::string& name, NodePtr parent = nullptr) {
  std::string error;
  NodePtr n = createNodeOfType(h, findType(h, type), name, &error, parent);
  if (n) n->creationIndex = 0;  // default nodes
  return n;
}

void set(Host& h, const NodePtr& n, const std::string& attr, double v) {
  PlugRef r;
  if (!n || !nodePlug(n, attr, r)) return;
  Datum d;
  d.num = v;
  writeDatum(h, r, d, nullptr);
}

void setText(Host& h, const NodePtr& n, const std::string& attr, const std::string& v) {
  PlugRef r;
  if (!n || !nodePlug(n, attr, r)) return;
  Datum d;
  d.str = v;
  writeDatum(h, r, d, nullptr);
}

// One of the startup cameras, as a new scene has it: hidden, with its
// place (rotation in degrees here) and its view settings.
void defaultCamera(Host& h, const std::string& name, const double t[3], const double rDegrees[3], bool ortho,
                   const char* homeFlag) {
  NodePtr transform = makeDefault(h, "transform", name);
  NodePtr shape = makeDefault(h, "camera", name + "Shape", transform);
  const char* axes[] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    set(h, transform, std::string("translate") + axes[i], t[i]);
    set(h, transform, std::string("rotate") + axes[i], rDegrees[i] * kPi / 180.0);
  }
  set(h, transform, "visibility", 0);
  set(h, shape, "visibility", 0);
  set(h, shape, "renderable", ortho ? 0 : 1);
  set(h, shape, "orthographic", ortho ? 1 : 0);
  set(h, shape, "centerOfInterest", ortho ? 1000.1 : 44.82186966202994);
  setText(h, shape, "imageName", name);
  setText(h, shape, "depthName", name + "_depth");
  setText(h, shape, "maskName", name + "_mask");
  setText(h, shape, "homeCommand", std::string("viewSet -") + homeFlag + " %camera");
}

}  // namespace

void registerCameraTypes(Host& h) {
  AttrPtr imagePlanes = makeMessage("imagePlane", "ip");
  imagePlanes->array = true;
  defineType(h, "camera", MFn::kCamera, "shape",
             {boolAttr("renderable", "rnd", true), num("focalLength", "fl", 35),
              num("horizontalFilmAperture", "hfa", 1.41732), num("verticalFilmAperture", "vfa", 0.94488),
              num("horizontalFilmOffset", "hfo", 0), num("verticalFilmOffset", "vfo", 0),
              num("lensSqueezeRatio", "lsr", 1),
              makeEnum("filmFit", "ff", {{"Fill", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Overscan", 3}}, 0),
              num("filmFitOffset", "ffo", 0), num("overscan", "ovr", 1), num("preScale", "psc", 1),
              num("postScale", "ptsc", 1), num("cameraScale", "cs", 1), num("fStop", "fs", 5.6),
              distance("focusDistance", "fd", 5), boolAttr("depthOfField", "dof", false),
              num("focusRegionScale", "frs", 1), angle("shutterAngle", "sa", 144 * kPi / 180.0),
              distance("centerOfInterest", "coi", 5), distance("nearClipPlane", "ncp", 0.1),
              distance("farClipPlane", "fcp", 10000), boolAttr("orthographic", "o", false),
              distance("orthographicWidth", "ow", 30), text("imageName", "imn"), text("depthName", "den"),
              text("maskName", "man"), text("homeCommand", "hc"), imagePlanes},
             true, true);

  // An image plane shows a picture behind (or in front of) its camera's
  // view: a file image (type 0), a texture or a movie; placed by its fit,
  // size (inches of film back) and offset.
  defineType(h, "imagePlane", MFn::kImagePlane, "shape",
             {makeEnum("type", "t", {{"Image", 0}, {"Texture", 1}, {"Movie", 2}}, 0), text("imageName", "imn"),
              boolAttr("useFrameExtension", "ufe", false), num("frameExtension", "fe", 1, MFnNumericData::kLong),
              makeEnum("displayMode", "dm",
                       {{"None", 0}, {"Outline", 1}, {"RGB", 2}, {"RGBA", 3}, {"Luminance", 4}, {"Alpha", 5}}, 3),
              color("colorGain", "cg", 1), color("colorOffset", "co", 0), num("alphaGain", "ag", 1, MFnNumericData::kFloat),
              makeEnum("fit", "f", {{"Fill", 0}, {"Best", 1}, {"Horizontal", 2}, {"Vertical", 3}, {"To Size", 4}}, 1),
              pair("coverage", "cov", "coverageX", "cvx", "coverageY", "cvy", 0, 0),
              pair("size", "s", "sizeX", "sx", "sizeY", "sy", 1.41732, 0.94488),
              pair("offset", "o", "offsetX", "ox", "offsetY", "oy", 0, 0), distance("depth", "d", 100),
              angle("rotate", "r", 0), boolAttr("ignoreColorSpaceFileRules", "ifr", false),
              [] {
                AttrPtr a = text("colorSpace", "cs");
                a->defaultString = "sRGB";
                return a;
              }()},
             true, true);
}

void createDefaultCameras(Host& h) {
  const double persp[3] = {28, 21, 28}, perspR[3] = {-27.938352729602379, 45, 0};
  const double top[3] = {0, 1000.1, 0}, topR[3] = {-90, 0, 0};
  const double front[3] = {0, 0, 1000.1}, frontR[3] = {0, 0, 0};
  const double side[3] = {1000.1, 0, 0}, sideR[3] = {0, 90, 0};
  defaultCamera(h, "persp", persp, perspR, false, "p");
  defaultCamera(h, "top", top, topR, true, "t");
  defaultCamera(h, "front", front, frontR, true, "f");
  defaultCamera(h, "side", side, sideR, true, "s");
}

}  // namespace detail
}  // namespace mayahost
