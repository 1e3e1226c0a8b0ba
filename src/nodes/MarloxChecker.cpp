/*
 * Builds a renderer checker over shifted texture coordinates, and supplies the coordinate fallback
 * that other nodes can call too. getValue makes the checker, gets coordinates from uvOrLookup and
 * sets their sum with the shift as the "uv" input.
 */
#include "nodes/MarloxChecker.h"

#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject Checker::uvCoord;
MObject Checker::out;
MObject Checker::mapChannel;

void* Checker::creator() { return new Checker(); }

MStatus Checker::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  addValueNodeAttributes({{&uvCoord, "uvCoord", "uv", T::Float2, {0, 0, 0}, R::Input},
                          {&out, "out", "o", T::Color, {0, 0, 0}, R::Output},
                          {&mapChannel, "mapChannel", "mc", T::Enum, {0}, R::Setting, false, 0, 0, {{"0", 0}, {"1", 1}}}},
                         out, &addAttribute, &attributeAffects, "MarloxChecker");
  return MS::kSuccess;
}

mxo::Value Checker::getValue(Scope& scope) {
  const mxo::ValueNode checker(scope.getMaterialSystem(), QEL_MATERIAL_NODE_CHECKER_TEXTURE);
  const mxo::Value uv = uvOrLookup(scope, thisMObject(), uvCoord, mapChannel);
  // A coordinate of -0.25 becomes 127.75, and 0.25 becomes 128.25.
  checker.setValue("uv", uv + mxo::Value(128.0f));
  return mxo::Value(checker);
}

mxo::Value uvOrLookup(Scope& scope, const MObject& node, const MObject& uvCoord, const MObject& mapChannel) {
  const int channel = readIntegerSetting(node, mapChannel);
  // Only a connection is asked for, so an unconnected plug gives neither a constant nor a node and
  // selects the fallback; its own (0, 0) would pin the whole surface to one coordinate.
  const mxo::Value connected = scope.getConnectedValue(MPlug(node, uvCoord));
  // The lookup is made only when it is used.
  if (connected.isConstant() || connected.node.isValid()) return connected;
  return scope.getMaterialSystem().valueLookupUV(channel);
}

}  // namespace Galvor
