/*
 * Implements the list that pairs shader parameters with node attributes, and the default answers
 * of two shading override classes. getCustomMappings receives the list for filling and
 * updateShader receives it read-only; both do nothing until overridden. The surface class builds
 * on the general one and adds names for colour, transparency and bump.
 */
#include <maya/MPxShadingNodeOverride.h>
#include <maya/MPxSurfaceShadingNodeOverride.h>

#include <maya/MAttributeParameterMapping.h>
#include <maya/MShaderInstance.h>

namespace MHWRender {

MAttributeParameterMapping::MAttributeParameterMapping(const MString& parameterName, const MString& attributeName,
                                                       bool allowConnection, bool allowRename)
    : parameterName_(parameterName),
      attributeName_(attributeName),
      allowConnection_(allowConnection),
      allowRename_(allowRename) {}

// Copies the entry out; with an index past the end, mapping keeps its old value.
MStatus MAttributeParameterMappingList::getMapping(unsigned int index, MAttributeParameterMapping& mapping) const {
  if (index >= mappings_.size()) return MS::kFailure;
  mapping = mappings_[index];
  return MS::kSuccess;
}

const MAttributeParameterMapping* MAttributeParameterMappingList::findByParameterName(
    const MString& parameterName) const {
  // The first match wins if a name occurs twice. The pointer leads into the list's own storage, so
  // look it up again after the list changes.
  for (const MAttributeParameterMapping& m : mappings_)
    if (m.parameterName() == parameterName) return &m;
  return nullptr;
}

// Unlike getMapping, this hands out the entry itself, so changes made through it reach the list.
MAttributeParameterMapping* MAttributeParameterMappingList::at(unsigned int index) {
  return index < mappings_.size() ? &mappings_[index] : nullptr;
}

MPxShadingNodeOverride::MPxShadingNodeOverride(const MObject&) {}
MPxShadingNodeOverride::~MPxShadingNodeOverride() = default;
// An override that supports another draw API has to announce it here.
DrawAPI MPxShadingNodeOverride::supportedDrawAPIs() const { return kOpenGL; }
bool MPxShadingNodeOverride::allowConnections() const { return true; }
void MPxShadingNodeOverride::getCustomMappings(MAttributeParameterMappingList&) {}
MString MPxShadingNodeOverride::outputForConnection(const MPlug&, const MPlug&) { return MString(); }
bool MPxShadingNodeOverride::valueChangeRequiresFragmentRebuild(const MPlug*) const { return false; }
void MPxShadingNodeOverride::updateDG() {}
void MPxShadingNodeOverride::updateShader(MShaderInstance&, const MAttributeParameterMappingList&) {}

MPxSurfaceShadingNodeOverride::MPxSurfaceShadingNodeOverride(const MObject& obj) : MPxShadingNodeOverride(obj) {}
MPxSurfaceShadingNodeOverride::~MPxSurfaceShadingNodeOverride() = default;
MString MPxSurfaceShadingNodeOverride::primaryColorParameter() const { return MString(); }
MString MPxSurfaceShadingNodeOverride::transparencyParameter() const { return MString(); }
MString MPxSurfaceShadingNodeOverride::bumpAttribute() const { return MString(); }

}  // namespace MHWRender
