/*
 * Defines the sky node: its parameters with their defaults and limits, and its legacy viewport
 * drawing. Maya runs initialize when the node type is registered; the numeric and colour helpers
 * each create, flag and add one attribute there and return the handle that a static member keeps.
 * The node computes nothing itself. SkyAttributes reads parameters by their long names, so a name
 * changed here has to change there too. Legacy drawing goes through a SkyLocatorMesh owned by the
 * node.
 */
#include "lights/MarloxSkyLocator.h"

#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>

#include "lights/LightAttributeFlags.h"
#include "lights/SkyLocatorMesh.h"
#include "shell/MayaStatus.h"

namespace {

constexpr const char* kSource = "MarloxSkyLocator";

// A bound counts only when its flag is set, so that 0 can serve as a real limit. Maya enforces min
// and max on the value, while the soft pair only sets the span of the slider.
struct Limits {
  bool hasMin = false;
  double min = 0;
  bool hasMax = false;
  double max = 0;
  bool hasSoftMin = false;
  double softMin = 0;
  bool hasSoftMax = false;
  double softMax = 0;
};

Limits range(double min, double max) {
  Limits l;
  l.hasMin = l.hasMax = true;
  l.min = min;
  l.max = max;
  return l;
}

MObject numeric(const char* name, const char* shortName, MFnNumericData::Type type, double value,
                const Limits& limits) {
  MFnNumericAttribute fn;
  // Creation comes first, since the function set has no attribute to limit or flag before it. The
  // default is passed as a double for every type, so 2016 serves an integer and 0.0 a boolean.
  MObject attribute = fn.create(name, shortName, type, value);
  if (limits.hasMin) fn.setMin(limits.min);
  if (limits.hasMax) fn.setMax(limits.max);
  if (limits.hasSoftMin) fn.setSoftMin(limits.softMin);
  if (limits.hasSoftMax) fn.setSoftMax(limits.softMax);
  setLightAttributeFlags(fn);
  MPxNode::addAttribute(attribute);
  return attribute;
}

MObject colour(const char* name, const char* shortName, float value) {
  MFnNumericAttribute fn;
  MObject attribute = fn.createColor(name, shortName);
  // One value for all three channels gives a grey: 0.4 becomes (0.4, 0.4, 0.4).
  MARLOX_CHECK_MSTATUS(fn.setDefault(value, value, value), kSource);
  setLightAttributeFlags(fn);
  MPxNode::addAttribute(attribute);
  return attribute;
}

}  // namespace

const MTypeId MarloxSkyLocator::id(kTypeIdValue);
const MString MarloxSkyLocator::kTypeName("QELSky");

MObject MarloxSkyLocator::turbidity;
MObject MarloxSkyLocator::intensity;
MObject MarloxSkyLocator::portal;
MObject MarloxSkyLocator::filterColor;
MObject MarloxSkyLocator::groundColor;
MObject MarloxSkyLocator::groundAlbedo;
MObject MarloxSkyLocator::sunGlow;
MObject MarloxSkyLocator::sunDiskSize;
MObject MarloxSkyLocator::sunPositionType;
MObject MarloxSkyLocator::azimuth;
MObject MarloxSkyLocator::altitude;
MObject MarloxSkyLocator::hours;
MObject MarloxSkyLocator::minutes;
MObject MarloxSkyLocator::seconds;
MObject MarloxSkyLocator::month;
MObject MarloxSkyLocator::day;
MObject MarloxSkyLocator::year;
MObject MarloxSkyLocator::timeZone;
MObject MarloxSkyLocator::daylightSaving;
MObject MarloxSkyLocator::latitude;
MObject MarloxSkyLocator::longitude;

MarloxSkyLocator::MarloxSkyLocator() = default;
// Defined here, where SkyLocatorMesh is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete the mesh.
MarloxSkyLocator::~MarloxSkyLocator() = default;

// Tells Maya that this node works out none of its plugs, which leaves them to the default
// handling.
MStatus MarloxSkyLocator::compute(const MPlug&, MDataBlock&) { return MS::kUnknownParameter; }

