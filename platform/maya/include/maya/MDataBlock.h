#pragma once
// A node's values as compute sees them: inputs read through connections,
// outputs written back to the node.

#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

namespace mayahost {
namespace detail {
struct Access;
}
}  // namespace mayahost

class MPlug;

class OPENMAYA_EXPORT MDataBlock {
 public:
  MDataHandle inputValue(const MPlug& plug, MStatus* status = nullptr);
  MDataHandle inputValue(const MObject& attribute, MStatus* status = nullptr);
  MDataHandle outputValue(const MPlug& plug, MStatus* status = nullptr);
  MDataHandle outputValue(const MObject& attribute, MStatus* status = nullptr);
  MStatus setClean(const MPlug& plug);
  MStatus setClean(const MObject& attribute);
  bool isClean(const MPlug& plug);

 private:
  friend struct mayahost::detail::Access;
  // The data block of one node, as the host hands it to compute.
  explicit MDataBlock(const MObject& node) : node_(node) {}

  MObject node_;
};
