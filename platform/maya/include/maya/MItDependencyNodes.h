#pragma once
// Walks every node of the scene, in creation order, optionally of one kind.

#include <vector>

#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

class OPENMAYA_EXPORT MItDependencyNodes {
 public:
  MItDependencyNodes(MFn::Type filter = MFn::kInvalid, MStatus* status = nullptr);
  MStatus reset(MFn::Type filter = MFn::kInvalid);
  MStatus next();
  bool isDone(MStatus* status = nullptr) const;
  MObject thisNode(MStatus* status = nullptr) const;
  MObject item(MStatus* status = nullptr) const { return thisNode(status); }

 private:
  std::vector<MObject> nodes_;
  size_t index_ = 0;
};
