/*
 * Gives typed access to one attribute value of a node: a bound handle records the node, the
 * attribute, the element indices and whether it is for output, the "as" methods read and the set
 * overloads write. The overload chosen follows the argument's C++ type, and the named setters fix
 * that type before forwarding to set.
 */
#pragma once
// One value of a node's data block, inside MPxNode::compute.

#include <vector>

#include <maya/MFloatMatrix.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

namespace mayahost {
namespace detail {
// Declared here because the friend declaration below uses its qualified name.
struct Access;
}
}  // namespace mayahost

class OPENMAYA_EXPORT MDataHandle {
 public:
  MDataHandle() = default;

  bool asBool() const;
  char asChar() const;
  short asShort() const;
  int asInt() const;
  int asLong() const { return asInt(); }
  float asFloat() const;
  double asDouble() const;
  MString asString() const;
  float3& asFloat3();
  double3& asDouble3();
  MFloatVector& asFloatVector();
  MVector& asVector();
  const MMatrix& asMatrix() const;
  const MFloatMatrix& asFloatMatrix() const;
  MObject data() const;

  void set(bool v);
  void set(char v);
  void set(short v);
  void set(int v);
  void set(float v);
  void set(double v);
  void set(const MString& v);
  void set(float a, float b);
  void set(double a, double b);
  void set(float a, float b, float c);
  void set(double a, double b, double c);
  void set(const MFloatVector& v);
  void set(const MVector& v);
  void set(const MMatrix& v);
  void set(const MFloatMatrix& v);
  MStatus set(const MObject& data);
  void setBool(bool v) { set(v); }
  void setInt(int v) { set(v); }
  void setShort(short v) { set(v); }
  // setFloat(1) reaches the float overload, whereas set(1) picks the int one.
  void setFloat(float v) { set(v); }
  void setDouble(double v) { set(v); }
  // A string literal passed here becomes an MString; passed to set it would pick the bool
  // overload, as pointer to bool is a built-in conversion and ranks first.
  void setString(const MString& v) { set(v); }
  void setMMatrix(const MMatrix& v) { set(v); }
  void set2Float(float a, float b) { set(a, b); }
  void set2Double(double a, double b) { set(a, b); }
  void set3Float(float a, float b, float c) { set(a, b, c); }
  void set3Double(double a, double b, double c) { set(a, b, c); }
  void setClean();

  MDataHandle child(const MObject& attribute);
  MObject attribute() const { return attr_; }
  bool isNumeric() const;

 private:
  friend struct mayahost::detail::Access;
  // The handle of one plug's value: read for input, written back for output.
  MDataHandle(const MObject& node, const MObject& attr, std::vector<int> indices, bool output)
      : node_(node), attr_(attr), indices_(std::move(indices)), output_(output) {}

  MObject node_;
  MObject attr_;
  std::vector<int> indices_;
  bool output_ = false;
  float f3_[3] = {0, 0, 0};
  double d3_[3] = {0, 0, 0};
  MFloatVector fv_;
  MVector v_;
  // Mutable, so const methods such as asMatrix may write to it.
  mutable MMatrix m_;
  mutable MFloatMatrix fm_;
};
