/*
 * Implements the tests and operators on values. The arithmetic only looks for a material system
 * among the operands and hands the work to it; constants have none, so they go to an empty one.
 */
#include "wrapper/Value.h"

namespace mxo {

namespace {

MaterialSystem systemOf(const Value& a, const Value& b) {
  MaterialSystem ms = a.getMaterialSystem();
  if (!ms.isValid()) ms = b.getMaterialSystem();
  return ms;
}

}  // namespace

bool Value::nonZero() const {
  // Squares keep components of opposite sign from cancelling: (1, -1, 0, 0) gives 2, not 0.
  if (kind == kConstant) return x * x + y * y + z * z + w * w > 0;
  return node.isValid();
}

bool Value::nonZeroXYZ() const {
  // Leaves w out, so (0, 0, 0, 1) counts as zero here but not in nonZero.
  if (kind == kConstant) return x * x + y * y + z * z > 0;
  return node.isValid();
}

// A constant zero still wins over other; only a null value gives way.
Value Value::operator|(const Value& other) const { return (kind == kConstant || node.isValid()) ? *this : other; }

MaterialSystem Value::getMaterialSystem() const {
  if (kind == kConstant || !node.isValid()) return MaterialSystem();
  return node.getMaterialSystem();
}

Value Value::selectX() const { return getMaterialSystem().valueSelectX(*this); }
Value Value::selectY() const { return getMaterialSystem().valueSelectY(*this); }
Value Value::selectZ() const { return getMaterialSystem().valueSelectZ(*this); }

Value operator+(const Value& a, const Value& b) { return systemOf(a, b).valueAdd(a, b); }
Value operator-(const Value& a, const Value& b) { return systemOf(a, b).valueSub(a, b); }
Value operator*(const Value& a, const Value& b) { return systemOf(a, b).valueMul(a, b); }
Value operator/(const Value& a, const Value& b) { return systemOf(a, b).valueDiv(a, b); }
Value operator-(const Value& v) { return v.getMaterialSystem().valueNegate(v); }

}  // namespace mxo
