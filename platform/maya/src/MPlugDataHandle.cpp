// A plug's value as a data handle of its own (MPlug::asMDataHandle) and a
// plug set from a handle (MPlug::setMDataHandle).
//
// The copy lives in a node record of its own, outside the scene: the same
// type and attributes as the plug's node, holding only the copied values.
// A handle on it reads those values as an output handle does, so every
// MDataHandle read and write works on the copy unchanged.
#include <maya/MPlug.h>

#include <maya/MDataHandle.h>

#include "internal/PlugAccess.h"

using namespace mayahost::detail;

namespace {

bool livePlug(const MPlug& p) {
  if (p.isNull()) return false;
  NodePtr n = nodeOf(p.node());
  return n && n->alive;
}

// The value a handle gives for a plug of its node: an output handle (and a
// copy) the stored value, an input handle the value through connections.
Datum handleValue(const PlugRef& r, bool output) {
  if (output) {
    auto it = r.node->values.find({r.attr, r.indices});
    return it != r.node->values.end() ? it->second : defaultDatum(r.attr);
  }
  return readDatum(host(), r);
}

// Every leaf below the plug (itself when it is one), elements of arrays
// below it left out.
void collectLeaves(const PlugRef& p, std::vector<PlugRef>& out) {
  if (p.attr->isLeaf() || p.attr->kind == AttrKind::Typed) {
    out.push_back(p);
    return;
  }
  for (size_t i = 0; i < p.attr->children.size(); ++i) {
    PlugRef c = childPlug(p, i);
    if (!c.attr->array) collectLeaves(c, out);
  }
}

bool sameLeafKind(const AttributeData* a, const AttributeData* b) {
  if (isNumericLike(a) || isNumericLike(b)) return isNumericLike(a) && isNumericLike(b);
  return a->kind == b->kind && a->dataType == b->dataType;
}

// Pairs the leaves of two plugs of the same shape, in child order; false
// when the shapes differ.
bool pairLeaves(const PlugRef& from, const PlugRef& to, std::vector<std::pair<PlugRef, PlugRef>>& pairs) {
  const bool fromLeaf = from.attr->isLeaf() || from.attr->kind == AttrKind::Typed;
  const bool toLeaf = to.attr->isLeaf() || to.attr->kind == AttrKind::Typed;
  if (fromLeaf || toLeaf) {
    if (!fromLeaf || !toLeaf || !sameLeafKind(from.attr, to.attr)) return false;
    pairs.emplace_back(from, to);
    return true;
  }
  if (from.attr->children.size() != to.attr->children.size()) return false;
  for (size_t i = 0; i < from.attr->children.size(); ++i) {
    PlugRef a = childPlug(from, i), b = childPlug(to, i);
    if (a.attr->array != b.attr->array) return false;
    if (!a.attr->array && !pairLeaves(a, b, pairs)) return false;
  }
  return true;
}

}  // namespace

MDataHandle MPlug::asMDataHandle(MStatus* status) const {
  if (!livePlug(*this)) {
    if (status) *status = MS::kInvalidParameter;
    return MDataHandle();
  }
  PlugRef r = refOf(*this);
  if (!fullyIndexed(r)) {
    if (status) *status = MS::kInvalidParameter;
    return MDataHandle();
  }
  auto copy = std::make_shared<NodeData>();
  copy->name = r.node->name;
  copy->type = r.node->type;
  copy->extraAttrs = r.node->extraAttrs;
  copy->dynamicAttrs = r.node->dynamicAttrs;
  copy->alive = false;  // no part of the scene
  std::vector<PlugRef> leaves;
  collectLeaves(r, leaves);
  for (const PlugRef& leaf : leaves) copy->values[{leaf.attr, leaf.indices}] = readDatum(host(), leaf);
  if (status) *status = MS::kSuccess;
  return Access::dataHandle(MObject(copy), attr_, indices_, true);
}

MStatus MPlug::setMDataHandle(const MDataHandle& handle) {
  if (!livePlug(*this)) return MS::kInvalidParameter;
  PlugRef to = refOf(*this);
  PlugRef from;
  from.node = nodeOf(Access::node(handle));
  from.attr = attrOf(Access::attribute(handle)).get();
  from.indices = Access::indices(handle);
  if (!from.node || !from.attr || !fullyIndexed(to)) return MS::kInvalidParameter;
  std::vector<std::pair<PlugRef, PlugRef>> pairs;
  if (!pairLeaves(from, to, pairs)) return MS::kInvalidParameter;
  // Read every value first: the handle may be one on this very plug.
  std::vector<Datum> values;
  for (const auto& pair : pairs) values.push_back(handleValue(pair.first, Access::isOutput(handle)));
  MStatus result;
  for (size_t i = 0; i < pairs.size(); ++i)
    if (!writeDatum(host(), pairs[i].second, values[i], nullptr)) result = MS::kFailure;
  return result;
}

void MPlug::destructHandle(MDataHandle& handle) const { handle = MDataHandle(); }
