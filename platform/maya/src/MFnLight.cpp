// The light function sets: MFnLight and the kinds below it.
#include <maya/MFnAmbientLight.h>
#include <maya/MFnAreaLight.h>
#include <maya/MFnDirectionalLight.h>
#include <maya/MFnLight.h>
#include <maya/MFnNonAmbientLight.h>
#include <maya/MFnNonExtendedLight.h>
#include <maya/MFnPointLight.h>
#include <maya/MFnSpotLight.h>

#include "internal/Graph.h"

using namespace mayahost::detail;

namespace {

NodePtr live(const MObject& o, MStatus* status) {
  NodePtr n = nodeOf(o);
  // Besides liveness this asks for kLight, so a live transform above a light is turned down with
  // kInvalidParameter.
  if (!n || !n->alive || !n->hasFn(MFn::kLight)) n = nullptr;
  if (status) *status = n ? MS::kSuccess : MS::kInvalidParameter;
  return n;
}

}  // namespace

// ---- MFnLight --------------------------------------------------------------------

MFnLight::MFnLight(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

MFnLight::MFnLight(const MDagPath& path, MStatus* status) {
  MStatus s = MFnDagNode::setObject(path);
  if (status) *status = s;
}

bool MFnLight::compatible(const MObject& object) const { return object.hasFn(MFn::kLight); }

// Reads one attribute by name as a double; flags, enum values and colour channels pass through the
// same Datum field. 0 is also what a dead handle yields, so the status has to be read to tell it
// from a stored 0.
double MFnLight::number(const char* attribute, MStatus* status) const {
  NodePtr n = live(obj_, status);
  PlugRef r;
  if (!n || !nodePlug(n, attribute, r)) return 0;
  return readDatum(host(), r).num;
}

// The codes differ by cause: a handle that is not a live light gives kInvalidParameter, while an
// unknown attribute or a refused write gives kFailure. The value goes in as a double whatever the
// attribute's own type.
MStatus MFnLight::setNumber(const char* attribute, double value) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  PlugRef r;
  if (!nodePlug(n, attribute, r)) return MS::kFailure;
  Datum d;
  d.num = value;
  return writeDatum(host(), r, d, nullptr) ? MS::kSuccess : MS::kFailure;
}

MObject MFnLight::createLight(const char* typeName, const MObject& parent, MStatus* status) {
  MObject made = MFnDagNode::create(typeName, parent, status);
  // A failed creation returns before obj_ is touched, so the function set stays on its former
  // object.
  if (made.isNull()) return made;
  // Creation can hand back the transform above the new light. Its first child is then taken as the
  // light shape, and that is what obj_ must hold, because live() refuses a transform.
  if (!made.hasFn(MFn::kLight)) made = MFnDagNode(made).child(0);
  obj_ = made;
  return made;
}

MColor MFnLight::color(MStatus* status) const {
  return MColor(static_cast<float>(number("colorR", status)), static_cast<float>(number("colorG", status)),
                static_cast<float>(number("colorB", status)));
}

// Channels are written one by one and the chain stops at the first failure. If colorG fails,
// colorR keeps its new value, colorB its old one, and the caller gets the status of colorG.
MStatus MFnLight::setColor(const MColor& c) {
  MStatus s = setNumber("colorR", c.r);
  if (s) s = setNumber("colorG", c.g);
  if (s) s = setNumber("colorB", c.b);
  return s;
}

float MFnLight::intensity(MStatus* status) const { return static_cast<float>(number("intensity", status)); }
MStatus MFnLight::setIntensity(float intensity) { return setNumber("intensity", intensity); }
// The flag travels as a number: whatever is not 0 reads as true, and the setter stores exactly 1
// or 0.
bool MFnLight::useRayTraceShadows(MStatus* status) const { return number("useRayTraceShadows", status) != 0; }
MStatus MFnLight::setUseRayTraceShadows(bool on) { return setNumber("useRayTraceShadows", on ? 1 : 0); }

MColor MFnLight::shadowColor(MStatus* status) const {
  return MColor(static_cast<float>(number("shadowColorR", status)), static_cast<float>(number("shadowColorG", status)),
                static_cast<float>(number("shadowColorB", status)));
}

