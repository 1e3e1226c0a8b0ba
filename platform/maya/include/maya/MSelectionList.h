#pragma once
// A list of nodes, plugs and DAG paths (the active selection and name lookups).

#include <vector>

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace mayahost {
namespace detail {
struct Access;
}
}  // namespace mayahost

class MDagPath;
class MPlug;
class MStringArray;

class OPENMAYA_EXPORT MSelectionList {
 public:
  enum MergeStrategy { kMergeNormal, kXORWithList, kRemoveFromList };

  MSelectionList() = default;
  MSelectionList(const MSelectionList&) = default;
  MSelectionList& operator=(const MSelectionList&) = default;

  MStatus clear();
  bool isEmpty(MStatus* status = nullptr) const { return items_.empty(); }
  unsigned int length(MStatus* status = nullptr) const { return static_cast<unsigned int>(items_.size()); }

  // By name: a node name, a name with '*' and '?' wildcards, "node.attr" for a
  // plug. Fails with kInvalidParameter when nothing matches.
  MStatus add(const MString& pattern, bool searchChildNamespacesToo = false);
  MStatus add(const MObject& node, bool mergeWithExisting = false);
  MStatus add(const MDagPath& path, const MObject& component = MObject::kNullObj, bool mergeWithExisting = false);
  MStatus add(const MPlug& plug, bool mergeWithExisting = false);
  MStatus merge(const MSelectionList& other, MergeStrategy strategy = kMergeNormal);
  MStatus remove(unsigned int index);

  MStatus getDependNode(unsigned int index, MObject& node) const;
  MStatus getDagPath(unsigned int index, MDagPath& path, MObject& component = MObject::kNullObj) const;
  MStatus getPlug(unsigned int index, MPlug& plug) const;
  MStatus getSelectionStrings(MStringArray& names) const;
  MStatus getSelectionStrings(unsigned int index, MStringArray& names) const;
  bool hasItem(const MObject& node, MStatus* status = nullptr) const;

 private:
  friend struct mayahost::detail::Access;
  struct Item {
    MObject node;
    MObject attribute;          // a plug's attribute, null for a node
    std::vector<int> indices;   // a plug's array indices
    std::vector<MObject> path;  // a DAG path from the root, empty for a dependency node
    MObject component;
  };
  void addItem(const Item& item, bool merge);

  std::vector<Item> items_;
};
