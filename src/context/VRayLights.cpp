// V-Ray lights: the type tests, the record readers and the conversions.
// The bridges into renderer objects are in VRayLightTranslation.cpp.
#include "context/VRayLights.h"

#include <cmath>
#include <stdexcept>

#include <maya/MDagPath.h>
#include <maya/MFloatVector.h>
#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>

namespace Galvor {
namespace VRay {

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

bool typeIs(const MFnDependencyNode& node, const char* name) { return node.typeName() == name; }

// The plug of that name, null when the node has none.
MPlug plugOf(const MFnDependencyNode& node, const char* name) {
  MStatus status;
  MPlug plug = node.findPlug(name, true, &status);
  return status ? plug : MPlug();
}

// Reads an attribute as the plug now gives it. The fallback covers a missing attribute, so a
// record's own default survives when a node type lacks it.
float floatOf(const MFnDependencyNode& node, const char* name, float fallback) {
  MPlug plug = plugOf(node, name);
  return plug.isNull() ? fallback : plug.asFloat();
}

int intOf(const MFnDependencyNode& node, const char* name, int fallback) {
  MPlug plug = plugOf(node, name);
  return plug.isNull() ? fallback : plug.asInt();
}

bool boolOf(const MFnDependencyNode& node, const char* name, bool fallback) {
  MPlug plug = plugOf(node, name);
  return plug.isNull() ? fallback : plug.asBool();
}

MString stringOf(const MFnDependencyNode& node, const char* name) {
  MPlug plug = plugOf(node, name);
  return plug.isNull() ? MString() : plug.asString();
}

// Children 0 to 2 of a compound as red, green and blue (alpha 1), or the
// fallback without the plug.
MColor childrenColor(const MFnDependencyNode& node, const char* name, const MColor& fallback) {
  MPlug plug = plugOf(node, name);
  if (plug.isNull() || plug.numChildren() < 3) return fallback;
  return MColor(plug.child(0).asFloat(), plug.child(1).asFloat(), plug.child(2).asFloat(), 1.0f);
}

// The inclusive matrix of a path to the node (identity for no DAG node).
MMatrix worldMatrixOf(const MObject& node) {
  // An instanced node has several paths and the host picks one here, so the matrix is that of a
  // single instance.
  MDagPath path;
  if (!node.hasFn(MFn::kDagNode) || !MDagPath::getAPathTo(node, path) || !path.isValid()) return MMatrix();
  return path.inclusiveMatrix();
}

// The node itself when it has the type; otherwise the first node of the
// type among the children of a path to it shortened one step at a time, up
// to the world's.
MObject findAbove(const MObject& node, const char* type) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return MObject();
  if (fn.typeName() == type) return node;
  MDagPath path;
  if (!node.hasFn(MFn::kDagNode) || !MDagPath::getAPathTo(node, path)) return MObject();
  // The first step lands on the parent, so the node's siblings are searched first; an ancestor is
  // found later as a child of its own parent.
  while (path.pop()) {
    for (unsigned int i = 0; i < path.childCount(); ++i) {
      MObject child = path.child(i);
      if (MFnDependencyNode(child).typeName() == type) return child;
    }
  }
  return MObject();
}

// Horner's form, highest power first: poly5(2, 0, 0, 0, 1, 3, 5) is 4 + 6 + 5 = 15.
float poly5(float t, float a5, float a4, float a3, float a2, float a1, float a0) {
  return ((((a5 * t + a4) * t + a3) * t + a2) * t + a1) * t + a0;
}

}  // namespace

// ---- Type tests ----------------------------------------------------------------------------------

bool isVRayDomeLight(const MFnDependencyNode& node) { return typeIs(node, "VRayLightDomeShape"); }

// Lights that have a place in the scene: they are translated into a TranslatedLight, whereas the
// dome becomes an environment light and the sun a directional one.
bool isVRayLightShape(const MFnDependencyNode& node) {
  return typeIs(node, "VRayLightSphereShape") || typeIs(node, "VRayLightRectShape") ||
         typeIs(node, "VRayLightIESShape");
}

bool isVRaySun(const MFnDependencyNode& node) { return typeIs(node, "VRayGeoSun"); }

