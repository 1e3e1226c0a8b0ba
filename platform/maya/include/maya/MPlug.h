#pragma once
// One attribute of one node (and, for arrays, one element): its value and
// its connections.

#include <vector>

#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace mayahost {
namespace detail {
struct Access;
}
}  // namespace mayahost

class MAngle;
class MDGContext;
class MDistance;
class MPlugArray;
class MIntArray;

class OPENMAYA_EXPORT MPlug {
 public:
  MPlug() = default;
  MPlug(const MObject& node, const MObject& attribute);

  bool isNull(MStatus* status = nullptr) const;
  MObject node(MStatus* status = nullptr) const;
  MObject attribute(MStatus* status = nullptr) const;
  // "node.attr[2].child" with long attribute names.
  MString name(MStatus* status = nullptr) const;
  MString partialName(bool includeNodeName = false, bool includeNonMandatoryIndices = false,
                      bool includeInstancedIndices = false, bool useAlias = false,
                      bool useFullAttributePath = false, bool useLongNames = false,
                      MStatus* status = nullptr) const;
  MString info(MStatus* status = nullptr) const { return name(status); }

  // Values. A plug with an incoming connection reads its source's value.
  bool asBool(MStatus* status = nullptr) const;
  char asChar(MStatus* status = nullptr) const;
  short asShort(MStatus* status = nullptr) const;
  int asInt(MStatus* status = nullptr) const;
  MInt64 asInt64(MStatus* status = nullptr) const;
  float asFloat(MStatus* status = nullptr) const;
  double asDouble(MStatus* status = nullptr) const;
  MString asString(MStatus* status = nullptr) const;
  MObject asMObject(MStatus* status = nullptr) const;
  // The value of an angle (radians) or distance (centimetres) attribute.
  MAngle asMAngle(MStatus* status = nullptr) const;
  MDistance asMDistance(MStatus* status = nullptr) const;

  MStatus getValue(bool& v) const;
  MStatus getValue(char& v) const;
  MStatus getValue(short& v) const;
  MStatus getValue(int& v) const;
  MStatus getValue(float& v) const;
  MStatus getValue(double& v) const;
  MStatus getValue(MString& v) const;
  MStatus getValue(MObject& v) const;
  MStatus getValue(MAngle& v) const;
  MStatus getValue(MDistance& v) const;
  // The value in a context (a given time, or MDGContext::fsNormal).
  MStatus getValue(bool& v, const MDGContext& context) const;
  MStatus getValue(char& v, const MDGContext& context) const;
  MStatus getValue(short& v, const MDGContext& context) const;
  MStatus getValue(int& v, const MDGContext& context) const;
  MStatus getValue(float& v, const MDGContext& context) const;
  MStatus getValue(double& v, const MDGContext& context) const;
  MStatus getValue(MString& v, const MDGContext& context) const;
  MStatus getValue(MObject& v, const MDGContext& context) const;

  MStatus setValue(bool v);
  MStatus setValue(char v);
  MStatus setValue(short v);
  MStatus setValue(int v);
  MStatus setValue(MInt64 v);
  MStatus setValue(float v);
  MStatus setValue(double v);
  MStatus setValue(const MString& v);
  MStatus setValue(const char* v);
  MStatus setValue(const MObject& v);
  // Stored in the internal unit, whatever the value's own unit.
  MStatus setValue(const MAngle& v);
  MStatus setValue(const MDistance& v);
  MStatus setMAngle(const MAngle& v) { return setValue(v); }
  MStatus setMDistance(const MDistance& v) { return setValue(v); }
  MStatus setBool(bool v) { return setValue(v); }
  MStatus setChar(char v) { return setValue(v); }
  MStatus setShort(short v) { return setValue(v); }
  MStatus setInt(int v) { return setValue(v); }
  MStatus setInt64(MInt64 v) { return setValue(v); }
  MStatus setFloat(float v) { return setValue(v); }
  MStatus setDouble(double v) { return setValue(v); }
  MStatus setString(const MString& v) { return setValue(v); }
  MStatus setMObject(const MObject& v) { return setValue(v); }

