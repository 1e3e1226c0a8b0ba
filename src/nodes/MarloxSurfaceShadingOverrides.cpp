/*
 * Draws two node types in the viewport with the host's stock surface fragments, in three stages.
 * fragmentName and, for the standard material, getCustomMappings shape the fragment when it is
 * built; valueChangeRequiresFragmentRebuild names the attribute edits after which that shape is
 * out of date; updateShader then writes forced values onto the finished shader instance. The
 * switches and the type are read from the node by attribute name at each stage, so an attribute
 * tested while building must also be named in the rebuild test.
 */
#include "nodes/MarloxSurfaceShadingOverrides.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MStatus.h>

#include "nodes/MarloxMaterial.h"

namespace {

// The attribute's long name with its full path, without the node's name,
// indices or alias; empty for a null plug.
MString attributeNameOf(const MPlug* plug) {
  if (!plug || plug->isNull()) return MString();
  return plug->partialName(false, false, false, false, true, true);
}

// The node's plug of that name; null when it has none.
MPlug plugNamed(const MObject& node, const char* name) {
  if (node.isNull()) return MPlug();
  MStatus status;
  const MPlug plug = MFnDependencyNode(node).findPlug(name, true, &status);
  // A failed lookup is folded into a null plug, so callers test isNull and need no status.
  return status ? plug : MPlug();
}

// A switch the node lacks reads as off, the same as one set to false.
bool switchOn(const MObject& node, const char* name) {
  const MPlug plug = plugNamed(node, name);
  return !plug.isNull() && plug.asBool();
}

// Sets three floats on a parameter; its status is not examined.
void setColor(MHWRender::MShaderInstance& shader, const MString& parameter, float r, float g, float b) {
  const float value[3] = {r, g, b};
  shader.setParameter(parameter, value);
}

}  // namespace

// The host may rename a fragment's parameters when it joins several fragments into one shader, so
// a value has to be set under the resolved name. Callers skip the write when the answer is empty.
MString resolvedParameterName(const MHWRender::MAttributeParameterMappingList& mappings, const MString& parameter) {
  const MHWRender::MAttributeParameterMapping* mapping = mappings.findByParameterName(parameter);
  return mapping ? mapping->resolvedParameterName() : MString();
}

// ---- The standard material ----------------------------------------------------------

MHWRender::MPxSurfaceShadingNodeOverride* MarloxStandardMaterialNodeOverride::creator(const MObject& obj) {
  // The host takes ownership of the returned object.
  return new MarloxStandardMaterialNodeOverride(obj);
}

MarloxStandardMaterialNodeOverride::MarloxStandardMaterialNodeOverride(const MObject& obj)
    : MPxSurfaceShadingNodeOverride(obj), node_(obj) {}

MarloxStandardMaterialNodeOverride::~MarloxStandardMaterialNodeOverride() = default;

MHWRender::DrawAPI MarloxStandardMaterialNodeOverride::supportedDrawAPIs() const { return MHWRender::kAllDevices; }

bool MarloxStandardMaterialNodeOverride::allowConnections() const { return true; }

MString MarloxStandardMaterialNodeOverride::fragmentName() const { return "mayaBlinnSurface"; }

void MarloxStandardMaterialNodeOverride::getCustomMappings(MHWRender::MAttributeParameterMappingList& mappings) {
  if (node_.isNull()) return;
  const bool diffuse = switchOn(node_, "diffuse");
  const bool emissive = switchOn(node_, "emissive");
  const bool reflections = switchOn(node_, "reflections");
  using Mapping = MHWRender::MAttributeParameterMapping;
  // The last two arguments allow connections and renaming. An empty attribute name leaves the
  // parameter undriven but keeps it in the list, which is how updateShader can still resolve its
  // name and set it: with diffuse off, "color" has no attribute here and is set to white there.
  mappings.append(Mapping("transparency", "", true, true));
  mappings.append(Mapping("color", diffuse ? "diffuseColor" : "", true, true));
  mappings.append(Mapping("incandescence", emissive ? "emissiveColor" : "", true, true));
  mappings.append(Mapping("eccentricity", reflections ? "reflectRoughness" : "", true, true));
  mappings.append(Mapping("specularColor", reflections ? "reflectColor" : "", true, true));
  mappings.append(Mapping("specularRollOff", reflections ? "reflectWeight" : "", true, true));
}

bool MarloxStandardMaterialNodeOverride::valueChangeRequiresFragmentRebuild(const MPlug* plug) const {
  const MString name = attributeNameOf(plug);
  // These are the switches getCustomMappings reads; one more tested there needs its name here, or
  // its mapping would stay as first built.
  return name == "diffuse" || name == "emissive" || name == "reflections";
}

void MarloxStandardMaterialNodeOverride::updateDG() {}

