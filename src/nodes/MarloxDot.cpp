/*
 * Translates a node into the renderer's dot pattern, taking coordinates from a connection or else
 * from a UV set, by way of the helper shared with the checker. The static handles filled by
 * initialize are what getValue uses to reach its own plugs.
 */
#include "nodes/MarloxDot.h"

#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/MarloxChecker.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject Dot::uvCoord;
MObject Dot::uvScale;
MObject Dot::out;
MObject Dot::mapChannel;

void* Dot::creator() { return new Dot(); }

MStatus Dot::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  addValueNodeAttributes({{&uvCoord, "uvCoord", "uv", T::Float2, {0, 0, 0}, R::Input, true, 0.1, 100},
                          {&uvScale, "uvScale", "uvs", T::Float, {1}, R::Input},
                          {&out, "out", "o", T::Color, {0, 0, 0}, R::Output},
                          {&mapChannel, "mapChannel", "mc", T::Enum, {0}, R::Setting, false, 0, 0, {{"0", 0}, {"1", 1}}}},
                         out, &addAttribute, &attributeAffects, "MarloxDot");
  return MS::kSuccess;
}

mxo::Value Dot::getValue(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::ValueNode dot(scope.getMaterialSystem(), QEL_MATERIAL_NODE_DOT_TEXTURE);
  // The enum values of mapChannel are themselves the channel numbers, so the helper can use the
  // stored integer directly.
  dot.setValue("uv", uvOrLookup(scope, self, uvCoord, mapChannel));
  const mxo::Value scale = scope.getValue(MPlug(self, uvScale));
  // A constant 2 is sent, and so is any scale that comes from a node, since its result is not
  // known here.
  const bool one = scale.isConstant() && scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f && scale.w == 1.0f;
  if (!one) dot.setValue("uv_scale", scale);
  return mxo::Value(dot);
}

}  // namespace Galvor
