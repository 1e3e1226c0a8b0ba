// The value arithmetic of MaterialSystem: short cuts first, in the order
// given, then constant folding, then an arithmetic node on this material
// system.

#include <algorithm>
#include <cmath>

#include <TolvanePelorin/qel.h>

#include "wrapper/MaterialSystem.h"
#include "wrapper/Value.h"

namespace mxo {

namespace {

bool bothConstant(const Value& a, const Value& b) { return a.isConstant() && b.isConstant(); }

// The test is exact and covers w: (1, 1, 1, 0) is not one, since multiplying by it clears w.
bool isOne(const Value& v) { return v.isConstant() && v.x == 1.0f && v.y == 1.0f && v.z == 1.0f && v.w == 1.0f; }

bool isZeroConstant(const Value& v) {
  return v.isConstant() && v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f;
}

template <class F>
Value perComponent(const Value& a, const Value& b, F f) {
  return Value(f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w));
}

template <class F>
Value perComponent(const Value& v, F f) {
  return Value(f(v.x), f(v.y), f(v.z), f(v.w));
}

const Value kZero(0.0f, 0.0f, 0.0f, 0.0f);
const Value kOne(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

// A failed creation is reported by the Node constructor; the result then holds no valid node, and
// Node::setValue refuses it as an input.
Value MaterialSystem::arithmetic(unsigned op, const Value& a, const Value& b) const {
  return Value(ArithmeticNode(*this, op, a, b));
}

// A null operand counts as absent: null plus b is b, and two nulls give null. The zero tests come
// before folding, so a node plus zero returns the node itself.
Value MaterialSystem::valueAdd(const Value& a, const Value& b) const {
  if (a.isNull()) return b;
  if (b.isNull()) return a;
  if (!a.nonZero()) return b;
  if (!b.nonZero()) return a;
  if (bothConstant(a, b)) return perComponent(a, b, [](float p, float q) { return p + q; });
  return arithmetic(QEL_MATERIAL_NODE_OP_ADD, a, b);
}

Value MaterialSystem::valueAdd3(const Value& a, const Value& b, const Value& c) const {
  return valueAdd(valueAdd(a, b), c);
}

Value MaterialSystem::valueSub(const Value& a, const Value& b) const {
  // A null a counts as zero, so the result is 0 - b rather than null.
  const Value first = a.isNull() ? kZero : a;
  if (!b.nonZero()) return first;
  if (bothConstant(first, b)) return perComponent(first, b, [](float p, float q) { return p - q; });
  return arithmetic(QEL_MATERIAL_NODE_OP_SUB, first, b);
}

// Null wins over zero here: null times zero is null, whereas valueAdd drops a null operand.
Value MaterialSystem::valueMul(const Value& a, const Value& b) const {
  if (a.isNull() || b.isNull()) return Value();
  if (!a.nonZero() || !b.nonZero()) return kZero;
  if (isOne(b)) return a;
  if (isOne(a)) return b;
  if (bothConstant(a, b)) return perComponent(a, b, [](float p, float q) { return p * q; });
  return arithmetic(QEL_MATERIAL_NODE_OP_MUL, a, b);
}

Value MaterialSystem::valueDiv(const Value& a, const Value& b) const {
  if (a.isNull() || b.isNull()) return Value();
  if (!a.nonZero()) return kZero;
  if (isOne(b)) return a;
  // Folding gives 0 where the divisor is 0: (6, 1, 0, 0) / (3, 0, 1, 1) becomes (2, 0, 0, 0).
  if (bothConstant(a, b)) return perComponent(a, b, [](float p, float q) { return q == 0.0f ? 0.0f : p / q; });
  return arithmetic(QEL_MATERIAL_NODE_OP_DIV, a, b);
}

Value MaterialSystem::valueDot(const Value& a, const Value& b) const {
  if (!a.nonZeroXYZ() || !b.nonZeroXYZ()) return kZero;
  // w takes no part: (1, 2, 3) and (4, 5, 6) give 4 + 10 + 18 = 32.
  if (bothConstant(a, b)) return Value(a.x * b.x + a.y * b.y + a.z * b.z);
  return arithmetic(QEL_MATERIAL_NODE_OP_DOT3, a, b);
}

// Constants are not folded: two nonzero ones still build a node.
Value MaterialSystem::valueCross(const Value& a, const Value& b) const {
  if (!a.nonZero() || !b.nonZero()) return kZero;
  return arithmetic(QEL_MATERIAL_NODE_OP_CROSS3, a, b);
}

// The base is tested first, so a zero base with a zero exponent gives zero, not one.
Value MaterialSystem::valuePow(const Value& a, const Value& b) const {
  if (isZeroConstant(a) || a.isNull()) return a;
  if (isOne(b)) return a;
  if (isZeroConstant(b)) return kOne;
  if (bothConstant(a, b)) return perComponent(a, b, [](float p, float q) { return std::pow(p, q); });
  return arithmetic(QEL_MATERIAL_NODE_OP_POW, a, b);
}

// There is no null short cut: a null operand reaches the node and leaves its input unset. In
// folding, a NaN in a stays, as the comparison is then false.
Value MaterialSystem::valueMin(const Value& a, const Value& b) const {
  if (bothConstant(a, b)) return perComponent(a, b, [](float p, float q) { return p > q ? q : p; });
  return arithmetic(QEL_MATERIAL_NODE_OP_MIN, a, b);
}

Value MaterialSystem::valueMax(const Value& a, const Value& b) const {
  if (bothConstant(a, b)) return perComponent(a, b, [](float p, float q) { return q > p ? q : p; });
  return arithmetic(QEL_MATERIAL_NODE_OP_MAX, a, b);
}

Value MaterialSystem::valueCombine(const Value& a, const Value& b) const {
  if (bothConstant(a, b)) return Value(a.x, b.x, 0.0f, 0.0f);
  return arithmetic(QEL_MATERIAL_NODE_OP_COMBINE, a, b);
}

// The unary operations pass a null second operand, which leaves "color1" unset on the node.
Value MaterialSystem::valueSin(const Value& v) const {
  if (v.isConstant()) return perComponent(v, [](float c) { return std::sin(c); });
  return arithmetic(QEL_MATERIAL_NODE_OP_SIN, v, Value());
}

Value MaterialSystem::valueCos(const Value& v) const {
  if (v.isConstant()) return perComponent(v, [](float c) { return std::cos(c); });
  return arithmetic(QEL_MATERIAL_NODE_OP_COS, v, Value());
}

Value MaterialSystem::valueSelectX(const Value& v) const {
  if (v.isConstant()) return Value(v.x);
  return arithmetic(QEL_MATERIAL_NODE_OP_SELECT_X, v, Value());
}

Value MaterialSystem::valueSelectY(const Value& v) const {
  if (v.isConstant()) return Value(v.y);
  return arithmetic(QEL_MATERIAL_NODE_OP_SELECT_Y, v, Value());
}

Value MaterialSystem::valueSelectZ(const Value& v) const {
  if (v.isConstant()) return Value(v.z);
  return arithmetic(QEL_MATERIAL_NODE_OP_SELECT_Z, v, Value());
}

// The length comes from x, y and z, but w is scaled with them: (3, 4, 0, 5) has length 5 and
// becomes (0.6, 0.8, 0, 1).
Value MaterialSystem::valueNormalize(const Value& v) const {
  if (v.isNull()) return kZero;
  if (v.isConstant()) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated test also catches a NaN length.
    if (!(length > 0)) return kZero;
    float inv = 1.0f / length;
    return perComponent(v, [inv](float c) { return c * inv; });
  }
  return arithmetic(QEL_MATERIAL_NODE_OP_NORMALIZE3, v, Value());
}

Value MaterialSystem::valueNegate(const Value& v) const { return valueSub(kZero, v); }

// A constant (-0.5, 0.3, 1.7, 1) becomes (0, 0.3, 1.7, 1) and then (0, 0.3, 1, 1); a node input
// costs two more nodes.
Value MaterialSystem::valueClamp(const Value& v) const { return valueMin(valueMax(v, kZero), kOne); }

// Each component has its own weight, which is not clamped: 2 and 10 give 2 * 0.75 + 10 * 0.25 = 4
// at weight 0.25, and 14 at weight 1.5.
Value MaterialSystem::valueMix(const Value& a, const Value& b, const Value& weight) const {
  return valueAdd(valueMul(a, valueSub(kOne, weight)), valueMul(b, weight));
}

Value MaterialSystem::valueCombine3(const Value& a, const Value& b, const Value& c) const {
  if (a.isConstant() && b.isConstant() && c.isConstant()) return Value(a.x, b.x, c.x, 0.0f);
  return valueAdd3(valueMul(a, Value(1, 0, 0, 0)), valueMul(valueSelectY(b), Value(0, 1, 0, 0)),
                   valueMul(valueSelectZ(c), Value(0, 0, 1, 0)));
}

// The angle is in radians and turns x towards y: constant (1, 0) by pi/2 gives about (0, 1).
Value MaterialSystem::valueRotateXY(const Value& v, const Value& angle) const {
  if (v.isConstant() && angle.isConstant()) {
    float t = angle.x;
    return Value(v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t), 0.0f, 0.0f);
  }
  // One of the two may still be constant: with a constant angle, sn and cs fold and build no
  // nodes.
  Value sn = valueSin(angle);
  Value cs = valueCos(angle);
  Value x = valueSelectX(v);
  Value y = valueSelectY(v);
  return valueCombine(x * cs - y * sn, x * sn + y * cs);
}

// A constant weight acts through x alone; at 0 or below, or 1 or above, it returns that operand as
// it is, even a null one.
Value MaterialSystem::valueBlend(const Value& a, const Value& b, const Value& weight) const {
  if (weight.isConstant()) {
    if (weight.x <= 0.0f) return a;
    if (weight.x >= 1.0f) return b;
  }
  if (a.isConstant() && b.isConstant() && weight.isConstant()) {
    float t = std::clamp(weight.x, 0.0f, 1.0f);
    return perComponent(a, b, [t](float p, float q) { return (1.0f - t) * p + t * q; });
  }
  ValueNode blend(*this, QEL_MATERIAL_NODE_BLEND_VALUE);
  blend.setValue("color0", a);
  blend.setValue("color1", b);
  blend.setValue("weight", weight);
  return Value(blend);
}

Value MaterialSystem::valueLookupUV(int channel) const {
  ValueNode lookup(*this, QEL_MATERIAL_NODE_INPUT_LOOKUP);
  // Channel 1 selects 5; any other channel, negative ones included, selects 0.
  if (lookup.isValid()) qelMaterialNodeSetInputU(lookup.getHandle(), "value", channel == 1 ? 5u : 0u);
  return Value(lookup);
}

}  // namespace mxo