void MarloxStandardMaterialNodeOverride::updateShader(MHWRender::MShaderInstance& shader,
                                                      const MHWRender::MAttributeParameterMappingList& mappings) {
  if (node_.isNull()) return;
  if (switchOn(node_, "transparencyEnable") && mappings.length() > 0) {
    float t = 0.5f;
    const MPlug level = plugNamed(node_, "transparencyLevel");
    // The level becomes an equal grey on all three channels: 0.3 gives (0.3, 0.3, 0.3). A missing
    // or unreadable level gives 0.5, reset here in case the failed read touched t.
    if (level.isNull() || !level.getValue(t)) t = 0.5f;
    const MString name = resolvedParameterName(mappings, "transparency");
    if (name.length() > 0) setColor(shader, name, t, t, t);
    // Marked even when the parameter's name did not resolve, since the flag belongs to the whole
    // instance.
    shader.setIsTransparent(true);
  }
  if (!switchOn(node_, "diffuse")) {
    const MString name = resolvedParameterName(mappings, "color");
    if (name.length() > 0) setColor(shader, name, 1, 1, 1);
  }
  // Black specular removes the highlight, so the undriven roll-off and eccentricity need no values
  // of their own.
  if (!switchOn(node_, "reflections")) {
    const MString name = resolvedParameterName(mappings, "specularColor");
    if (name.length() > 0) setColor(shader, name, 0, 0, 0);
  }
}

MString MarloxStandardMaterialNodeOverride::primaryColorParameter() const { return "color"; }

MString MarloxStandardMaterialNodeOverride::transparencyParameter() const { return "transparency"; }

// ---- The single-type material ---------------------------------------------------------

MHWRender::MPxSurfaceShadingNodeOverride* MarloxMaterialNodeOverride::creator(const MObject& obj) {
  return new MarloxMaterialNodeOverride(obj);
}

MarloxMaterialNodeOverride::MarloxMaterialNodeOverride(const MObject& obj)
    : MPxSurfaceShadingNodeOverride(obj), node_(obj), materialType_(-1) {
  // Only a starting value: updateShader overwrites it, and the other methods call materialType()
  // instead of using the member.
  materialType_ = materialType();
}

MarloxMaterialNodeOverride::~MarloxMaterialNodeOverride() = default;

int MarloxMaterialNodeOverride::materialType() const {
  const MPlug plug = plugNamed(node_, "type");
  if (plug.isNull()) return -1;
  int value = -1;
  // A failed read also answers -1, like a missing plug.
  if (!plug.getValue(value)) return -1;
  return value;
}

MHWRender::DrawAPI MarloxMaterialNodeOverride::supportedDrawAPIs() const { return MHWRender::kAllDevices; }

bool MarloxMaterialNodeOverride::allowConnections() const { return true; }

MString MarloxMaterialNodeOverride::fragmentName() const {
  return materialType() == Galvor::Material::kWard ? "mayaAnisotropicSurface" : "mayaBlinnSurface";
}

bool MarloxMaterialNodeOverride::valueChangeRequiresFragmentRebuild(const MPlug* plug) const {
  // The type picks the fragment in fragmentName, so a new value can need a different one.
  return attributeNameOf(plug) == "type";
}

void MarloxMaterialNodeOverride::updateDG() {}

void MarloxMaterialNodeOverride::updateShader(MHWRender::MShaderInstance& shader,
                                              const MHWRender::MAttributeParameterMappingList&) {
  // Read again: the type may have changed since the override was made, and
  // the forced parameters must be the rebuilt fragment's.
  materialType_ = materialType();
  using M = Galvor::Material;
  switch (materialType_) {
    case M::kMicrofacet:
      // Black "color" takes away the diffuse part and leaves the highlight, here at full roll-off.
      setColor(shader, "color", 0, 0, 0);
      shader.setParameter("specularRollOff", 1.0f);
      break;
    // Ward draws with the anisotropic fragment, while specularRollOff and eccentricity are Blinn
    // inputs, so neither is set.
    case M::kWard: setColor(shader, "color", 0, 0, 0); break;
    case M::kDiffuse:
    case M::kTransparent:
    case M::kEmissive:
    case M::kOrenNayar:
      // The opposite case: the highlight is removed and the diffuse part stays as mapped.
      setColor(shader, "specularColor", 0, 0, 0);
      shader.setParameter("specularRollOff", 0.0f);
      shader.setParameter("eccentricity", 0.0f);
      break;
    default: break;
  }
}

MString MarloxMaterialNodeOverride::primaryColorParameter() const {
  const int type = materialType();
  // updateShader forces "color" to black for these two types, so their visible colour is the
  // specular one.
  if (type == Galvor::Material::kMicrofacet || type == Galvor::Material::kWard) return "specularColor";
  if (type == Galvor::Material::kTransparent) return "transparency";
  return "color";
}

MString MarloxMaterialNodeOverride::transparencyParameter() const {
  // The empty name tells the host that no parameter carries transparency.
  return materialType() == Galvor::Material::kTransparent ? "transparency" : MString();
}
