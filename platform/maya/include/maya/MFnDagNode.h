/*
 * Extends the node function set to the DAG, where a node can have several parents and so several
 * paths. The set can be made from an object, which names the node alone, or from a path, which
 * also fixes one instance and is kept in path_. Derived shape sets such as lights, cameras and
 * meshes build on both forms.
 */
#pragma once
// Function set of DAG nodes: parents, children, paths, instances.

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>

// Used only by reference in getAllPaths, so callers of that method must include the array's own
// header.
class MDagPathArray;

class OPENMAYA_EXPORT MFnDagNode : public MFnDependencyNode {
 public:
  // The largest 32-bit value, 4294967295, which keeps it apart from any practical child index;
  // addChild uses it as its default.
  static const unsigned int kNextPos = 0xffffffffu;

  MFnDagNode() = default;
  MFnDagNode(const MObject& object, MStatus* status = nullptr);
  MFnDagNode(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kDagNode; }
  using MFnBase::setObject;
  MStatus setObject(const MObject& object) override;
  // Not virtual, as MFnBase has no path form. MFnMesh declares its own, so a call through an
  // MFnDagNode reference runs this one even on a mesh set.
  MStatus setObject(const MDagPath& path);

  // A shape type gets a new transform when parent is null.
  MObject create(const MString& typeName, const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);
  // The second argument picks the overload: an MString is a name, an MObject is a parent. Both
  // hide the create methods of MFnDependencyNode, including those taking an MTypeId.
  MObject create(const MString& typeName, const MString& name, const MObject& parent = MObject::kNullObj,
                 MStatus* status = nullptr);

  unsigned int parentCount(MStatus* status = nullptr) const;
  MObject parent(unsigned int index, MStatus* status = nullptr) const;
  unsigned int childCount(MStatus* status = nullptr) const;
  MObject child(unsigned int index, MStatus* status = nullptr) const;
  MStatus addChild(MObject& child, unsigned int index = kNextPos, bool keepExistingParents = false);
  MStatus removeChild(MObject& child);
  bool hasChild(const MObject& node, MStatus* status = nullptr) const;
  bool hasParent(const MObject& node, MStatus* status = nullptr) const;
  bool isChildOf(const MObject& node, MStatus* status = nullptr) const { return hasParent(node, status); }
  bool isParentOf(const MObject& node, MStatus* status = nullptr) const { return hasChild(node, status); }

  MStatus getPath(MDagPath& path) const;
  MDagPath dagPath(MStatus* status = nullptr) const;
  MStatus getAllPaths(MDagPathArray& paths) const;
  MString fullPathName(MStatus* status = nullptr) const;
  MString partialPathName(MStatus* status = nullptr) const;
  bool isInstanced(bool indirect = true, MStatus* status = nullptr) const;
  unsigned int instanceCount(bool total, MStatus* status = nullptr) const;
  MMatrix transformationMatrix(MStatus* status = nullptr) const;
  bool isIntermediateObject(MStatus* status = nullptr) const;
  MStatus setIntermediateObject(bool isIntermediate);
  // A fixed answer that leaves status unwritten, so the caller's value stays in it.
  bool inUnderWorld(MStatus* status = nullptr) const { return false; }

 protected:
  bool compatible(const MObject& object) const override;
  MDagPath path_;  // set when made from a path
};
