/*
 * Supplies the type enum that numeric attributes are declared with, and wraps the data objects
 * holding several numbers at once. Such an object is made for one Type by create, then filled and
 * read through the two- and three-number overloads.
 */
#pragma once
// Numeric data: the kinds of numeric attributes, and compound numeric values
// (k3Float ...) as data objects.

#include <maya/MFnData.h>

class OPENMAYA_EXPORT MFnNumericData : public MFnData {
 public:
  enum Type {
    kInvalid,
    kBoolean,
    kByte,
    kChar,
    kShort,
    k2Short,
    k3Short,
    kLong,
    // An alias, not a further value: kLong is 7, so kInt is 7 too and k2Long after it is 8. A
    // switch that lists both names of a pair does not compile.
    kInt = kLong,
    k2Long,
    k2Int = k2Long,
    k3Long,
    k3Int = k3Long,
    kInt64,
    kAddr,
    kFloat,
    k2Float,
    k3Float,
    kDouble,
    k2Double,
    k3Double,
    k4Double,
    kLast
  };

  MFnNumericData() = default;
  MFnNumericData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kNumericData; }

  MObject create(Type dataType, MStatus* status = nullptr);
  Type numericType(MStatus* status = nullptr) const;
  MStatus getData(float& a, float& b) const;
  MStatus getData(float& a, float& b, float& c) const;
  MStatus getData(double& a, double& b) const;
  MStatus getData(double& a, double& b, double& c) const;
  MStatus getData(int& a, int& b) const;
  MStatus getData(int& a, int& b, int& c) const;
  MStatus setData(float a, float b);
  MStatus setData(float a, float b, float c);
  MStatus setData(double a, double b);
  MStatus setData(double a, double b, double c);
  MStatus setData(int a, int b);
  MStatus setData(int a, int b, int c);

 protected:
  bool compatible(const MObject& object) const override;
};
