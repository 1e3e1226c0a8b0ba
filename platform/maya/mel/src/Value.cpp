/*
 * Holds one MEL value as a type tag plus a field per kind, and converts it to whatever type a
 * caller asks for. The from* factories set the tag and the field that belongs to it, and the
 * accessors switch on the tag to pick the field to read. Conversions share a few helpers: text
 * goes through leadingNumber, doubles through truncToInt and vectors through length. asString and
 * toDisplayString pass the types they don't handle to each other, so a type missing from both
 * would recurse without end.
 */
#include "mel/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace mel {

namespace {

// The number a string starts with, as MEL converts it: leading blanks are
// skipped, then the longest prefix that reads as a number; 0 when none.
double leadingNumber(const std::string& s) {
  const char* begin = s.c_str();
  while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
  // strtod would also read "inf", "nan" and hex floats; MEL reads plain
  // decimal numbers (and 0x.. integers) only.
  const char* p = begin;
  // Only p moves past the sign; begin stays on it, so the hex branch and the final strtod can
  // still see it.
  if (*p == '+' || *p == '-') ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    char* end = nullptr;
    // The sign and the 0x are already passed, so just the digits are read and the sign is put back
    // below: "-0x1F" gives -31.
    long long v = std::strtoll(p + 2, &end, 16);
    if (end == p + 2) return 0;
    return *begin == '-' ? -static_cast<double>(v) : static_cast<double>(v);
  }
  bool digits = false;
  while (*p >= '0' && *p <= '9') { ++p; digits = true; }
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') { ++p; digits = true; }
  }
  // Digits on either side of the point are enough, so "5." and ".5" are numbers, while "." and
  // "abc" give 0.
  if (!digits) return 0;
  if (*p == 'e' || *p == 'E') {
    // q looks ahead and p follows only when the exponent has a digit, so "3e" reads as 3 and
    // "2e+x" as 2.
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (*q >= '0' && *q <= '9') {
      while (*q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  return std::strtod(std::string(begin, p).c_str(), nullptr);
}

// Cuts toward zero (-2.7 gives -2) and clamps to the int range, because casting an out-of-range
// double is undefined. NaN has to be tested first: it fails both comparisons and would reach the
// cast.
int truncToInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

double length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

std::string vecString(const Vec3& v) {
  return formatFloat(v.x) + " " + formatFloat(v.y) + " " + formatFloat(v.z);
}

// Puts single spaces between items and none at the ends; an empty list gives an empty string.
template <typename T, typename F>
std::string join(const std::vector<T>& items, F toText) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ' ';
    out += toText(items[i]);
  }
  return out;
}

}  // namespace