// The wider sun test also accepts the sun's shape and target, nodes from which readSunData can
// search for the sun.
bool isVRaySunNode(const MFnDependencyNode& node) {
  return typeIs(node, "VRayGeoSun") || typeIs(node, "VRaySunShape") || typeIs(node, "VRaySunTarget");
}

bool isVRayLight(const MFnDependencyNode& node) {
  return isVRayDomeLight(node) || isVRayLightShape(node) || isVRaySun(node) || isVRaySunNode(node);
}

bool isVRayMaterial(const MFnDependencyNode& node) {
  // Materials are matched by numeric type id, where the lights are matched by type name. An id
  // outside this table gives false.
  static const unsigned int kIds[] = {0xB4010,  0x110493, 0x110494, 0x110495, 0x110497, 0x110498, 0x1104A3,
                                      0x1104AF, 0x1104B6, 0x1104BF, 0x1104C1, 0x1104D6, 0x1104DA};
  const unsigned int id = node.typeId().id();
  for (unsigned int k : kIds)
    if (id == k) return true;
  return false;
}

namespace {

// Lifts a function-set test to a plain object; the parameter's type selects the right overload of
// the test. A null object or one that is no dependency node fails the attachment and gives false,
// so the test itself runs on a valid function set.
template <bool (*Test)(const MFnDependencyNode&)>
bool onObject(const MObject& node) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  return status && Test(fn);
}

}  // namespace

bool isVRayDomeLight(const MObject& node) { return onObject<isVRayDomeLight>(node); }
bool isVRayLightShape(const MObject& node) { return onObject<isVRayLightShape>(node); }
bool isVRaySun(const MObject& node) { return onObject<isVRaySun>(node); }

// ---- Readers ---------------------------------------------------------------------------------------

VRayLightIESShapeData readIESLightData(const MObject& node) {
  VRayLightIESShapeData d;
  MStatus status;
  MFnDependencyNode fn(node, &status);
  // An object that cannot be read gives the record with its defaults; the dome, rectangle and
  // sphere readers do the same.
  if (!status) return d;
  d.iesFile = stringOf(fn, "iesFile");
  const MEulerRotation rotation(floatOf(fn, "xRotation", 0) * kPi / 180.0, floatOf(fn, "yRotation", 0) * kPi / 180.0,
                                floatOf(fn, "zRotation", 0) * kPi / 180.0, MEulerRotation::kXYZ);
  // With row vectors the light's own rotation attributes apply first, then the world matrix. A
  // rotation of 90 became pi / 2 above.
  d.transform = rotation.asMatrix() * worldMatrixOf(node);
  d.color = getLightColor(fn);
  d.filterColor = childrenColor(fn, "filterColor", d.filterColor);
  d.intensity = floatOf(fn, "intensity", d.intensity);
  d.visible = true;
  return d;
}

VRayLightDomeShapeData readDomeLightData(const MObject& node) {
  VRayLightDomeShapeData d;
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return d;
  d.transform = worldMatrixOf(node);
  d.color = getLightColor(fn);
  MPlug domeTex = plugOf(fn, "domeTex");
  MPlugArray sources;
  if (!domeTex.isNull() && domeTex.connectedTo(sources, true, false)) {
    for (unsigned int i = 0; i < sources.length(); ++i) {
      MObject source = sources[i].node();
      // A source of another type leaves the path empty, and the dome is then lit by a flat colour
      // instead of an image.
      if (source.hasFn(MFn::kFileTexture))
        d.texturePath = stringOf(MFnDependencyNode(source), "computedFileTextureNamePattern");
    }
  }
  d.textureColor = MColor(floatOf(fn, "domeTexR", 0), floatOf(fn, "domeTexG", 0), floatOf(fn, "domeTexB", 0),
                          floatOf(fn, "domeTexA", 0));
  d.intensity = floatOf(fn, "intensity", d.intensity);
  d.useDomeTex = boolOf(fn, "useDomeTex", d.useDomeTex);
  d.multiplyByTheLightColor = boolOf(fn, "multiplyByTheLightColor", d.multiplyByTheLightColor);
  d.domeSpherical = boolOf(fn, "domeSpherical", d.domeSpherical);
  d.enabled = boolOf(fn, "enabled", d.enabled);
  return d;
}

