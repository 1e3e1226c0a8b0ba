/*
 * Declares a layered surface material's attributes from one table and computes the simple colour
 * and transparency that Maya itself sees. At plug-in load initialize() walks the table twice,
 * first creating each attribute into its static handle, then adding it to the node and linking it
 * to both outputs. Afterwards compute() recognises the requested output by those same handles,
 * copying the diffuse colour to one and writing a fixed white to the other. On saving, the version
 * attribute is brought up to date just before Maya decides whether to write it.
 */
#include "nodes/MarloxStandardMaterial.h"

#include <maya/MDataHandle.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>

#include "nodes/ShadingNodeCatalogue.h"
#include "shell/MayaStatus.h"

namespace Galvor {

namespace {

constexpr const char* kSource = "MarloxStandardMaterial";

enum class Type { Bool, Int, Float, Color, Point };
// Hard limits bound the value itself, soft limits just the slider. With 0 to 1, diffuseWeight
// (Hard) cannot be set to 1.5, while diffuseRoughness (Soft) accepts a typed 1.5.
enum class Range { None, Hard, Soft };
// version: the host's numeric defaults, then not cached and hidden; legacy:
// an input, then not cached, not stored and hidden (read from old files
// only, for the upgrade).
enum class Kind { Version, Output, Setting, Input, Legacy };

// One table row. A short initialiser zero-fills the rest of defaults, which suits a single number,
// but a colour must spell out all three: {1} would mean (1, 0, 0). low and high are ignored when
// range is None, so those rows write 0, 0.
struct AttributeSpec {
  // Address of the static member that receives the attribute. The table stores addresses, not the
  // objects, so it may stand ahead of their definitions, and the handles can be filled later
  // through a const row.
  MObject* handle;
  const char* name;
  const char* shortName;
  Type type;
  float defaults[3];  // one number, or a colour's or point's three
  Range range;
  double low, high;
  Kind kind;
};

// The node's attributes, in its order.
const AttributeSpec kAttributes[] = {
    {&StandardMaterial::materialVersion, "materialVersion", "mtlver", Type::Int, {1}, Range::None, 0, 0, Kind::Version},
    {&StandardMaterial::outColor, "outColor", "oc", Type::Color, {0, 0, 0}, Range::None, 0, 0, Kind::Output},
    {&StandardMaterial::outTransparency, "outTransparency", "ot", Type::Color, {0, 0, 0}, Range::None, 0, 0,
     Kind::Output},
    {&StandardMaterial::diffuse, "diffuse", "dif", Type::Bool, {1}, Range::None, 0, 0, Kind::Setting},
    {&StandardMaterial::diffuseColor, "diffuseColor", "dc", Type::Color, {0.644f, 0.644f, 0.644f}, Range::None, 0, 0,
     Kind::Input},
    {&StandardMaterial::diffuseWeight, "diffuseWeight", "dw", Type::Float, {1}, Range::Hard, 0, 1, Kind::Input},
    {&StandardMaterial::diffuseRoughness, "diffuseRoughness", "dr", Type::Float, {1}, Range::Soft, 0, 1, Kind::Input},
    {&StandardMaterial::reflections, "reflections", "gr", Type::Bool, {0}, Range::None, 0, 0, Kind::Setting},
    {&StandardMaterial::reflectColor, "reflectColor", "grc", Type::Color, {1, 1, 1}, Range::None, 0, 0, Kind::Input},
    {&StandardMaterial::reflectWeight, "reflectWeight", "rw", Type::Float, {1}, Range::Hard, 0, 1, Kind::Input},
    {&StandardMaterial::reflectRoughness, "reflectRoughness", "rr", Type::Float, {0.5f}, Range::Soft, 0, 1,
     Kind::Input},
    {&StandardMaterial::reflectAnisotropy, "reflectAnisotropy", "ra", Type::Float, {0}, Range::Soft, -1, 1,
     Kind::Input},
    {&StandardMaterial::reflectAnisotropyRotation, "reflectAnisotropyRotation", "rar", Type::Float, {0}, Range::Soft,
     0, 1, Kind::Setting},
    {&StandardMaterial::reflectMetalMaterial, "reflectMetalMaterial", "rm", Type::Bool, {0}, Range::None, 0, 0,
     Kind::Setting},
    {&StandardMaterial::reflectMetalness, "reflectMetalness", "rmet", Type::Float, {1}, Range::Soft, 0, 1,
     Kind::Input},
    {&StandardMaterial::reflectIOR, "reflectIOR", "grior", Type::Float, {1.5f}, Range::Soft, 0, 2, Kind::Setting},
    {&StandardMaterial::reflectRoughnessX, "reflectRoughnessX", "grrx", Type::Float, {0.1f}, Range::Soft, 0, 1,
     Kind::Legacy},
    {&StandardMaterial::clearCoat, "clearCoat", "cc", Type::Bool, {0}, Range::None, 0, 0, Kind::Setting},
    {&StandardMaterial::coatColor, "coatColor", "ccc", Type::Color, {1, 1, 1}, Range::None, 0, 0, Kind::Input},
    {&StandardMaterial::coatIOR, "coatIOR", "ccior", Type::Float, {1.5f}, Range::Soft, 0.1, 2, Kind::Setting},
    {&StandardMaterial::coatWeight, "coatWeight", "ccw", Type::Float, {1}, Range::Hard, 0, 1, Kind::Input},
    {&StandardMaterial::coatRoughness, "coatRoughness", "ccr", Type::Float, {0.5f}, Range::Soft, 0, 1, Kind::Input},
    {&StandardMaterial::coatMetalMaterial, "coatMetalMaterial", "ccm", Type::Bool, {0}, Range::None, 0, 0,
     Kind::Setting},
    {&StandardMaterial::coatMetalness, "coatMetalness", "ccmet", Type::Float, {1}, Range::Soft, 0, 1, Kind::Input},
    {&StandardMaterial::refraction, "refraction", "ref", Type::Bool, {0}, Range::None, 0, 0, Kind::Setting},
    {&StandardMaterial::refractColor, "refractColor", "refc", Type::Color, {1, 1, 1}, Range::None, 0, 0, Kind::Input},
    {&StandardMaterial::refractWeight, "refractWeight", "refl", Type::Float, {1}, Range::Hard, 0, 1, Kind::Input},
    {&StandardMaterial::refractRoughness, "refractRoughness", "refr", Type::Float, {0.5f}, Range::Soft, 0, 1,
     Kind::Input},
    {&StandardMaterial::refractIOR, "refractIOR", "refior", Type::Float, {1.5f}, Range::Soft, 0, 2, Kind::Setting},
    {&StandardMaterial::refractLinkToReflect, "refractLinkToReflect", "reflink", Type::Bool, {0}, Range::None, 0, 0,
     Kind::Setting},
    {&StandardMaterial::refractThinSurface, "refractThinSurface", "refth", Type::Bool, {0}, Range::None, 0, 0,
     Kind::Setting},
    {&StandardMaterial::emissive, "emissive", "em", Type::Bool, {0}, Range::None, 0, 0, Kind::Setting},
    {&StandardMaterial::emissiveColor, "emissiveColor", "emc", Type::Color, {1, 1, 1}, Range::None, 0, 0,
     Kind::Input},
    {&StandardMaterial::emissiveWeight, "emissiveWeight", "emw", Type::Float, {1}, Range::Soft, 0, 1, Kind::Input},
    {&StandardMaterial::emissiveDoubleSided, "emissiveDoubleSided", "emds", Type::Bool, {0}, Range::None, 0, 0,
     Kind::Setting},
    {&StandardMaterial::transparencyLevel, "transparencyLevel", "trl", Type::Float, {0}, Range::Soft, 0, 1,
     Kind::Input},
    {&StandardMaterial::displacementMap, "displacementMap", "disp", Type::Color, {0, 0, 0}, Range::None, 0, 0,
     Kind::Input},
    {&StandardMaterial::normalMap, "normalMap", "nm", Type::Color, {1, 1, 1}, Range::None, 0, 0, Kind::Input},
    {&StandardMaterial::normalMapEnable, "normalMapEnable", "enm", Type::Bool, {0}, Range::None, 0, 0, Kind::Setting},
    {&StandardMaterial::transparencyEnable, "transparencyEnable", "et", Type::Bool, {0}, Range::None, 0, 0,
     Kind::Setting},
    {&StandardMaterial::displacementEnable, "displacementEnable", "en", Type::Bool, {0}, Range::None, 0, 0,
     Kind::Setting},
    {&StandardMaterial::sssEnable, "sssEnable", "enss", Type::Bool, {0}, Range::None, 0, 0, Kind::Setting},
    {&StandardMaterial::sssUseDiffuseColor, "sssUseDiffuseColor", "sssdif", Type::Bool, {0}, Range::None, 0, 0,
     Kind::Setting},
    {&StandardMaterial::sssColor, "sssColor", "sssc", Type::Color, {1, 1, 1}, Range::None, 0, 0, Kind::Input},
    {&StandardMaterial::sssWeight, "sssWeight", "sssw", Type::Float, {1}, Range::Hard, 0, 1, Kind::Input},
    {&StandardMaterial::volumeScatter, "volumeScatter", "vs", Type::Color, {1, 1, 1}, Range::None, 0, 0, Kind::Input},
    {&StandardMaterial::volumeTransmission, "volumeTransmission", "vt", Type::Color, {1, 1, 1}, Range::None, 0, 0,
     Kind::Input},
    {&StandardMaterial::volumeDensity, "volumeDensity", "vd", Type::Float, {1}, Range::Soft, 0, 10, Kind::Input},
    {&StandardMaterial::scatteringDirection, "scatteringDirection", "vsd", Type::Float, {0}, Range::Soft, -1, 1,
     Kind::Input},
    {&StandardMaterial::multipleScattering, "multipleScattering", "vms", Type::Bool, {1}, Range::None, 0, 0,
     Kind::Setting},
    {&StandardMaterial::diffuseNormal, "diffuseNormal", "nmap", Type::Point, {0, 0, 0}, Range::None, 0, 0,
     Kind::Legacy},
    {&StandardMaterial::reflectNormal, "reflectNormal", "grnmap", Type::Point, {0, 0, 0}, Range::None, 0, 0,
     Kind::Legacy},
    {&StandardMaterial::coatNormal, "coatNormal", "ccnmap", Type::Point, {0, 0, 0}, Range::None, 0, 0, Kind::Legacy},
    {&StandardMaterial::refNormal, "refNormal", "refnmap", Type::Point, {0, 0, 0}, Range::None, 0, 0, Kind::Legacy},
};

// Creates one attribute into its handle, with its flags, default and range.
void createAttribute(const AttributeSpec& spec) {
  MFnNumericAttribute fn;
  MStatus status;
  switch (spec.type) {
    // The numeric creators take the default as a number, so a boolean row writes 1 for on and 0
    // for off; defaults[1] and defaults[2] are not read for the three single-valued types.
    case Type::Bool:
      *spec.handle = fn.create(spec.name, spec.shortName, MFnNumericData::kBoolean, spec.defaults[0], &status);
      break;
    case Type::Int:
      *spec.handle = fn.create(spec.name, spec.shortName, MFnNumericData::kInt, spec.defaults[0], &status);
      break;
    case Type::Float:
      *spec.handle = fn.create(spec.name, spec.shortName, MFnNumericData::kFloat, spec.defaults[0], &status);
      break;
    // Colours and points are compounds of three floats, and their creators take no default; it is
    // set further down, once the attribute exists.
    case Type::Color: *spec.handle = fn.createColor(spec.name, spec.shortName, &status); break;
    case Type::Point: *spec.handle = fn.createPoint(spec.name, spec.shortName, &status); break;
  }
  // One check serves all five cases, since each of them reports through the same status.
  MARLOX_CHECK_MSTATUS(status, kSource);

  switch (spec.kind) {
    // No role is applied here, so the attribute keeps Maya's default of being storable. The
    // version has to reach the scene file, and shouldSave() relies on that.
    case Kind::Version:
      MARLOX_CHECK_MSTATUS(fn.setCached(false), kSource);
      MARLOX_CHECK_MSTATUS(fn.setHidden(true), kSource);
      break;
    case Kind::Output: applyAttributeRole(fn, AttributeRole::Output); break;
    case Kind::Setting: applyAttributeRole(fn, AttributeRole::Setting); break;
    case Kind::Input: applyAttributeRole(fn, AttributeRole::Input); break;
    // The input role comes first and the three flags after it, so that they have the last word
    // over whatever the role set. Being not storable, a legacy value that was read from an old
    // file is not written out again.
    case Kind::Legacy:
      applyAttributeRole(fn, AttributeRole::Input);
      MARLOX_CHECK_MSTATUS(fn.setCached(false), kSource);
      MARLOX_CHECK_MSTATUS(fn.setStorable(false), kSource);
      MARLOX_CHECK_MSTATUS(fn.setHidden(true), kSource);
      break;
  }

  // The three-number form of setDefault fits just these compound types; the others already got
  // their default on creation.
  if (spec.type == Type::Color || spec.type == Type::Point)
    MARLOX_CHECK_MSTATUS(fn.setDefault(spec.defaults[0], spec.defaults[1], spec.defaults[2]), kSource);
  // Rows with Range::None match neither branch, which leaves the attribute unbounded. The Soft
  // branch also covers ranges that go below zero, such as reflectAnisotropy from -1 to 1.
  if (spec.range == Range::Hard) {
    MARLOX_CHECK_MSTATUS(fn.setMin(spec.low), kSource);
    MARLOX_CHECK_MSTATUS(fn.setMax(spec.high), kSource);
  } else if (spec.range == Range::Soft) {
    MARLOX_CHECK_MSTATUS(fn.setSoftMin(spec.low), kSource);
    MARLOX_CHECK_MSTATUS(fn.setSoftMax(spec.high), kSource);
  }
}

}  // namespace

const MTypeId StandardMaterial::id(StandardMaterial::kTypeIdValue);

// These handles are null until initialize() has run. Each needs a row in kAttributes: a member
// defined here without one would stay null, and plugs made from it would refer to no attribute.
MObject StandardMaterial::materialVersion;
MObject StandardMaterial::outColor;
MObject StandardMaterial::outTransparency;
MObject StandardMaterial::diffuse;
MObject StandardMaterial::diffuseColor;
MObject StandardMaterial::diffuseWeight;
MObject StandardMaterial::diffuseRoughness;
MObject StandardMaterial::reflections;
MObject StandardMaterial::reflectColor;
MObject StandardMaterial::reflectWeight;
MObject StandardMaterial::reflectRoughness;
MObject StandardMaterial::reflectAnisotropy;
MObject StandardMaterial::reflectAnisotropyRotation;
MObject StandardMaterial::reflectMetalMaterial;
MObject StandardMaterial::reflectMetalness;
MObject StandardMaterial::reflectIOR;
// Legacy in the table, unlike its neighbours: it still loads and still affects the outputs, but is
// hidden and not saved.
MObject StandardMaterial::reflectRoughnessX;
MObject StandardMaterial::clearCoat;
MObject StandardMaterial::coatColor;
MObject StandardMaterial::coatIOR;
MObject StandardMaterial::coatWeight;
MObject StandardMaterial::coatRoughness;
MObject StandardMaterial::coatMetalMaterial;
MObject StandardMaterial::coatMetalness;
MObject StandardMaterial::refraction;
MObject StandardMaterial::refractColor;
MObject StandardMaterial::refractWeight;
MObject StandardMaterial::refractRoughness;
MObject StandardMaterial::refractIOR;
MObject StandardMaterial::refractLinkToReflect;
MObject StandardMaterial::refractThinSurface;
MObject StandardMaterial::emissive;
MObject StandardMaterial::emissiveColor;
MObject StandardMaterial::emissiveWeight;
MObject StandardMaterial::emissiveDoubleSided;
MObject StandardMaterial::transparencyLevel;
MObject StandardMaterial::displacementMap;
MObject StandardMaterial::normalMap;
MObject StandardMaterial::normalMapEnable;
MObject StandardMaterial::transparencyEnable;
MObject StandardMaterial::displacementEnable;
MObject StandardMaterial::sssEnable;
MObject StandardMaterial::sssUseDiffuseColor;
MObject StandardMaterial::sssColor;
MObject StandardMaterial::sssWeight;
MObject StandardMaterial::volumeScatter;
MObject StandardMaterial::volumeTransmission;
MObject StandardMaterial::volumeDensity;
MObject StandardMaterial::scatteringDirection;
MObject StandardMaterial::multipleScattering;
// Four separate normal inputs, all Legacy and of type Point, whereas the current normalMap is a
// single colour input with its own switch, normalMapEnable.
MObject StandardMaterial::diffuseNormal;
MObject StandardMaterial::reflectNormal;
MObject StandardMaterial::coatNormal;
MObject StandardMaterial::refNormal;

void* StandardMaterial::creator() { return new StandardMaterial(); }

MStatus StandardMaterial::initialize() {
  // Every handle is filled before the first one is registered, so the second loop can name
  // outColor and outTransparency whatever row it is on.
  for (const AttributeSpec& spec : kAttributes) createAttribute(spec);
  // Table order matters here. Maya wants both attributes on the node before attributeAffects links
  // them, and this holds because the two outputs stand in rows two and three, ahead of the first
  // input. An output moved below an input would break the link for the rows before it.
  for (const AttributeSpec& spec : kAttributes) {
    MARLOX_CHECK_MSTATUS(addAttribute(*spec.handle), kSource);
    // The version describes the saved data and not the look, so a change to it dirties nothing.
    // Settings and legacy rows do go on to be linked, just like ordinary inputs.
    if (spec.kind == Kind::Version || spec.kind == Kind::Output) continue;
    MARLOX_CHECK_MSTATUS(attributeAffects(*spec.handle, outColor), kSource);
    MARLOX_CHECK_MSTATUS(attributeAffects(*spec.handle, outTransparency), kSource);
  }
  return MS::kSuccess;
}

// The thread-safety flag is set here and not in a constructor, because Maya attaches the node's
// internal object after construction. The flag lets Maya call compute() from several threads at
// once, so compute() must keep to its data block and the static handles and hold no state in the
// node.
void StandardMaterial::postConstructor() {
  Node::postConstructor();
  setMPSafe(true);
}

MStatus StandardMaterial::compute(const MPlug& plug, MDataBlock& dataBlock) {
  // Maya may ask for one channel, such as the red child of outColor. Going up to the parent lets
  // one comparison serve the compound and its three children, and all three channels are then
  // written together.
  const MPlug whole = plug.isChild() ? plug.parent() : plug;
  if (whole == outColor) {
    // Fetching the input through the data block makes Maya evaluate whatever feeds diffuseColor
    // first. The reference below points into the handle's data, so the handle is kept in a local
    // variable.
    MDataHandle input = dataBlock.inputValue(diffuseColor);
    const float3& color = input.asFloat3();
    MDataHandle output = dataBlock.outputValue(outColor);
    output.set(color[0], color[1], color[2]);
    // Both marks are needed when a child was requested: the handle stands for the whole compound,
    // while plug may be a single channel. An output left dirty would be computed again on the next
    // request.
    output.setClean();
    dataBlock.setClean(plug);
    return MS::kSuccess;
  }
  // This branch reads no input, so the result stays (1, 1, 1) even though the table links the
  // inputs to this output.
  if (whole == outTransparency) {
    MDataHandle output = dataBlock.outputValue(outTransparency);
    output.set(1.0f, 1.0f, 1.0f);
    output.setClean();
    dataBlock.setClean(plug);
    return MS::kSuccess;
  }
  // Tells Maya that this node does not compute the plug, so that Maya handles it in its default
  // way.
  return MS::kUnknownParameter;
}

// Maya asks this for each plug while it writes a scene. The version is stamped at that moment, so
// a node loaded with an older number is saved with the current one. The base class still decides
// whether the plug is written; where a file holds no version, the node loads with the table's
// default of 1.
MStatus StandardMaterial::shouldSave(const MPlug& plug, bool& isSaving) {
  if (plug == materialVersion)
    MARLOX_CHECK_MSTATUS(MPlug(thisMObject(), materialVersion).setValue(kCurrentVersion), kSource);
  return MPxNode::shouldSave(plug, isSaving);
}

}  // namespace Galvor
