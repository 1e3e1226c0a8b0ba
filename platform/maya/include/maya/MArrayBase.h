/*
 * Wraps a std::vector in an array interface with unsigned int indices, whose changing methods
 * report through MStatus. A template holds the vector and all the operations, and a macro derives
 * each named array class from it. Methods that take a position return kFailure and change nothing
 * when it is out of range, while operator[] goes straight to the vector unchecked.
 */
#pragma once
// The shared body of the host's array classes (MIntArray, MStringArray ...):
// a growable array indexed by unsigned int.

#include <initializer_list>
#include <ostream>
#include <vector>

#include <maya/MStatus.h>

namespace mayahost {
namespace detail {

template <class T>
class ArrayBase {
 public:
  ArrayBase() = default;
  // Explicit, so that a bare number never converts silently into an array.
  explicit ArrayBase(unsigned int count, const T& init = T()) : v_(count, init) {}
  ArrayBase(const T* src, unsigned int count) : v_(src, src + count) {}
  // Braces prefer this constructor: with int elements, {3, 0} holds two values, while (3, 0) holds
  // three zeros.
  ArrayBase(std::initializer_list<T> list) : v_(list) {}

  unsigned int length() const { return static_cast<unsigned int>(v_.size()); }
  T operator[](unsigned int i) const { return v_[i]; }
  // The reference is valid only until the vector reallocates, as append, insert or setLength may
  // cause.
  T& operator[](unsigned int i) { return v_[i]; }
  MStatus set(const T& value, unsigned int i) {
    if (i >= v_.size()) return MS::kFailure;
    v_[i] = value;
    return MS::kSuccess;
  }
  MStatus setLength(unsigned int n) {
    v_.resize(n);
    return MS::kSuccess;
  }
  MStatus append(const T& value) {
    v_.push_back(value);
    return MS::kSuccess;
  }
  MStatus insert(const T& value, unsigned int i) {
    // An index equal to the length is accepted and appends.
    if (i > v_.size()) return MS::kFailure;
    v_.insert(v_.begin() + i, value);
    return MS::kSuccess;
  }
  MStatus remove(unsigned int i) {
    if (i >= v_.size()) return MS::kFailure;
    v_.erase(v_.begin() + i);
    return MS::kSuccess;
  }
  MStatus clear() {
    v_.clear();
    return MS::kSuccess;
  }
  // The caller's buffer must hold at least length() elements.
  MStatus get(T* out) const {
    for (size_t i = 0; i < v_.size(); ++i) out[i] = v_[i];
    return MS::kSuccess;
  }
  // Ignored, since std::vector chooses its own growth.
  void setSizeIncrement(unsigned int) {}
  unsigned int sizeIncrement() const { return 1; }

  typename std::vector<T>::iterator begin() { return v_.begin(); }
  typename std::vector<T>::iterator end() { return v_.end(); }
  typename std::vector<T>::const_iterator begin() const { return v_.begin(); }
  typename std::vector<T>::const_iterator end() const { return v_.end(); }

  bool operator==(const ArrayBase& o) const { return v_ == o.v_; }
  bool operator!=(const ArrayBase& o) const { return v_ != o.v_; }

  const std::vector<T>& vec() const { return v_; }
  std::vector<T>& vec() { return v_; }

 protected:
  std::vector<T> v_;
};

template <class T>
std::ostream& operator<<(std::ostream& os, const ArrayBase<T>& a) {
  os << "[";
  for (unsigned int i = 0; i < a.length(); ++i) os << (i ? ", " : "") << a[i];
  return os << "]";
}

}  // namespace detail
}  // namespace mayahost

// Inherited constructors exclude the default one, so it is declared again. The closing semicolon
// is left to the place of use.
#define MAYAHOST_DEFINE_ARRAY(ClassName, ElementType)                          \
  class ClassName : public mayahost::detail::ArrayBase<ElementType> {          \
   public:                                                                     \
    using mayahost::detail::ArrayBase<ElementType>::ArrayBase;                 \
    ClassName() = default;                                                     \
    MStatus copy(const ClassName& other) {                                     \
      v_ = other.v_;                                                           \
      return MS::kSuccess;                                                     \
    }                                                                          \
  }
