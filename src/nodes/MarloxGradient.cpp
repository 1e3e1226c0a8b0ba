/*
 * Translates a node into the renderer's two-colour gradient. Both colours are sent whether typed
 * or connected, while the coordinates come only from a connection; there is no map channel here
 * and no lookup is made in its place.
 */
#include "nodes/MarloxGradient.h"

#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject Gradient::uvCoord;
MObject Gradient::color0;
MObject Gradient::color1;
MObject Gradient::out;

void* Gradient::creator() { return new Gradient(); }

MStatus Gradient::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  addValueNodeAttributes({{&uvCoord, "uvCoord", "uv", T::Float2, {0, 0, 0}, R::Input},
                          {&color0, "color0", "c0", T::Color, {0, 0, 0}, R::Input},
                          {&color1, "color1", "c1", T::Color, {1, 1, 1}, R::Input},
                          {&out, "out", "o", T::Color, {0, 0, 0}, R::Output}},
                         out, &addAttribute, &attributeAffects, "MarloxGradient");
  return MS::kSuccess;
}

mxo::Value Gradient::getValue(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::ValueNode gradient(scope.getMaterialSystem(), QEL_MATERIAL_NODE_GRADIENT_TEXTURE);
  // Reading the plug's own (0, 0) would give every point the same coordinate, and so one flat
  // colour.
  gradient.setValue("uv", scope.getConnectedValue(MPlug(self, uvCoord)));
  gradient.setValue("color0", scope.getValue(MPlug(self, color0)));
  gradient.setValue("color1", scope.getValue(MPlug(self, color1)));
  return mxo::Value(gradient);
}

}  // namespace Galvor
