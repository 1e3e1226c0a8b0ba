#pragma once
// A path from the world down to a DAG node. A node with several parents (an
// instance) has one path per parent chain, told apart by instanceNumber.

#include <vector>

#include <maya/MFn.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace mayahost {
namespace detail {
struct Access;
}
}  // namespace mayahost

class MDagPathArray;

class OPENMAYA_EXPORT MDagPath {
 public:
  MDagPath() = default;

  static MStatus getAPathTo(const MObject& node, MDagPath& path);
  static MStatus getAllPathsTo(const MObject& node, MDagPathArray& paths);

  bool isValid(MStatus* status = nullptr) const;
  MObject node(MStatus* status = nullptr) const;
  MObject transform(MStatus* status = nullptr) const;
  unsigned int length(MStatus* status = nullptr) const;
  MFn::Type apiType(MStatus* status = nullptr) const;
  bool hasFn(MFn::Type type, MStatus* status = nullptr) const;
  MString fullPathName(MStatus* status = nullptr) const;
  MString partialPathName(MStatus* status = nullptr) const;

  // The children of the path's node; a path popped down to the world
  // (length 0) has the top-level DAG nodes as its children.
  unsigned int childCount(MStatus* status = nullptr) const;
  MObject child(unsigned int index, MStatus* status = nullptr) const;
  MStatus push(const MObject& child);
  MStatus pop(unsigned int count = 1);
  MStatus extendToShape();
  MStatus extendToShapeDirectlyBelow(unsigned int index);
  MStatus numberOfShapesDirectlyBelow(unsigned int& count) const;
  MStatus set(const MDagPath& src);

  MMatrix inclusiveMatrix(MStatus* status = nullptr) const;
  MMatrix exclusiveMatrix(MStatus* status = nullptr) const;
  MMatrix inclusiveMatrixInverse(MStatus* status = nullptr) const;
  MMatrix exclusiveMatrixInverse(MStatus* status = nullptr) const;

  bool isInstanced(MStatus* status = nullptr) const;
  unsigned int instanceNumber(MStatus* status = nullptr) const;
  // Whether every node on the path is visible (visibility on, not an
  // intermediate object).
  bool isVisible(MStatus* status = nullptr) const;

  bool operator==(const MDagPath& o) const { return nodes_ == o.nodes_; }
  bool operator!=(const MDagPath& o) const { return !(*this == o); }

 private:
  friend struct mayahost::detail::Access;
  // The nodes from the top of the DAG down to the end.
  explicit MDagPath(std::vector<MObject> nodes) : nodes_(std::move(nodes)) {}

  std::vector<MObject> nodes_;
};
