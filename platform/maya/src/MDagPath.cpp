/*
 * Represents one route through the DAG as a list of nodes from the top down, so the instances of a
 * shared node can be told apart. Queries first check that the list isn't empty and that its nodes
 * are still alive. An empty list stands for the world: it fails that check, yet its children can
 * be listed and a top-level node pushed onto it. Names, matrices and visibility are worked out
 * from the list and the host's graph at each call, so later edits to the scene show up.
 */
#include <maya/MDagPath.h>

#include <maya/MDagPathArray.h>

#include "internal/Graph.h"

using namespace mayahost::detail;

namespace {

// A path is valid when it has at least one node and every node is alive, so deleting an ancestor
// invalidates it too. The status, when wanted, is set either way.
bool ok(const std::vector<MObject>& nodes, MStatus* status) {
  bool v = !nodes.empty();
  for (const auto& o : nodes) {
    auto n = nodeOf(o);
    if (!n || !n->alive) v = false;
  }
  if (status) *status = v ? MS::kSuccess : MS::kInvalidParameter;
  return v;
}

std::vector<NodePtr> childrenOf(const NodePtr& n) { return n ? n->children : std::vector<NodePtr>(); }

// The children of the path's last node; of the world (the top-level DAG
// nodes, in creation order) for a path popped down to it.
std::vector<NodePtr> childrenOfPath(const std::vector<MObject>& nodes, MStatus* status) {
  if (nodes.empty()) {
    if (status) *status = MS::kSuccess;
    std::vector<NodePtr> top;
    for (const auto& n : host().nodes) {
      bool parented = false;
      // Parents are weak references, so one that no longer exists doesn't count and the node is
      // listed as top-level.
      for (const auto& w : n->parents) parented = parented || !w.expired();
      if (n->alive && n->type->isDag && !parented) top.push_back(n);
    }
    return top;
  }
  if (!ok(nodes, status)) return {};
  return childrenOf(nodeOf(nodes.back()));
}

// A boolean attribute (or attribute child) of the node; the default when the
// node has no such attribute.
bool flagOf(const NodePtr& n, const char* name, bool absent) {
  AttrPtr a = n->findAttribute(name);
  if (!a) return absent;
  PlugRef r;
  r.node = n;
  r.attr = a.get();
  // An attribute inside arrays needs an index for each array level; element 0 is read at each.
  r.indices.assign(static_cast<size_t>(a->arrayDepth()), 0);
  return readDatum(host(), r).num != 0;
}

}  // namespace

// A node with several instances has several paths, and this yields the one dagPathTo picks. Use
// getAllPathsTo to get them all.
MStatus MDagPath::getAPathTo(const MObject& node, MDagPath& path) {
  auto n = nodeOf(node);
  if (!n || !n->alive || !n->type->isDag) return MS::kInvalidParameter;
  path = MDagPath(dagPathTo(n));
  return MS::kSuccess;
}

MStatus MDagPath::getAllPathsTo(const MObject& node, MDagPathArray& paths) {
  paths.clear();
  auto n = nodeOf(node);
  if (!n || !n->alive || !n->type->isDag) return MS::kInvalidParameter;
  for (auto& p : allDagPaths(n)) paths.append(MDagPath(p));
  return MS::kSuccess;
}

bool MDagPath::isValid(MStatus* status) const { return ok(nodes_, status); }

MObject MDagPath::node(MStatus* status) const {
  if (!ok(nodes_, status)) return MObject();
  return nodes_.back();
}

MObject MDagPath::transform(MStatus* status) const {
  if (!ok(nodes_, status)) return MObject();
  // The search runs from the end upwards. A path to a shape gives the nearest transform above it,
  // and a path ending in a transform gives that transform.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
    if (it->hasFn(MFn::kTransform)) return *it;
  if (status) *status = MS::kInvalidParameter;
  return MObject();
}

unsigned int MDagPath::length(MStatus* status) const {
  // The count is returned even for an invalid path; just the status tells the difference. The
  // world path has length 0 and kInvalidParameter.
  ok(nodes_, status);
  return static_cast<unsigned int>(nodes_.size());
}

MFn::Type MDagPath::apiType(MStatus* status) const {
  if (!ok(nodes_, status)) return MFn::kInvalid;
  return nodes_.back().apiType();
}

bool MDagPath::hasFn(MFn::Type type, MStatus* status) const {
  if (!ok(nodes_, status)) return false;
  return nodes_.back().hasFn(type);
}

MString MDagPath::fullPathName(MStatus* status) const {
  if (!ok(nodes_, status)) return MString();
  std::string s;
  // Each node adds a bar and its name, as in |group1|ball|ballShape.
  for (const auto& o : nodes_) s += "|" + nodeOf(o)->name;
  return MString(s);
}

MString MDagPath::partialPathName(MStatus* status) const {
  if (!ok(nodes_, status)) return MString();
  return MString(mayahost::detail::partialPathName(host(), nodes_));
}

unsigned int MDagPath::childCount(MStatus* status) const {
  return static_cast<unsigned int>(childrenOfPath(nodes_, status).size());
}

