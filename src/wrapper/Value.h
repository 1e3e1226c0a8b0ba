#pragma once
// What flows into a material input: four constant floats, or the output of a
// value node. Arithmetic on values folds constants on the spot and builds a
// renderer node only when an operand is a node (see MaterialSystem).

#include "wrapper/MaterialSystem.h"
#include "wrapper/Node.h"

namespace mxo {

class Value {
 public:
  static constexpr int kConstant = 0;
  static constexpr int kNode = 1;

  // The null value: a node value without a node.
  Value() : kind(kNode) {}
  // A constant with the float in all four components.
  Value(float v) : x(v), y(v), z(v), w(v), kind(kConstant) {}  // NOLINT: implicit on purpose
  Value(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw), kind(kConstant) {}
  // A node value sharing the node.
  Value(const ValueNode& valueNode) : node(valueNode), kind(kNode) {}  // NOLINT

  bool isConstant() const { return kind == kConstant; }
  // A node value whose node is invalid.
  bool isNull() const { return kind != kConstant && !node.isValid(); }

  // A constant with a non-zero square length (over x, y, z for
  // nonZeroXYZ); a node value whose node is valid.
  bool nonZero() const;
  bool nonZeroXYZ() const;

  // This value when it is a constant or a valid node, otherwise other.
  Value operator|(const Value& other) const;

  ValueNode getNode() const { return node; }
  // The material system of a valid node value, else an empty one.
  MaterialSystem getMaterialSystem() const;

  Value selectX() const;
  Value selectY() const;
  Value selectZ() const;

  ValueNode node;
  float x = 0, y = 0, z = 0, w = 0;
  int kind = kNode;
};

// On the first operand's material system, or on the second's when the first
// has none; two constants fold without one.
Value operator+(const Value& a, const Value& b);
Value operator-(const Value& a, const Value& b);
Value operator*(const Value& a, const Value& b);
Value operator/(const Value& a, const Value& b);
Value operator-(const Value& v);

}  // namespace mxo
