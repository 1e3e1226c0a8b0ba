/*
 * Holds an ordered list of items, each made of a node with an optional DAG path, component, or
 * plug attribute and indices. The add overloads turn text, nodes, paths and plugs into that one
 * form, and addItem decides whether a repeat goes in. The getters turn an item back into the form
 * asked for and fail when it lacks that part. Parsing text and naming items is left to the
 * internal graph and plug helpers.
 */
#include <maya/MSelectionList.h>

#include <maya/MDagPath.h>
#include <maya/MPlug.h>
#include <maya/MStringArray.h>

#include "internal/Access.h"
#include "internal/Graph.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

namespace {

// All five parts must agree, so a node and a plug on that node count as different items, and so do
// two instance paths to one node.
bool sameItem(const Access::SelectionItem& a, const Access::SelectionItem& b) {
  return a.node == b.node && a.attribute == b.attribute && a.indices == b.indices && a.path == b.path &&
         a.component == b.component;
}

// Plug items are rebuilt as a PlugRef so that plugName can format them. Other items give the bare
// node name, without path or component, and a node that no longer resolves gives an empty string.
std::string itemName(const Access::SelectionItem& item) {
  auto n = nodeOf(item.node);
  if (!n) return std::string();
  if (!item.attribute.isNull()) {
    PlugRef r;
    r.node = n;
    r.attr = attrOf(item.attribute).get();
    r.indices = item.indices;
    return plugName(r);
  }
  return n->name;
}

}  // namespace

MStatus MSelectionList::clear() {
  items_.clear();
  return MS::kSuccess;
}

// A merged repeat is dropped and the earlier item keeps its place. The check scans the whole list,
// so its cost grows with each item held.
void MSelectionList::addItem(const Item& item, bool merge) {
  if (merge)
    for (const auto& x : items_)
      if (sameItem(x, item)) return;
  items_.push_back(item);
}

// A dot means a plug, a bar without wildcards means one DAG path, and anything else is matched
// against node names. So "a|b*" goes to matchNodes, while "a*.x" goes to parsePlug. Repeats are
// merged whatever the second argument says.
MStatus MSelectionList::add(const MString& pattern, bool) {
  const std::string& p = pattern.str();
  auto& h = host();
  if (p.find('.') != std::string::npos) {
    PlugRef r;
    if (!parsePlug(h, p, r, nullptr)) return MS::kInvalidParameter;
    Item item;
    item.node = MObject(r.node);
    item.attribute = objectOf(r.attr);
    item.indices = r.indices;
    addItem(item, true);
    return MS::kSuccess;
  }
  // A DAG path names one instance.
  if (p.find('|') != std::string::npos && p.find_first_of("*?") == std::string::npos) {
    Item item;
    if (!findDagPath(h, p, item.path)) return MS::kInvalidParameter;
    item.node = item.path.back();
    addItem(item, true);
    return MS::kSuccess;
  }
  auto nodes = matchNodes(h, p);
  if (nodes.empty()) return MS::kInvalidParameter;
  for (const auto& n : nodes) {
    Item item;
    item.node = MObject(n);
    // An empty path is how getDagPath recognises an item that has none, so it is filled in for DAG
    // nodes only.
    if (n->type->isDag) item.path = dagPathTo(n);
    addItem(item, true);
  }
  return MS::kSuccess;
}

MStatus MSelectionList::add(const MObject& node, bool mergeWithExisting) {
  auto n = nodeOf(node);
  if (!n || !n->alive) return MS::kInvalidParameter;
  Item item;
  item.node = node;
  if (n->type->isDag) item.path = dagPathTo(n);
  addItem(item, mergeWithExisting);
  return MS::kSuccess;
}

MStatus MSelectionList::add(const MDagPath& path, const MObject& component, bool mergeWithExisting) {
  if (!path.isValid()) return MS::kInvalidParameter;
  Item item;
  item.node = path.node();
  item.path = Access::nodes(path);
  item.component = component;
  addItem(item, mergeWithExisting);
  return MS::kSuccess;
}

MStatus MSelectionList::add(const MPlug& plug, bool mergeWithExisting) {
  if (plug.isNull()) return MS::kInvalidParameter;
  // No path is stored, so getDagPath fails on a plug item even when its node is a DAG node.
  Item item;
  item.node = plug.node();
  item.attribute = plug.attribute();
  item.indices = Access::indices(plug);
  addItem(item, mergeWithExisting);
  return MS::kSuccess;
}

// Items are applied one by one to the changing list, so order and repeats in the other list count:
// with kXORWithList, an item listed twice there is added and then taken out again.
MStatus MSelectionList::merge(const MSelectionList& other, MergeStrategy strategy) {
  for (const auto& item : other.items_) {
    auto it = items_.begin();
    for (; it != items_.end(); ++it)
      if (sameItem(*it, item)) break;
    switch (strategy) {
      case kMergeNormal:
        if (it == items_.end()) items_.push_back(item);
        break;
      case kRemoveFromList:
        if (it != items_.end()) items_.erase(it);
        break;
      case kXORWithList:
        if (it != items_.end()) items_.erase(it);
        else items_.push_back(item);
        break;
    }
  }
  return MS::kSuccess;
}

MStatus MSelectionList::remove(unsigned int index) {
  if (index >= items_.size()) return MS::kInvalidParameter;
  items_.erase(items_.begin() + index);
  return MS::kSuccess;
}

MStatus MSelectionList::getDependNode(unsigned int index, MObject& node) const {
  if (index >= items_.size()) return MS::kInvalidParameter;
  node = items_[index].node;
  return MS::kSuccess;
}

MStatus MSelectionList::getDagPath(unsigned int index, MDagPath& path, MObject& component) const {
  if (index >= items_.size() || items_[index].path.empty()) return MS::kFailure;
  path = Access::dagPath(items_[index].path);
  // The shared kNullObj passed as component means the caller wants none; writing to it would
  // change the constant for everyone.
  if (&component != &MObject::kNullObj) component = items_[index].component;
  return MS::kSuccess;
}

MStatus MSelectionList::getPlug(unsigned int index, MPlug& plug) const {
  if (index >= items_.size() || items_[index].attribute.isNull()) return MS::kFailure;
  plug = Access::plug(items_[index].node, items_[index].attribute, items_[index].indices);
  return MS::kSuccess;
}

MStatus MSelectionList::getSelectionStrings(MStringArray& names) const {
  names.clear();
  for (const auto& item : items_) names.append(MString(itemName(item)));
  return MS::kSuccess;
}

MStatus MSelectionList::getSelectionStrings(unsigned int index, MStringArray& names) const {
  names.clear();
  if (index >= items_.size()) return MS::kInvalidParameter;
  names.append(MString(itemName(items_[index])));
  return MS::kSuccess;
}

// Plug items do not count for their node: a list holding only a plug of a node answers false for
// that node.
bool MSelectionList::hasItem(const MObject& node, MStatus* status) const {
  if (status) *status = MS::kSuccess;
  for (const auto& item : items_)
    if (item.node == node && item.attribute.isNull()) return true;
  return false;
}
