/*
 * Holds steps that materials share at three stages: creating attributes, copying a preview colour
 * during compute, and attaching normal and displacement maps during translation. The caller
 * supplies the function set, data block or shader to work on, and the helpers keep no state
 * between calls. Input that does not apply, such as a null displacement node, leaves the shader
 * unchanged.
 */
#include "nodes/MaterialHelpers.h"

#include <maya/MDataHandle.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>

#include <TolvanePelorin/qel.h>

#include "context/Displacement.h"
#include "context/Scope.h"
#include "nodes/UberMaterialKeys.h"
#include "shell/Log.h"

namespace Galvor {

MObject createColorAttribute(MFnNumericAttribute& fn, const char* name, const char* shortName, float r, float g,
                             float b, AttributeRole role, MStatus& defaultStatus) {
  MObject attribute = fn.createColor(name, shortName);
  // createColor has attached fn to the new attribute, so the role and the default land on it. fn
  // stays attached after the return, and callers may go on adjusting it.
  applyAttributeRole(fn, role);
  defaultStatus = fn.setDefault(r, g, b);
  return attribute;
}

MObject createNumericAttribute(MFnNumericAttribute& fn, const char* name, const char* shortName,
                               MFnNumericData::Type type, double defaultValue, AttributeRole role) {
  MObject attribute = fn.create(name, shortName, type, defaultValue);
  applyAttributeRole(fn, role);
  return attribute;
}

bool isPlugOf(const MPlug& plug, const MObject& attribute) {
  // isChild guards parent(), which has meaning only for a child plug. For a request on outColorR
  // the first comparison fails and the parent matches outColor.
  return plug == attribute || (plug.isChild() && plug.parent() == attribute);
}

void copyColor(const MPlug& plug, MDataBlock& dataBlock, const MObject& input, const MObject& output) {
  MDataHandle in = dataBlock.inputValue(input);  // the colour lives in the handle
  const float3& color = in.asFloat3();
  MDataHandle handle = dataBlock.outputValue(output);
  handle.set(color[0], color[1], color[2]);
  handle.setClean();
  dataBlock.setClean(plug);
}

MObject firstSourceNode(const MObject& node, const MObject& attribute) {
  MStatus status;
  const MPlug plug = MFnDependencyNode(node).findPlug(attribute, true, &status);
  if (!status || plug.isNull()) return MObject();
  MPlugArray sources;
  // The flags true, false ask for the plugs that feed this one, not for those it feeds.
  plug.connectedTo(sources, true, false);
  if (sources.length() == 0) return MObject();
  return sources[0].node();
}

void applyNormalMap(const mxo::Shader& shader, const mxo::Value& normal, const MObject& material) {
  // Both tests come before the read of nodeType, which needs a valid node behind the value.
  if (normal.isConstant() || !normal.getNode().isValid()) return;
  const int type = normal.getNode().data()->nodeType;
  if (type == static_cast<int>(QEL_MATERIAL_NODE_NORMAL_MAP) || type == static_cast<int>(QEL_MATERIAL_NODE_BUMP_MAP))
    shader.setParameter(UberKey::kNormalMap, normal);
  else if (type >= 0)
    logPrint(kLogLevelError, "%s NormalMap: invalid node type %d\n", MFnDependencyNode(material).name().asChar(),
             type);
}

void applyDisplacement(Scope& scope, const mxo::Shader& shader, const MObject& displacementNode) {
  if (displacementNode.isNull()) return;
  // userNode gives null for the host's own node types and the cast gives null for another plug-in
  // class, so both cases end at the next test.
  auto* displacement = dynamic_cast<Displacement*>(MFnDependencyNode(displacementNode).userNode());
  if (!displacement) return;
  // Only the map is used here: the mesh translation applies the heights,
  // subdivision, crease weight and boundary to the shape.
  mxo::Value map;
  float minHeight = 0.0f, maxHeight = 0.0f, creaseWeight = 0.0f;
  int subdivision = 0, boundary = 0;
  if (displacement->getValues(scope, map, minHeight, maxHeight, subdivision, creaseWeight, boundary))
    shader.setParameter(UberKey::kDisplacement, map);
}

}  // namespace Galvor
