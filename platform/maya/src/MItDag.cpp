// MItDag and MItDependencyNodes.
#include <maya/MItDag.h>

#include <deque>

#include <maya/MItDependencyNodes.h>

#include "internal/Access.h"
#include "internal/Graph.h"

using namespace mayahost::detail;

// ---- MItDag ---------------------------------------------------------------------------

MItDag::MItDag(TraversalType type, MFn::Type filter, MStatus* status) : type_(type), filter_(filter) {
  // A null root stands for the whole DAG.
  build(MObject());
  if (status) *status = MS::kSuccess;
}

void MItDag::build(const MObject& root) {
  std::vector<std::vector<MObject>> starts;
  if (root.isNull()) {
    for (const auto& n : host().nodes)
      if (n->type->isDag && n->parents.empty()) starts.push_back({MObject(n)});
  } else {
    // An instanced node has several DAG paths; each becomes a start, so its subtree is listed once
    // under every one of them.
    for (auto& p : allDagPaths(nodeOf(root))) starts.push_back(p);
  }
  buildFrom(std::move(starts));
}

// Walks the whole hierarchy at once and stores the result in paths_; the other methods only move
// an index through it. Nodes added later do not show up until a reset.
void MItDag::buildFrom(std::vector<std::vector<MObject>> starts) {
  paths_.clear();
  index_ = 0;
  std::vector<MDagPath> all;
  if (type_ == kBreadthFirst) {
    std::deque<std::vector<MObject>> queue(starts.begin(), starts.end());
    while (!queue.empty()) {
      auto p = queue.front();
      queue.pop_front();
      all.push_back(Access::dagPath(p));
      for (const auto& c : nodeOf(p.back())->children) {
        auto q = p;
        q.push_back(MObject(c));
        queue.push_back(q);
      }
    }
  } else {
    // The stack hands out its last entry first, so roots and children go in reversed. For children
    // A and B, B is pushed before A, and A's subtree is finished before B comes up.
    std::vector<std::vector<MObject>> stack(starts.rbegin(), starts.rend());
    while (!stack.empty()) {
      auto p = stack.back();
      stack.pop_back();
      all.push_back(Access::dagPath(p));
      auto& kids = nodeOf(p.back())->children;
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto q = p;
        q.push_back(MObject(*it));
        stack.push_back(q);
      }
    }
  }
  // Filtering after the walk keeps the matching descendants of nodes that do not match themselves.
  for (auto& p : all)
    if (filter_ == MFn::kInvalid || p.node().hasFn(filter_)) paths_.push_back(p);
}

MStatus MItDag::reset() {
  // Goes back to the whole DAG with the current type and filter, not to a root given earlier.
  build(MObject());
  return MS::kSuccess;
}

MStatus MItDag::reset(const MObject& root, TraversalType type, MFn::Type filter) {
  type_ = type;
  filter_ = filter;
  auto n = nodeOf(root);
  // A null root is valid and means the whole DAG.
  if (!root.isNull() && (!n || !n->type->isDag)) return MS::kInvalidParameter;
  build(root);
  return MS::kSuccess;
}

MStatus MItDag::reset(const MDagPath& path, TraversalType type, MFn::Type filter) {
  if (!path.isValid()) return MS::kInvalidParameter;
  type_ = type;
  filter_ = filter;
  // Walks below this one path only, while the MObject form covers every instance of the node.
  buildFrom({Access::nodes(path)});
  return MS::kSuccess;
}

MStatus MItDag::next() {
  // The index stops at the end, so extra calls do no harm and still return success.
  if (index_ < paths_.size()) ++index_;
  return MS::kSuccess;
}

bool MItDag::isDone(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return index_ >= paths_.size();
}

MObject MItDag::currentItem(MStatus* status) const {
  if (isDone()) {
    if (status) *status = MS::kFailure;
    return MObject();
  }
  return paths_[index_].node(status);
}

MStatus MItDag::getPath(MDagPath& path) const {
  if (isDone()) return MS::kFailure;
  path = paths_[index_];
  return MS::kSuccess;
}

MString MItDag::fullPathName(MStatus* status) const {
  MDagPath p;
  MStatus s = getPath(p);
  if (status) *status = s;
  return s ? p.fullPathName() : MString();
}

MString MItDag::partialPathName(MStatus* status) const {
  MDagPath p;
  MStatus s = getPath(p);
  if (status) *status = s;
  return s ? p.partialPathName() : MString();
}

unsigned int MItDag::depth(MStatus* status) const {
  MDagPath p;
  MStatus s = getPath(p);
  if (status) *status = s;
  // A path of length 1 has depth 0; a finished walk also gives 0, but with a failure status.
  return s ? p.length() - 1 : 0;
}

// Edits the stored list and leaves the index alone, so the following next() lands on the first
// path outside the subtree.
MStatus MItDag::prune() {
  if (isDone()) return MS::kFailure;
  const auto& base = Access::nodes(paths_[index_]);
  size_t j = index_ + 1;
  // Drop the paths that go through the current one.
  std::vector<MDagPath> kept(paths_.begin(), paths_.begin() + static_cast<long>(j));
  // Scans to the end of the list, because in breadth-first order descendants are mixed with other
  // nodes.
  for (; j < paths_.size(); ++j) {
    const auto& p = Access::nodes(paths_[j]);
    // A descendant's path starts with the whole current path: below [a, b], [a, b, c] goes and [a,
    // d] stays. The size test first keeps std::equal from reading past a shorter path.
    bool below = p.size() > base.size() && std::equal(base.begin(), base.end(), p.begin());
    if (!below) kept.push_back(paths_[j]);
  }
  // Replaced only after the loop, since base may refer to an entry of the old list.
  paths_ = kept;
  return MS::kSuccess;
}

// ---- MItDependencyNodes --------------------------------------------------------------------

MItDependencyNodes::MItDependencyNodes(MFn::Type filter, MStatus* status) {
  MStatus s = reset(filter);
  if (status) *status = s;
}

MStatus MItDependencyNodes::reset(MFn::Type filter) {
  // Takes a snapshot of the matching nodes; those created afterwards are not visited before the
  // next reset.
  nodes_.clear();
  index_ = 0;
  for (const auto& n : host().nodes)
    if (filter == MFn::kInvalid || n->hasFn(filter)) nodes_.push_back(MObject(n));
  return MS::kSuccess;
}

MStatus MItDependencyNodes::next() {
  // Nodes deleted meanwhile are skipped.
  do {
    // The index is bounded before each lookup, both here and in the loop condition, so a run of
    // deleted nodes at the end finishes the walk.
    if (index_ < nodes_.size()) ++index_;
  } while (index_ < nodes_.size() && !nodeOf(nodes_[index_])->alive);
  return MS::kSuccess;
}

bool MItDependencyNodes::isDone(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return index_ >= nodes_.size();
}

MObject MItDependencyNodes::thisNode(MStatus* status) const {
  if (isDone()) {
    if (status) *status = MS::kFailure;
    return MObject();
  }
  if (status) *status = MS::kSuccess;
  return nodes_[index_];
}