VRayLightRectShapeData readRectLightData(const MObject& node) {
  VRayLightRectShapeData d;
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return d;
  d.transform = worldMatrixOf(node);
  d.color = getLightColor(fn);
  d.uSize = floatOf(fn, "uSize", d.uSize);
  d.vSize = floatOf(fn, "vSize", d.vSize);
  d.intensity = floatOf(fn, "intensity", d.intensity);
  // convertLightUnits accepts 0 to 4 and throws for other values, so what is read here decides
  // whether the translation completes.
  d.units = intOf(fn, "units", d.units);
  d.invisible = boolOf(fn, "invisible", d.invisible);
  d.enabled = boolOf(fn, "enabled", d.enabled);
  return d;
}

VRayLightSphereShapeData readSphereLightData(const MObject& node) {
  VRayLightSphereShapeData d;
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return d;
  d.transform = worldMatrixOf(node);
  d.radius = floatOf(fn, "radius", d.radius);
  d.intensity = floatOf(fn, "intensity", d.intensity);
  d.units = intOf(fn, "units", d.units);
  d.color = getLightColor(fn);
  d.invisible = boolOf(fn, "invisible", d.invisible);
  d.enabled = boolOf(fn, "enabled", d.enabled);
  return d;
}

std::shared_ptr<VRayLightSunShapeData> readSunData(const MObject& node) {
  // The caller may pass the sun, its shape or its target; the search leads back to the sun, and
  // null is returned when there is none.
  const MObject geoSun = findAbove(node, "VRayGeoSun");
  if (geoSun.isNull()) return nullptr;
  VRayLightSunShapeData d;
  MFnDependencyNode sun(geoSun);
  d.sunName = sun.name();
  d.color = getLightColor(sun);
  // The attribute values of the sun itself, without its parents' matrices; getSunAngles takes the
  // direction from them.
  d.translate = MVector(floatOf(sun, "translateX", 0), floatOf(sun, "translateY", 0), floatOf(sun, "translateZ", 0));
  d.manualPosition = boolOf(sun, "gmanual", d.manualPosition);
  d.manualUp = boolOf(sun, "gmanualup", d.manualUp);
  d.upVector =
      MVector(floatOf(sun, "gupvector0", 0), floatOf(sun, "gupvector1", 0), floatOf(sun, "gupvector2", 0));
  d.azimuth = floatOf(sun, "azimuth", d.azimuth);
  d.altitude = floatOf(sun, "altitude", d.altitude);

  // The sun's shape: the sun itself when it is one, else its first child of that type.
  MObject shape;
  if (sun.typeName() == "VRaySunShape") {
    shape = geoSun;
  } else {
    MDagPath path;
    if (MDagPath::getAPathTo(geoSun, path))
      for (unsigned int i = 0; i < path.childCount() && shape.isNull(); ++i)
        if (MFnDependencyNode(path.child(i)).typeName() == "VRaySunShape") shape = path.child(i);
  }
  if (!shape.isNull()) {
    MFnDependencyNode given(node);
    d.transform = worldMatrixOf(node);
    d.nodeName = given.name();
    MFnDependencyNode s(shape);
    d.intensity = floatOf(s, "intensity", d.intensity);
    d.turbidity = floatOf(s, "turbidity", d.turbidity);
    d.ozone = floatOf(s, "ozone", d.ozone);
    d.sizeMultiplier = floatOf(s, "sizeMultiplier", d.sizeMultiplier);
    d.sunColor = MColor(floatOf(s, "colorR", 1), floatOf(s, "colorG", 1), floatOf(s, "colorB", 1), 1.0f);
  } else {
    // A sun without a shape is black, which translateSun turns into zero power; a shape that lacks
    // the colour attributes counts as white.
    d.sunColor = MColor(0, 0, 0, 1);
  }
  const MObject target = findAbove(node, "VRaySunTarget");
  if (!target.isNull()) d.targetName = MFnDependencyNode(target).name();
  return std::make_shared<VRayLightSunShapeData>(d);
}

// ---- Conversions -----------------------------------------------------------------------------------

MColor getLightColor(const MFnDependencyNode& node) {
  MColor c(0, 0, 0, 1);
  MPlug color = plugOf(node, "color");
  // This test comes before the mode, so a node without a colour attribute is black even in
  // temperature mode.
  if (color.isNull()) return c;
  if (intOf(node, "colorMode", 0) != 0) return temperatureToColor(floatOf(node, "temperature", 6300.0f));
  if (color.numChildren() < 3) return c;
  c.r = color.child(0).asFloat();
  c.g = color.child(1).asFloat();
  c.b = color.child(2).asFloat();
  return c;
}

