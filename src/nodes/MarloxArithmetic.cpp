/*
 * Declares an arithmetic node's attributes to Maya and translates the node into a renderer value.
 * initialize fills the static attribute handles, which getValue later uses to find the plugs on
 * its own node, so it has to run first.
 */
#include "nodes/MarloxArithmetic.h"

#include <maya/MPlug.h>

#include "context/Scope.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject Arithmetic::inputA;
MObject Arithmetic::inputB;
MObject Arithmetic::operation;
MObject Arithmetic::out;

void* Arithmetic::creator() { return new Arithmetic(); }

MStatus Arithmetic::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  // The number beside each name is what the attribute holds, not its place in the list, so entries
  // may be reordered but a changed number selects another operation.
  const std::vector<ValueEnumField> operations = {
      {"Add", 0},          {"Subtract", 1}, {"Multiply", 2},    {"Divide", 3},        {"Absolute", 25},
      {"Magnitude", 13},   {"Pow", 15},     {"Mix", 20},        {"Dot Product", 11},  {"Cross Product", 12},
      {"Sin", 4},          {"Cos", 5},      {"Tan", 6},         {"ArcSin", 17},       {"ArcCos", 16},
      {"ArcTan", 18},      {"Select X", 7}, {"Select Y", 8},    {"Select Z", 9},      {"Combine", 10},
      {"Brightness", 19}};
  addValueNodeAttributes({{&inputA, "inputA", "a", T::Point, {0, 0, 0}, R::Input},
                          {&inputB, "inputB", "b", T::Point, {0, 0, 0}, R::Input},
                          {&operation, "operation", "fn", T::Enum, {0}, R::Setting, false, 0, 0, operations},
                          {&out, "out", "o", T::Point, {0, 0, 0}, R::Output}},
                         out, &addAttribute, &attributeAffects, "MarloxArithmetic");
  return MS::kSuccess;
}

mxo::Value Arithmetic::getValue(Scope& scope) {
  const MObject self = thisMObject();
  // Read from the node as a plain integer, while the operands go through the scope. Choosing
  // "Absolute", fifth in the list, therefore passes 25.
  const auto op = static_cast<unsigned>(readIntegerSetting(self, operation));
  const mxo::Value a = scope.getValue(MPlug(self, inputA));
  const mxo::Value b = scope.getValue(MPlug(self, inputB));
  return mxo::Value(mxo::ArithmeticNode(scope.getMaterialSystem(), op, a, b));
}

}  // namespace Galvor
