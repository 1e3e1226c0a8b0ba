/*
 * Creates the attributes of a displacement node and registers them with the host, computing no
 * displacement itself. initialize works in three steps: create each attribute, add them to the
 * node type, then declare what affects the colour output. The function sets are reused, and each
 * create call points them at a new attribute, so a setter acts on whichever attribute was made
 * last.
 */
#include "nodes/MarloxDisplacement.h"

#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>

#include "nodes/ShadingNodeCatalogue.h"
#include "shell/MayaStatus.h"

namespace Galvor {

namespace {

constexpr const char* kSource = "MarloxDisplacement";

// A float input at least 0 whose slider stops at 1000; the limits'
// statuses are not examined.
MObject heightLike(const char* name, const char* shortName, double defaultValue) {
  MFnNumericAttribute fn;
  MObject attribute = fn.create(name, shortName, MFnNumericData::kFloat, defaultValue);
  applyAttributeRole(fn, AttributeRole::Input);
  fn.setMin(0.0);
  // This bounds the slider alone: a typed 5000 is still accepted, as it lies below the hard
  // maximum.
  fn.setSoftMax(1000.0);
  fn.setMax(9999999.0);
  return attribute;
}

}  // namespace

MObject Displacement::map;
MObject Displacement::minHeight;
MObject Displacement::maxHeight;
MObject Displacement::subdivision;
MObject Displacement::creaseWeight;
MObject Displacement::boundary;
MObject Displacement::outColor;

void* Displacement::creator() { return new Displacement(); }

MStatus Displacement::initialize() {
  MFnNumericAttribute numeric;
  map = numeric.createColor("map", "m");
  applyAttributeRole(numeric, AttributeRole::Input);
  // This has to come before numeric creates another attribute, or the default would land on that
  // one.
  MARLOX_CHECK_MSTATUS(numeric.setDefault(0.644f, 0.644f, 0.644f), kSource);

  minHeight = heightLike("minHeight", "miH", 0.0);
  maxHeight = heightLike("maxHeight", "maH", 0.0);

  subdivision = numeric.create("subdivision", "sub", MFnNumericData::kInt, 0);
  applyAttributeRole(numeric, AttributeRole::Input);
  numeric.setMin(0);
  numeric.setSoftMax(10);

  creaseWeight = heightLike("creaseWeight", "cw", 6.0);

  MFnEnumAttribute enumeration;
  boundary = enumeration.create("boundary", "b", 0);
  // The default of 0 passed to create is a field value, not a position, so it selects the second
  // entry.
  enumeration.addField("Edge", 1);
  enumeration.addField("Edge And Corner", 0);
  applyAttributeRole(enumeration, AttributeRole::Setting);

  outColor = numeric.createColor("outColor", "oc");
  applyAttributeRole(numeric, AttributeRole::Output);

  for (const MObject* attribute : {&map, &minHeight, &maxHeight, &subdivision, &creaseWeight, &boundary, &outColor})
    MARLOX_CHECK_MSTATUS(addAttribute(*attribute), kSource);
  // Maya accepts a dependency only between attributes already added, hence the separate loop after
  // the one above. outColor is left out because it is the target.
  for (const MObject* input : {&map, &minHeight, &maxHeight, &subdivision, &creaseWeight, &boundary})
    MARLOX_CHECK_MSTATUS(attributeAffects(*input, outColor), kSource);
  return MS::kSuccess;
}

}  // namespace Galvor
