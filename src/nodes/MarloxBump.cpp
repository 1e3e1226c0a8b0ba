/*
 * Turns the network feeding a node's colour into a renderer map node with an optional strength.
 * Bump passes its own handles and renderer type to two free functions, which hold no state and so
 * serve another class equally well. onFileLoaded turns a stored file name into a network on the
 * colour, which getValue then finds as an ordinary connection.
 */
#include "nodes/MarloxBump.h"

#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "wrapper/MarloxError.h"
#include "wrapper/Node.h"

namespace Galvor {

namespace {

// A value carried by a node fails the first test, so it is sent even if it would evaluate to 1.
bool isConstantOne(const mxo::Value& v) {
  return v.isConstant() && v.x == 1.0f && v.y == 1.0f && v.z == 1.0f && v.w == 1.0f;
}

}  // namespace

MObject Bump::color;
MObject Bump::filename;
MObject Bump::strength;
MObject Bump::out;

void* Bump::creator() { return new Bump(); }

MStatus Bump::initialize() {
  initializeNormalInputNode(color, filename, strength, out, &addAttribute, &attributeAffects, "MarloxBump");
  return MS::kSuccess;
}

void Bump::onFileLoaded() { convertFilenameToFileTexture(filename, color); }

mxo::Value Bump::getValue(Scope& scope) {
  return normalInputNodeValue(scope, thisMObject(), color, strength, QEL_MATERIAL_NODE_BUMP_MAP);
}

void initializeNormalInputNode(MObject& color, MObject& filename, MObject& strength, MObject& out,
                               AddAttributeFunction add, AttributeAffectsFunction affects, const char* source) {
  using T = ValueAttributeType;
  using R = AttributeRole;
  ValueAttribute file{&filename, "filename", "src", T::String, {0, 0, 0}, R::Setting};
  // These flags are set before the list below copies the entry; setting them later would not reach
  // the attribute.
  file.usedAsFilename = true;
  file.legacy = true;
  addValueNodeAttributes({{&color, "color", "c", T::Color, {0, 0, 0}, R::Input},
                          file,
                          {&strength, "strength", "str", T::Float, {1}, R::Input, true, 0, 1},
                          {&out, "out", "o", T::Color, {0, 0, 0}, R::Output}},
                         out, add, affects, source);
}

mxo::Value normalInputNodeValue(Scope& scope, const MObject& node, const MObject& color, const MObject& strength,
                                unsigned rendererType) {
  // Only a node that feeds the colour makes a map; a constant colour bends
  // nothing, so it is not sent.
  const mxo::Value source = scope.getConnectedValue(MPlug(node, color));
  // Leaving before the map is constructed avoids making a renderer node that nothing would use.
  if (!source.isConstant() && !source.node.isValid()) return mxo::Value();
  const mxo::ValueNode map(scope.getMaterialSystem(), rendererType);
  if (!source.isConstant()) {
    // The next call hands the renderer a bare handle, so the map's data also holds the source
    // node.
    map.data()->keepAlive.insert(source.node);
    checkStatus(qelMaterialNodeSetInputN(map.getHandle(), "color", source.node.getHandle()));
  }
  // At strength 1 the renderer's own default applies.
  const mxo::Value scale = scope.getValue(MPlug(node, strength));
  if (!isConstantOne(scale)) map.setValue("bumpscale", scale);
  return mxo::Value(map);
}

}  // namespace Galvor
