#pragma once
// A MEL value: the result of an expression, the content of a variable, an
// argument of a command. MEL's types are int (32-bit), float (double
// precision), string, vector (three floats), matrix and the arrays of int,
// float, string and vector.

#include <string>
#include <vector>

namespace mel {

enum class Type {
  Void,         // a statement or a command with no result
  Int,
  Float,
  String,
  Vector,
  Matrix,
  IntArray,
  FloatArray,
  StringArray,
  VectorArray,
};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

class Value {
 public:
  Value() = default;  // Void
  static Value fromInt(int v);
  static Value fromFloat(double v);
  static Value fromString(std::string v);
  static Value fromVector(Vec3 v);
  static Value fromMatrix(std::vector<std::vector<double>> rows);
  static Value fromIntArray(std::vector<int> v);
  static Value fromFloatArray(std::vector<double> v);
  static Value fromStringArray(std::vector<std::string> v);
  static Value fromVectorArray(std::vector<Vec3> v);

  Type type() const { return type_; }
  bool isVoid() const { return type_ == Type::Void; }
  bool isArray() const;
  bool isNumeric() const { return type_ == Type::Int || type_ == Type::Float; }

  // Conversions follow MEL: a string converts to the number it starts with
  // (0 when none), a number prints in MEL's shortest form ("1", "0.5"), a
  // float converts to int by truncation, an array converts to its size when
  // tested as a condition.
  int asInt() const;
  double asFloat() const;
  std::string asString() const;
  Vec3 asVector() const;
  bool asBool() const;

  std::vector<int> asIntArray() const;
  std::vector<double> asFloatArray() const;
  std::vector<std::string> asStringArray() const;
  std::vector<Vec3> asVectorArray() const;
  const std::vector<std::vector<double>>& matrixRows() const { return matrix_; }

  // Number of elements of an array value, 1 for a scalar, 0 for Void.
  size_t size() const;

  // One element of an array ($a[i]), of the element type; an index past the
  // end reads as that type's default (0, "", <<0, 0, 0>>). Void for a
  // value that is not an array.
  Value element(size_t index) const;
  // Sets one element, converted to the element type; writing past the end
  // grows the array with defaults. No effect on a value that is not an array.
  void setElement(size_t index, const Value& v);

  // The text the host prints for a command result ("1 2 3" for an array,
  // each element on its own with a blank between).
  std::string toDisplayString() const;

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

 private:
  Type type_ = Type::Void;
  int i_ = 0;
  double f_ = 0;
  std::string s_;
  Vec3 v_;
  std::vector<int> ia_;
  std::vector<double> fa_;
  std::vector<std::string> sa_;
  std::vector<Vec3> va_;
  std::vector<std::vector<double>> matrix_;
};

// Formats a double the way MEL prints floats (no trailing zeros, "0" for 0).
std::string formatFloat(double v);

// Writes text as a MEL string literal, quotes included: backslash, double
// quote, new line, tab and carriage return are escaped.
std::string quoteString(const std::string& text);

}  // namespace mel