MColor temperatureToColor(float kelvin) {
  // Polynomial fits of the colour of a black body in t = T / 1000.
  const float t = kelvin / 1000.0f;
  // Shared by the branches up to 6600. At 2000 it is about 0.27, so that temperature gives (1,
  // 0.27, 0).
  const float warmGreen = poly5(t, -4.593e-5f, 0.001424f, -0.01489f, 0.0498f, 0.1669f, -0.1653f);
  if (kelvin <= 2000.0f) return MColor(1.0f, warmGreen, 0.0f, 1.0f);
  if (kelvin < 6600.0f)
    return MColor(1.0f, warmGreen, poly5(t, 1.764e-5f, 3.575e-4f, -0.01554f, 0.1549f, -0.3682f, 0.2386f), 1.0f);
  if (kelvin == 6600.0f) return MColor(1.0f, warmGreen, 1.0f, 1.0f);
  // At 10000 the fits give about (0.64, 0.71, 1).
  return MColor(poly5(t, 2.889e-4f, -0.01258f, 0.2148f, -1.776f, 6.907f, -8.723f),
                poly5(t, -1.308e-7f, 1.745e-5f, -9.116e-4f, 0.02348f, -0.3048f, 2.159f), 1.0f, 1.0f);
}

float convertLightUnits(float value, int units, float area) {
  const float perLumen = 0.0014641288f;  // 1 / 683 lumens per watt
  const float pi = 3.1415927f;
  // 10000 square centimetres make one square metre, so a 100 by 200 area gives 2. Units 1 and 3
  // divide by it and need an area above zero.
  const float a = area / 10000.0f;
  switch (units) {
    case 0: return value;
    // With an area of 2 after the scaling, a value of 1366 becomes 1366 / 683 / 2 = 1.
    case 1: return value * perLumen / a;
    case 2: return value * perLumen * pi;
    case 3: return value / a;
    case 4: return value * pi;
    default: throw std::logic_error("Unsupported VRay light unit specified");
  }
}

double wrapAngle(double degrees) {
  // Floor rounds down for negative angles too, so the first step lands in 0 to 360: -90 becomes
  // 270 and then -90 again, 540 becomes 180. The result is above -180 and at most 180.
  double x = (degrees / 360.0 - std::floor(degrees / 360.0)) * 360.0;
  if (x > 180.0) x -= 360.0;
  return x;
}

std::shared_ptr<VRayLightSunShapeData> getSunAngles(std::shared_ptr<VRayLightSunShapeData> sun) {
  // Null, or a sun not placed by hand, comes back unchanged: its azimuth and altitude attributes
  // already hold.
  if (!sun || !sun->manualPosition) return sun;
  const MVector t = sun->translate;
  // Measured from the +Z axis: a position of (1, 0, 0) gives -90 degrees, which becomes an azimuth
  // of 90 below.
  float a = static_cast<float>(std::atan2(-t.x, t.z));
  float e;
  const MVector horizontal(t.x, 0, t.z);
  if (horizontal.length() == 0.0) {
    // Straight above (or below) its target: no azimuth to take the
    // elevation from.
    e = static_cast<float>(t.y < 0 ? -kPi / 2 : kPi / 2);
  } else {
    const MFloatVector toSun(t.normal()), across(horizontal.normal());
    const float dot = toSun * across;
    // Rounding can push the product of two unit vectors just past 1, where acos gives NaN, hence
    // the limits. For (0, 1, 1) the product is 0.707 and the elevation 45 degrees.
    e = std::acos(dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot);
    // The arc cosine has no negative results, so the sign comes from the height.
    if (t.y < 0) e = -e;
  }
  // A position that is no number leaves a sun at the horizon, due south.
  if (!std::isfinite(a) || !std::isfinite(e)) a = e = 0.0f;
  sun->azimuth = static_cast<float>(wrapAngle(a * kDegrees + 180.0));
  sun->altitude = static_cast<float>(e * kDegrees);
  // The angles now hold the answer; a second call returns early and leaves them alone.
  sun->manualPosition = false;
  return sun;
}

}  // namespace VRay
}  // namespace Galvor