// Ten significant digits without trailing zeros, so 0.1 + 0.2 prints as 0.3 and 10000000000 as
// 1e+10. NaN and the infinities are spelled out by hand because printf's text for them differs
// between platforms.
std::string formatFloat(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return "0";  // also -0
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Wraps the text in double quotes and escapes backslash, quote, newline, tab and carriage return;
// other characters, including non-ASCII bytes, pass through unchanged.
std::string quoteString(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

Value Value::fromInt(int v) {
  Value r;
  r.type_ = Type::Int;
  r.i_ = v;
  return r;
}

Value Value::fromFloat(double v) {
  Value r;
  r.type_ = Type::Float;
  r.f_ = v;
  return r;
}

Value Value::fromString(std::string v) {
  Value r;
  r.type_ = Type::String;
  r.s_ = std::move(v);
  return r;
}

Value Value::fromVector(Vec3 v) {
  Value r;
  r.type_ = Type::Vector;
  r.v_ = v;
  return r;
}

Value Value::fromMatrix(std::vector<std::vector<double>> rows) {
  Value r;
  r.type_ = Type::Matrix;
  r.matrix_ = std::move(rows);
  return r;
}

Value Value::fromIntArray(std::vector<int> v) {
  Value r;
  r.type_ = Type::IntArray;
  r.ia_ = std::move(v);
  return r;
}

Value Value::fromFloatArray(std::vector<double> v) {
  Value r;
  r.type_ = Type::FloatArray;
  r.fa_ = std::move(v);
  return r;
}

Value Value::fromStringArray(std::vector<std::string> v) {
  Value r;
  r.type_ = Type::StringArray;
  r.sa_ = std::move(v);
  return r;
}

Value Value::fromVectorArray(std::vector<Vec3> v) {
  Value r;
  r.type_ = Type::VectorArray;
  r.va_ = std::move(v);
  return r;
}

// A matrix does not count as an array here, which matches size() giving 1 for it and element()
// giving a void value.
bool Value::isArray() const {
  return type_ == Type::IntArray || type_ == Type::FloatArray || type_ == Type::StringArray ||
         type_ == Type::VectorArray;
}

// A vector converts by its length, so (3, 4, 0) gives 5, and "3.9abc" gives 3. Arrays reach the
// default and give their item count, not their first item; a matrix gives 1.
int Value::asInt() const {
  switch (type_) {
    case Type::Int: return i_;
    case Type::Float: return truncToInt(f_);
    case Type::String: return truncToInt(leadingNumber(s_));
    case Type::Vector: return truncToInt(length(v_));
    case Type::Void: return 0;
    default: return static_cast<int>(size());
  }
}

double Value::asFloat() const {
  switch (type_) {
    case Type::Int: return i_;
    case Type::Float: return f_;
    case Type::String: return leadingNumber(s_);
    case Type::Vector: return length(v_);
    case Type::Void: return 0;
    default: return static_cast<double>(size());
  }
}

std::string Value::asString() const {
  switch (type_) {
    case Type::Int: return std::to_string(i_);
    case Type::Float: return formatFloat(f_);
    case Type::String: return s_;
    case Type::Void: return std::string();
    default: return toDisplayString();
  }
}

Vec3 Value::asVector() const {
  switch (type_) {
    case Type::Vector: return v_;
    case Type::Int:
    // A scalar fills all three components: 2 becomes (2, 2, 2).
    case Type::Float: {
      double d = asFloat();
      return Vec3{d, d, d};
    }
    case Type::String: {
      // "1 2 3", as a vector prints.
      Vec3 r;
      double* parts[3] = {&r.x, &r.y, &r.z};
      const char* p = s_.c_str();
      // strtod skips the blanks before each number, and end == p means it found none. Parsing
      // stops there and the remaining components keep their initial values; text after the third
      // number is ignored.
      for (double* part : parts) {
        char* end = nullptr;
        double d = std::strtod(p, &end);
        if (end == p) break;
        *part = d;
        p = end;
      }
      return r;
    }
    case Type::IntArray:
    case Type::FloatArray: {
      // Int arrays are widened here so both kinds share the code below. Items past the third are
      // dropped, and a shorter array leaves the later components at their initial values.
      std::vector<double> f = asFloatArray();
      Vec3 r;
      if (f.size() > 0) r.x = f[0];
      if (f.size() > 1) r.y = f[1];
      if (f.size() > 2) r.z = f[2];
      return r;
    }
    case Type::VectorArray: return va_.empty() ? Vec3{} : va_[0];
    default: return Vec3{};
  }
}

// Text is judged by its leading number, so "true" is false and "1" is true. An array is true when
// it has items, even if they are all zero.
bool Value::asBool() const {
  switch (type_) {
    case Type::Void: return false;
    case Type::Int: return i_ != 0;
    case Type::Float: return f_ != 0;
    case Type::String: return leadingNumber(s_) != 0;
    // Tests the components rather than the length, whose squares can underflow to 0 for very small
    // values.
    case Type::Vector: return v_.x != 0 || v_.y != 0 || v_.z != 0;
    case Type::Matrix: return !matrix_.empty();
    default: return size() != 0;
  }
}

// Arrays convert item by item. Any other non-void value becomes a one-item array, so the vector
// (3, 4, 0) gives {5}, its length, whereas asFloatArray gives its three components.
std::vector<int> Value::asIntArray() const {
  switch (type_) {
    case Type::IntArray: return ia_;
    case Type::FloatArray: {
      std::vector<int> r;
      for (double d : fa_) r.push_back(truncToInt(d));
      return r;
    }
    case Type::StringArray: {
      std::vector<int> r;
      for (const std::string& s : sa_) r.push_back(truncToInt(leadingNumber(s)));
      return r;
    }
    case Type::VectorArray: {
      std::vector<int> r;
      for (const Vec3& v : va_) r.push_back(truncToInt(length(v)));
      return r;
    }
    case Type::Void: return {};
    default: return {asInt()};
  }
}

std::vector<double> Value::asFloatArray() const {
  switch (type_) {
    case Type::FloatArray: return fa_;
    case Type::IntArray: return std::vector<double>(ia_.begin(), ia_.end());
    case Type::StringArray: {
      std::vector<double> r;
      for (const std::string& s : sa_) r.push_back(leadingNumber(s));
      return r;
    }
    case Type::VectorArray: {
      std::vector<double> r;
      for (const Vec3& v : va_) r.push_back(length(v));
      return r;
    }
    case Type::Vector: return {v_.x, v_.y, v_.z};
    case Type::Void: return {};
    default: return {asFloat()};
  }
}

// Values that aren't arrays become one string; a whole matrix ends up in a single item.
std::vector<std::string> Value::asStringArray() const {
  switch (type_) {
    case Type::StringArray: return sa_;
    case Type::IntArray: {
      std::vector<std::string> r;
      for (int i : ia_) r.push_back(std::to_string(i));
      return r;
    }
    case Type::FloatArray: {
      std::vector<std::string> r;
      for (double d : fa_) r.push_back(formatFloat(d));
      return r;
    }
    case Type::VectorArray: {
      std::vector<std::string> r;
      for (const Vec3& v : va_) r.push_back(vecString(v));
      return r;
    }
    case Type::Void: return {};
    default: return {asString()};
  }
}

std::vector<Vec3> Value::asVectorArray() const {
  switch (type_) {
    case Type::VectorArray: return va_;
    case Type::IntArray:
    case Type::FloatArray:
    case Type::StringArray: {
      std::vector<Vec3> r;
      // Each item goes through its text form, and a number's text fills only x. An item 7
      // therefore sets x alone, unlike the scalar 7, which asVector spreads over all three
      // components. Float items are also rounded to formatFloat's ten digits on the way.
      for (const std::string& s : asStringArray()) r.push_back(Value::fromString(s).asVector());
      return r;
    }
    case Type::Void: return {};
    default: return {asVector()};
  }
}

// Counts items, not characters or rows: a string or a matrix has size 1 and void has 0.
size_t Value::size() const {
  switch (type_) {
    case Type::Void: return 0;
    case Type::IntArray: return ia_.size();
    case Type::FloatArray: return fa_.size();
    case Type::StringArray: return sa_.size();
    case Type::VectorArray: return va_.size();
    default: return 1;
  }
}

// Reading past the end gives 0, an empty string or a default vector and does not grow the array.
// Values that aren't arrays give void.
Value Value::element(size_t index) const {
  switch (type_) {
    case Type::IntArray: return Value::fromInt(index < ia_.size() ? ia_[index] : 0);
    case Type::FloatArray: return Value::fromFloat(index < fa_.size() ? fa_[index] : 0.0);
    case Type::StringArray: return Value::fromString(index < sa_.size() ? sa_[index] : std::string());
    case Type::VectorArray: return Value::fromVector(index < va_.size() ? va_[index] : Vec3{});
    default: return Value();
  }
}

// Converts v to the array's own item type and grows the array when needed: writing index 4 of a
// two-item int array makes it five long, with 0 at indices 2 and 3. On a value that isn't an array
// the call does nothing.
void Value::setElement(size_t index, const Value& v) {
  switch (type_) {
    case Type::IntArray:
      if (index >= ia_.size()) ia_.resize(index + 1);
      ia_[index] = v.asInt();
      break;
    case Type::FloatArray:
      if (index >= fa_.size()) fa_.resize(index + 1);
      fa_[index] = v.asFloat();
      break;
    case Type::StringArray:
      if (index >= sa_.size()) sa_.resize(index + 1);
      sa_[index] = v.asString();
      break;
    case Type::VectorArray:
      if (index >= va_.size()) va_.resize(index + 1);
      va_[index] = v.asVector();
      break;
    default: break;
  }
}

std::string Value::toDisplayString() const {
  switch (type_) {
    case Type::Vector: return vecString(v_);
    // Rows run together with no mark between them: {{1, 2}, {3, 4}} prints as "1 2 3 4".
    case Type::Matrix: {
      std::string out;
      for (size_t r = 0; r < matrix_.size(); ++r) {
        if (r) out += ' ';
        out += join(matrix_[r], [](double d) { return formatFloat(d); });
      }
      return out;
    }
    case Type::IntArray: return join(ia_, [](int i) { return std::to_string(i); });
    case Type::FloatArray: return join(fa_, [](double d) { return formatFloat(d); });
    case Type::StringArray: return join(sa_, [](const std::string& s) { return s; });
    case Type::VectorArray: return join(va_, [](const Vec3& v) { return vecString(v); });
    default: return asString();
  }
}

// Compares without converting, so int 1 and float 1.0 differ. Floats are compared exactly, and a
// NaN makes a value unequal even to itself.
bool Value::operator==(const Value& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::Void: return true;
    case Type::Int: return i_ == o.i_;
    case Type::Float: return f_ == o.f_;
    case Type::String: return s_ == o.s_;
    case Type::Vector: return v_.x == o.v_.x && v_.y == o.v_.y && v_.z == o.v_.z;
    case Type::Matrix: return matrix_ == o.matrix_;
    case Type::IntArray: return ia_ == o.ia_;
    case Type::FloatArray: return fa_ == o.fa_;
    case Type::StringArray: return sa_ == o.sa_;
    case Type::VectorArray: {
      if (va_.size() != o.va_.size()) return false;
      for (size_t i = 0; i < va_.size(); ++i) {
        if (va_[i].x != o.va_[i].x || va_[i].y != o.va_[i].y || va_[i].z != o.va_[i].z) return false;
      }
      return true;
    }
  }
  // Reached only with a tag that none of the cases above lists.
  return false;
}

}  // namespace mel