void MarloxSkyLocator::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle, M3dView::DisplayStatus) {
  // Made here and not in the constructor, because thisMObject is not yet valid while a node is
  // being constructed.
  if (!mesh_) mesh_ = std::make_unique<SkyLocatorMesh>(thisMObject());
  mesh_->refresh();
  mesh_->drawLegacy(view);
}

bool MarloxSkyLocator::isBounded() const { return true; }

MBoundingBox MarloxSkyLocator::boundingBox() const {
  // A fixed cube, 20 units a side, about the origin of the node's own space, whatever the sun's
  // position. Anything drawn beyond it could vanish when the cube leaves the view.
  return MBoundingBox(MPoint(-10, -10, -10), MPoint(10, 10, 10));
}

void* MarloxSkyLocator::creator() { return new MarloxSkyLocator(); }

MStatus MarloxSkyLocator::initialize() {
  turbidity = numeric("turbidity", "tu", MFnNumericData::kFloat, 0.1, range(0, 50));
  // Two maxima apply: the slider ends at 2, while a typed value such as 50 is accepted, up to the
  // hard limit of 1000.
  Limits intensityLimits = range(0, 1000);
  intensityLimits.hasSoftMax = true;
  intensityLimits.softMax = 2;
  intensity = numeric("intensity", "i", MFnNumericData::kFloat, 0.1, intensityLimits);

  MFnMessageAttribute message;
  portal = message.create("portal", "p");
  addAttribute(portal);

  filterColor = colour("filterColor", "fcol", 0.0f);
  groundColor = colour("groundColor", "gcol", 0.4f);
  groundAlbedo = colour("groundAlbedo", "galb", 0.5f);
  sunGlow = numeric("sunGlow", "g", MFnNumericData::kFloat, 2.0, range(0, 100));
  sunDiskSize = numeric("sunDiskSize", "sds", MFnNumericData::kFloat, 1.0, range(0, 10));

  MFnEnumAttribute enumeration;
  sunPositionType = enumeration.create("sunPositionType", "spt", 0);
  // SkyAttributes::refresh tests these numbers: 0 selects the angles, any other value the date and
  // place. Scenes store the number and not the label, so renumbering would alter saved skies.
  enumeration.addField("Altitude / Azimuth", 0);
  enumeration.addField("Time / Location", 1);
  addAttribute(sunPositionType);

  azimuth = numeric("azimuth", "az", MFnNumericData::kFloat, 0.0, range(-360, 360));
  altitude = numeric("altitude", "alt", MFnNumericData::kFloat, 45.0, range(-90, 90));
  // The ranges include both ends and are checked one attribute at a time. Hour 24 and minute 60
  // can be set, and so can day 31 with month 2, so code reading the date has to expect them.
  hours = numeric("hours", "hr", MFnNumericData::kInt, 12, range(0, 24));
  minutes = numeric("minutes", "min", MFnNumericData::kInt, 0, range(0, 60));
  seconds = numeric("seconds", "sc", MFnNumericData::kInt, 0, range(0, 60));
  month = numeric("month", "mn", MFnNumericData::kInt, 1, range(1, 12));
  day = numeric("day", "d", MFnNumericData::kInt, 1, range(1, 31));
  // Soft bounds only: a year outside -2000 to 6000 can still be typed.
  Limits yearLimits;
  yearLimits.hasSoftMin = yearLimits.hasSoftMax = true;
  yearLimits.softMin = -2000;
  yearLimits.softMax = 6000;
  year = numeric("year", "y", MFnNumericData::kInt, 2016, yearLimits);
  timeZone = numeric("timeZone", "tz", MFnNumericData::kFloat, 0.0, range(-18, 18));
  daylightSaving = numeric("daylightSaving", "dls", MFnNumericData::kBoolean, 0.0, Limits());
  latitude = numeric("latitude", "lt", MFnNumericData::kFloat, 0.0, range(-90, 90));
  longitude = numeric("longitude", "lg", MFnNumericData::kFloat, 0.0, range(-180, 180));
  return MS::kSuccess;
}