MObject MDagPath::child(unsigned int index, MStatus* status) const {
  // A local status is used so that failure can be detected when the caller passes no status
  // pointer.
  MStatus s;
  auto kids = childrenOfPath(nodes_, &s);
  if (status) *status = s;
  if (!s) return MObject();
  if (index >= kids.size()) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  return MObject(kids[index]);
}

// The path grows by one real step: the child must be directly below the last node. On the world
// path a node is accepted only if its parent list is empty.
MStatus MDagPath::push(const MObject& child) {
  auto c = nodeOf(child);
  if (!c || !c->alive) return MS::kInvalidParameter;
  if (!nodes_.empty()) {
    auto kids = childrenOf(nodeOf(nodes_.back()));
    bool found = false;
    for (const auto& k : kids) found = found || k == c;
    if (!found) return MS::kInvalidParameter;
  } else if (!c->parents.empty()) {
    return MS::kInvalidParameter;
  }
  nodes_.push_back(child);
  return MS::kSuccess;
}

// Popping every node is allowed and leaves the world path. A count above the length changes
// nothing.
MStatus MDagPath::pop(unsigned int count) {
  if (count > nodes_.size()) return MS::kInvalidParameter;
  nodes_.resize(nodes_.size() - count);
  return MS::kSuccess;
}

MStatus MDagPath::numberOfShapesDirectlyBelow(unsigned int& count) const {
  count = 0;
  MStatus s;
  if (!ok(nodes_, &s)) return s;
  for (const auto& k : childrenOf(nodeOf(nodes_.back())))
    if (k->type->isShape) ++count;
  return MS::kSuccess;
}

// The index counts shapes and passes over other children, so with a transform, shapeA and shapeB
// below, index 1 gives shapeB. Intermediate shapes count here, unlike in extendToShape.
MStatus MDagPath::extendToShapeDirectlyBelow(unsigned int index) {
  MStatus s;
  if (!ok(nodes_, &s)) return s;
  unsigned int i = 0;
  for (const auto& k : childrenOf(nodeOf(nodes_.back())))
    if (k->type->isShape && i++ == index) {
      nodes_.push_back(MObject(k));
      return MS::kSuccess;
    }
  return MS::kInvalidParameter;
}

// A path already ending in a shape succeeds unchanged. Otherwise there must be exactly one
// candidate; with none or several the path is left as it was.
MStatus MDagPath::extendToShape() {
  MStatus s;
  if (!ok(nodes_, &s)) return s;
  if (nodeOf(nodes_.back())->type->isShape) return MS::kSuccess;
  // The one shape below that is not an intermediate object.
  std::vector<NodePtr> shapes;
  for (const auto& k : childrenOf(nodeOf(nodes_.back()))) {
    if (!k->type->isShape) continue;
    PlugRef r;
    bool intermediate = false;
    if (nodePlug(k, "intermediateObject", r)) intermediate = readDatum(host(), r).num != 0;
    if (!intermediate) shapes.push_back(k);
  }
  if (shapes.size() != 1) return MS::kFailure;
  nodes_.push_back(MObject(shapes[0]));
  return MS::kSuccess;
}

MStatus MDagPath::set(const MDagPath& src) {
  nodes_ = src.nodes_;
  return MS::kSuccess;
}

MMatrix MDagPath::inclusiveMatrix(MStatus* status) const {
  if (!ok(nodes_, status)) return MMatrix();
  return pathMatrix(host(), nodes_, nodes_.size());
}

MMatrix MDagPath::exclusiveMatrix(MStatus* status) const {
  if (!ok(nodes_, status)) return MMatrix();
  // Leaving out the last node gives the matrix of everything above it, so a path of one node
  // passes a count of 0.
  return pathMatrix(host(), nodes_, nodes_.size() - 1);
}

MMatrix MDagPath::inclusiveMatrixInverse(MStatus* status) const { return inclusiveMatrix(status).inverse(); }
MMatrix MDagPath::exclusiveMatrixInverse(MStatus* status) const { return exclusiveMatrix(status).inverse(); }

bool MDagPath::isInstanced(MStatus* status) const {
  if (!ok(nodes_, status)) return false;
  return allDagPaths(nodeOf(nodes_.back())).size() > 1;
}

// The number is this path's position in the order allDagPaths returns. Zero is also the answer for
// an invalid path or one that isn't found there, so check the status for the former.
unsigned int MDagPath::instanceNumber(MStatus* status) const {
  if (!ok(nodes_, status)) return 0;
  auto paths = allDagPaths(nodeOf(nodes_.back()));
  for (size_t i = 0; i < paths.size(); ++i)
    if (paths[i] == nodes_) return static_cast<unsigned int>(i);
  return 0;
}

bool MDagPath::isVisible(MStatus* status) const {
  if (!ok(nodes_, status)) return false;
  // Every node on the path is tested, so a hidden ancestor hides what is below it. Two instances
  // of one shape can therefore differ in visibility.
  for (const auto& o : nodes_) {
    auto n = nodeOf(o);
    if (flagOf(n, "visibility", true) == false || flagOf(n, "intermediateObject", false)) return false;
    // A display layer (or the node's own override) that hides it.
    if (flagOf(n, "overrideEnabled", false) && !flagOf(n, "overrideVisibility", true)) return false;
  }
  return true;
}
