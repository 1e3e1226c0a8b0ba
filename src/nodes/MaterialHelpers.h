#pragma once
// Small steps that several of the plug-in's materials share: their
// attribute set-up, their preview computations, and the normal-map and
// displacement rules of the uber-material-based materials.

#include <maya/MDataBlock.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include "nodes/ShadingNodeCatalogue.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace Galvor {

class Scope;
class ShaderNode;

// A colour attribute with its role and default; the status of setDefault
// goes to defaultStatus for the caller to report.
MObject createColorAttribute(MFnNumericAttribute& fn, const char* name, const char* shortName, float r, float g,
                             float b, AttributeRole role, MStatus& defaultStatus);
// A numeric attribute of the type with its role.
MObject createNumericAttribute(MFnNumericAttribute& fn, const char* name, const char* shortName,
                               MFnNumericData::Type type, double defaultValue, AttributeRole role);

// Whether the plug is the attribute's or one of its children's.
bool isPlugOf(const MPlug& plug, const MObject& attribute);
// outColor from a colour input: writes the three floats, marks the output
// handle and the plug clean.
void copyColor(const MPlug& plug, MDataBlock& dataBlock, const MObject& input, const MObject& output);

// The node that feeds the attribute's plug of the node (its first source);
// the null object when none does.
MObject firstSourceNode(const MObject& node, const MObject& attribute);

// The normal-map rule of the uber materials: a NORMAL_MAP or BUMP_MAP value
// node goes on the normal-map key; any other node of a known type (0 or
// more) is refused with an error line naming the material node and the
// type; a constant or a node of no known type is left out silently.
void applyNormalMap(const mxo::Shader& shader, const mxo::Value& normal, const MObject& material);
// The map of a displacement node ("QELDisplacement") set on the uber
// material's displacement key when the node gives a valid one; nothing for
// a null object or another node type.
void applyDisplacement(Scope& scope, const mxo::Shader& shader, const MObject& displacementNode);

}  // namespace Galvor