MStatus MFnLight::setShadowColor(const MColor& c) {
  MStatus s = setNumber("shadowColorR", c.r);
  if (s) s = setNumber("shadowColorG", c.g);
  if (s) s = setNumber("shadowColorB", c.b);
  return s;
}

// ---- The kinds -----------------------------------------------------------------------

#define LIGHT_FUNCTION_SET(Class, Base, Kind)                                                \
  Class::Class(const MObject& object, MStatus* status) {                                     \
    MStatus s = setObject(object);                                                           \
    if (status) *status = s;                                                                 \
  }                                                                                          \
  Class::Class(const MDagPath& path, MStatus* status) {                                      \
    MStatus s = MFnDagNode::setObject(path);                                                 \
    if (status) *status = s;                                                                 \
  }                                                                                          \
  bool Class::compatible(const MObject& object) const { return object.hasFn(MFn::Kind); }

// Each use writes two constructors and compatible(), so the light kinds differ here just in the
// MFn constant they test. Creation and the attributes of a kind follow by hand.
LIGHT_FUNCTION_SET(MFnAmbientLight, MFnLight, kAmbientLight)
LIGHT_FUNCTION_SET(MFnNonAmbientLight, MFnLight, kNonAmbientLight)
LIGHT_FUNCTION_SET(MFnNonExtendedLight, MFnNonAmbientLight, kNonExtendedLight)
LIGHT_FUNCTION_SET(MFnPointLight, MFnNonExtendedLight, kPointLight)
LIGHT_FUNCTION_SET(MFnDirectionalLight, MFnNonExtendedLight, kDirectionalLight)
LIGHT_FUNCTION_SET(MFnSpotLight, MFnNonExtendedLight, kSpotLight)
LIGHT_FUNCTION_SET(MFnAreaLight, MFnNonExtendedLight, kAreaLight)

#undef LIGHT_FUNCTION_SET

MObject MFnAmbientLight::create(const MObject& parent, MStatus* status) {
  return createLight("ambientLight", parent, status);
}
float MFnAmbientLight::ambientShade(MStatus* status) const {
  return static_cast<float>(number("ambientShade", status));
}
MStatus MFnAmbientLight::setAmbientShade(float shade) { return setNumber("ambientShade", shade); }

short MFnNonAmbientLight::decayRate(MStatus* status) const { return static_cast<short>(number("decayRate", status)); }
MStatus MFnNonAmbientLight::setDecayRate(short rate) {
  // The range is tested before the node is looked up, so -1 or 4 is refused even when the function
  // set holds nothing; 0 to 3 go on to setNumber().
  if (rate < 0 || rate > 3) return MS::kInvalidParameter;
  return setNumber("decayRate", rate);
}

MObject MFnPointLight::create(const MObject& parent, MStatus* status) {
  return createLight("pointLight", parent, status);
}
MObject MFnDirectionalLight::create(const MObject& parent, MStatus* status) {
  return createLight("directionalLight", parent, status);
}
MObject MFnAreaLight::create(const MObject& parent, MStatus* status) { return createLight("areaLight", parent, status); }

MObject MFnSpotLight::create(const MObject& parent, MStatus* status) { return createLight("spotLight", parent, status); }
double MFnSpotLight::coneAngle(MStatus* status) const { return number("coneAngle", status); }
// Angles are stored as the caller gives them, in radians, with no conversion or range test here.
MStatus MFnSpotLight::setConeAngle(double radians) { return setNumber("coneAngle", radians); }
double MFnSpotLight::penumbraAngle(MStatus* status) const { return number("penumbraAngle", status); }
MStatus MFnSpotLight::setPenumbraAngle(double radians) { return setNumber("penumbraAngle", radians); }
// The attribute is spelled dropoff, without the capital of the method name. Lookup goes by this
// string, so getter and setter have to keep the same spelling.
double MFnSpotLight::dropOff(MStatus* status) const { return number("dropoff", status); }
MStatus MFnSpotLight::setDropOff(double dropOff) { return setNumber("dropoff", dropOff); }
