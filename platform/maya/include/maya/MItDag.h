#pragma once
// Walks the DAG from the world down, visiting each path (an instanced node
// once per instance).

#include <vector>

#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

class OPENMAYA_EXPORT MItDag {
 public:
  enum TraversalType { kInvalidType, kDepthFirst, kBreadthFirst };

  MItDag(TraversalType type = kDepthFirst, MFn::Type filter = MFn::kInvalid, MStatus* status = nullptr);
  MStatus reset();
  MStatus reset(const MObject& root, TraversalType type = kDepthFirst, MFn::Type filter = MFn::kInvalid);
  // Walks from the end of the path down (the path itself first).
  MStatus reset(const MDagPath& path, TraversalType type = kDepthFirst, MFn::Type filter = MFn::kInvalid);
  MStatus next();
  bool isDone(MStatus* status = nullptr) const;
  MObject currentItem(MStatus* status = nullptr) const;
  MObject item(MStatus* status = nullptr) const { return currentItem(status); }
  MStatus getPath(MDagPath& path) const;
  MString fullPathName(MStatus* status = nullptr) const;
  MString partialPathName(MStatus* status = nullptr) const;
  unsigned int depth(MStatus* status = nullptr) const;
  // Skips the children of the current item.
  MStatus prune();

 private:
  void build(const MObject& root);
  void buildFrom(std::vector<std::vector<MObject>> starts);
  TraversalType type_;
  MFn::Type filter_;
  std::vector<MDagPath> paths_;
  size_t index_ = 0;
};