  // The plug's value in a data handle of its own: a copy, taken through the
  // plug's connections, that later edits of the plug leave as it is. A
  // compound's handle holds every child below it (elements of arrays below
  // the plug are not copied); its children are reached with child().
  MDataHandle asMDataHandle(MStatus* status = nullptr) const;
  // Sets the plug from a handle, a compound child by child: the handle's
  // shape (leaves, children, numbers or data) must match the plug's, else
  // nothing is set and the answer is kInvalidParameter. Values are clamped
  // to the plug's limits as setValue does.
  MStatus setMDataHandle(const MDataHandle& handle);
  // Frees a handle made by asMDataHandle; it is empty afterwards.
  void destructHandle(MDataHandle& handle) const;

  // Structure.
  bool isArray(MStatus* status = nullptr) const;
  bool isElement(MStatus* status = nullptr) const;
  bool isCompound(MStatus* status = nullptr) const;
  bool isChild(MStatus* status = nullptr) const;
  bool isDynamic(MStatus* status = nullptr) const;
  bool isNetworked(MStatus* status = nullptr) const { return !isNull(status); }
  bool isFromReferencedFile(MStatus* status = nullptr) const { return false; }
  bool isLocked(MStatus* status = nullptr) const;
  MStatus setLocked(bool locked);
  bool isKeyable(MStatus* status = nullptr) const;
  bool isDefaultValue(bool forceEval = true, MStatus* status = nullptr) const;

  unsigned int numChildren(MStatus* status = nullptr) const;
  MPlug child(unsigned int index, MStatus* status = nullptr) const;
  MPlug child(const MObject& attribute, MStatus* status = nullptr) const;
  MPlug parent(MStatus* status = nullptr) const;

  MPlug elementByLogicalIndex(unsigned int logicalIndex, MStatus* status = nullptr) const;
  MPlug elementByPhysicalIndex(unsigned int physicalIndex, MStatus* status = nullptr) const;
  // The element at a logical index, as the host gives it.
  MPlug operator[](unsigned int logicalIndex) const { return elementByLogicalIndex(logicalIndex); }
  MPlug array(MStatus* status = nullptr) const;
  unsigned int numElements(MStatus* status = nullptr) const;
  unsigned int evaluateNumElements(MStatus* status = nullptr) const { return numElements(status); }
  unsigned int numConnectedElements(MStatus* status = nullptr) const;
  unsigned int numConnectedChildren(MStatus* status = nullptr) const;
  unsigned int getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status = nullptr) const;
  unsigned int logicalIndex(MStatus* status = nullptr) const;
  MStatus selectAncestorLogicalIndex(unsigned int index, const MObject& attribute = MObject::kNullObj);

  // Connections.
  bool isConnected(MStatus* status = nullptr) const;
  bool isDestination(MStatus* status = nullptr) const;
  bool isSource(MStatus* status = nullptr) const;
  bool connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status = nullptr) const;
  MPlug source(MStatus* status = nullptr) const;
  bool destinations(MPlugArray& plugs, MStatus* status = nullptr) const;

  bool operator==(const MPlug& o) const;
  bool operator!=(const MPlug& o) const { return !(*this == o); }
  // Whether the plug is of the given attribute (any node, any element).
  bool operator==(const MObject& attribute) const { return attr_ == attribute; }
  bool operator!=(const MObject& attribute) const { return !(*this == attribute); }

 private:
  friend struct mayahost::detail::Access;
  // A plug of an element (or of a child of an element): the array indices
  // from the root attribute down.
  MPlug(const MObject& node, const MObject& attribute, std::vector<int> indices)
      : node_(node), attr_(attribute), indices_(std::move(indices)) {}

  MObject node_;
  MObject attr_;
  std::vector<int> indices_;
};
