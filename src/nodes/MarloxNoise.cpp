/*
 * Sets up a noise texture node's attributes and, on translation, builds one renderer noise node in
 * the scope's material system and hands it back wrapped as a value.
 */
#include "nodes/MarloxNoise.h"

#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject Noise::uvCoord;
MObject Noise::color;
MObject Noise::out;

void* Noise::creator() { return new Noise(); }

MStatus Noise::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  addValueNodeAttributes({{&uvCoord, "uvCoord", "uv", T::Float2, {0, 0, 0}, R::Input},
                          {&color, "color", "c", T::Color, {0.644f, 0.644f, 0.644f}, R::Input},
                          {&out, "out", "o", T::Color, {0, 0, 0}, R::Output}},
                         out, &addAttribute, &attributeAffects, "MarloxNoise");
  return MS::kSuccess;
}

mxo::Value Noise::getValue(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::ValueNode noise(scope.getMaterialSystem(), QEL_MATERIAL_NODE_NOISE2D_TEXTURE);
  // Asks for a connection, not the attribute's own (0, 0): sent as a constant, that would give the
  // whole surface one and the same coordinate.
  noise.setValue("uv", scope.getConnectedValue(MPlug(self, uvCoord)));
  noise.setValue("color", scope.getValue(MPlug(self, color)));
  return mxo::Value(noise);
}

}  // namespace Galvor
