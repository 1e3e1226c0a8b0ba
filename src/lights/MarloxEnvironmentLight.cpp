/*
 * Defines the node's type id, name and four attributes, which initialize creates and adds to the
 * class. One numeric function set is reused throughout, so limits, defaults and flags must be set
 * before the next create call points it at another attribute.
 */
#include "lights/MarloxEnvironmentLight.h"

#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>

#include "lights/LightAttributeFlags.h"
#include "shell/MayaStatus.h"

namespace {
constexpr const char* kSource = "MarloxEnvironmentLight";
}

const MTypeId MarloxEnvironmentLight::id(kTypeIdValue);
const MString MarloxEnvironmentLight::kTypeName("QELEnvLight");

MObject MarloxEnvironmentLight::intensity;
MObject MarloxEnvironmentLight::display;
MObject MarloxEnvironmentLight::portal;
MObject MarloxEnvironmentLight::color;

MarloxEnvironmentLight::~MarloxEnvironmentLight() = default;

void* MarloxEnvironmentLight::creator() { return new MarloxEnvironmentLight(); }

MStatus MarloxEnvironmentLight::initialize() {
  MFnNumericAttribute numeric;
  intensity = numeric.create("intensity", "i", MFnNumericData::kFloat, 1.0);
  numeric.setSoftMin(0.0);
  numeric.setSoftMax(10.0);
  setLightAttributeFlags(numeric);
  addAttribute(intensity);

  display = numeric.create("display", "d", MFnNumericData::kBoolean, 1.0);
  setLightAttributeFlags(numeric);
  addAttribute(display);

  MFnMessageAttribute message;
  // A message attribute holds no value; it exists only to be connected to another node.
  portal = message.create("portal", "p");
  addAttribute(portal);

  color = numeric.createColor("color", "col");
  // The default is set after createColor because it applies to the attribute the function set
  // currently holds; 1, 1, 1 is white.
  MARLOX_CHECK_MSTATUS(numeric.setDefault(1.0f, 1.0f, 1.0f), kSource);
  setLightAttributeFlags(numeric);
  addAttribute(color);
  return MS::kSuccess;
}
