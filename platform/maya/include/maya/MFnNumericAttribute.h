/*
 * Creates numeric attributes and edits their limits and defaults through one function set. A
 * creator returns the attribute object, and the setters and getters then work on the attribute the
 * set is attached to. The C++ argument types and their number choose among the overloads, while
 * the attribute's own kind is the MFnNumericData::Type given at creation.
 */
#pragma once
// Numeric attributes: one number, or a compound of two to four (colours, points).

#include <maya/MFnAttribute.h>
#include <maya/MFnNumericData.h>

class OPENMAYA_EXPORT MFnNumericAttribute : public MFnAttribute {
 public:
  MFnNumericAttribute() = default;
  MFnNumericAttribute(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kNumericAttribute; }

  // The status comes fifth, so a caller who wants it must also spell out the default, as in
  // create("size", "sz", MFnNumericData::kFloat, 0.0, &status).
  MObject create(const MString& fullName, const MString& briefName, MFnNumericData::Type unitType,
                 double defaultValue = 0, MStatus* status = nullptr);
  // Three float children "<name>R", "<name>G", "<name>B" (short names
  // "<brief>r", "<brief>g", "<brief>b"), used as a colour.
  MObject createColor(const MString& fullName, const MString& briefName, MStatus* status = nullptr);
  // Three float children "<name>X", "<name>Y", "<name>Z" (short names in x, y, z).
  MObject createPoint(const MString& fullName, const MString& briefName, MStatus* status = nullptr);
  // A numeric compound of existing numeric attributes.
  MObject create(const MString& fullName, const MString& briefName, const MObject& child1,
                 const MObject& child2, const MObject& child3 = MObject::kNullObj, MStatus* status = nullptr);

  MFnNumericData::Type unitType(MStatus* status = nullptr) const;

  MStatus setMin(double v);
  MStatus setMin(double a, double b);
  MStatus setMin(double a, double b, double c);
  MStatus setMax(double v);
  MStatus setMax(double a, double b);
  MStatus setMax(double a, double b, double c);
  MStatus setSoftMin(double v);
  MStatus setSoftMax(double v);
  bool hasMin(MStatus* status = nullptr) const;
  bool hasMax(MStatus* status = nullptr) const;
  bool hasSoftMin(MStatus* status = nullptr) const;
  bool hasSoftMax(MStatus* status = nullptr) const;
  // Limits are read back as double whatever the attribute's kind. The parameters are non-const
  // references, so a float variable does not compile here.
  MStatus getMin(double& v) const;
  MStatus getMin(double& a, double& b, double& c) const;
  MStatus getMax(double& v) const;
  MStatus getMax(double& a, double& b, double& c) const;
  MStatus getSoftMin(double& v) const;
  MStatus getSoftMax(double& v) const;

  // Overload choice follows the argument types exactly: setDefault(1) takes the int form and
  // setDefault(1.0f) the float one. Mixed pairs such as setDefault(1, 0.5) are ambiguous and do
  // not compile.
  MStatus setDefault(bool v);
  MStatus setDefault(int v);
  MStatus setDefault(float v);
  MStatus setDefault(double v);
  MStatus setDefault(int a, int b);
  MStatus setDefault(float a, float b);
  MStatus setDefault(double a, double b);
  MStatus setDefault(int a, int b, int c);
  MStatus setDefault(float a, float b, float c);
  MStatus setDefault(double a, double b, double c);
  MStatus getDefault(bool& v) const;
  MStatus getDefault(int& v) const;
  MStatus getDefault(float& v) const;
  MStatus getDefault(double& v) const;
  MStatus getDefault(float& a, float& b, float& c) const;
  MStatus getDefault(double& a, double& b, double& c) const;

 protected:
  bool compatible(const MObject& object) const override;
};
