// MPxNode, and the compute hook with MDataBlock and MDataHandle.
#include <maya/MPxNode.h>

#include <algorithm>
#include <set>

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>

#include "internal/Access.h"
#include "internal/Graph.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

MObject MPxNode::message;
MObject MPxNode::isHistoricallyInteresting;
MObject MPxNode::caching;
MObject MPxNode::state;
MObject MPxNode::frozen;

namespace {

// Gives null when no node was bound or the node is gone, and the accessors below then return
// default values. The static cast relies on bindToNode having been given the object of a node.
NodePtr selfNode(const std::weak_ptr<ObjectData>& w) {
  auto p = w.lock();
  return p ? std::static_pointer_cast<NodeData>(p) : nullptr;
}

// Whether something affects attribute a (or a compound above it) on this type.
bool isComputed(const NodeTypeData& t, const AttributeData* a) {
  // Climbs from the attribute through its parents, so a child is computed when only its compound
  // was declared as affected. The reverse does not hold: an affected child does not make its
  // compound computed.
  for (const auto& [in, out] : t.affects)
    for (const AttributeData* x = a; x; x = x->parent)
      if (out == x) return true;
  return false;
}

// Runs the node's own compute for one plug. True means that compute returned kSuccess; a dead
// node, a node without a user object, an attribute that nothing affects, a nested call and a
// failed compute all give false.
bool computePlug(Host& h, const PlugRef& p) {
  // Holds the computes in progress. A compute that reads its own output would otherwise call
  // itself without end; the nested call gets false instead. Indices are not part of the key, so a
  // second element of the same array attribute is refused too while the first is running.
  static std::set<std::pair<const NodeData*, const AttributeData*>> running;
  if (!p.node || !p.node->user || !p.node->alive || !isComputed(*p.node->type, p.attr)) return false;
  auto key = std::make_pair(p.node.get(), p.attr);
  if (running.count(key)) return false;
  running.insert(key);
  MDataBlock block = Access::dataBlock(MObject(p.node));
  MStatus s;
  // No exception may leave from here: the erase below would be skipped, and the key left behind
  // would block this attribute of the node from being computed again.
  try {
    s = p.node->user->compute(plugOf(p), block);
  } catch (...) {
    s = MS::kFailure;
    h.append(mayahost::LogKind::Error, "Exception in compute of " + p.node->name);
  }
  running.erase(key);
  return s == MS::kSuccess;
}

// Constructing this static object installs the hook during static initialisation, so the graph
// code reaches compute through a function pointer and no explicit setup call is needed.
struct InstallHook {
  InstallHook() { computeHook = &computePlug; }
} installHook;

}  // namespace

// ---- MPxNode ------------------------------------------------------------------------------

MPxNode::MPxNode() = default;
MPxNode::~MPxNode() = default;

void MPxNode::postConstructor() {}
// The answer for a plug the class does not handle; computePlug counts it as not computed.
MStatus MPxNode::compute(const MPlug&, MDataBlock&) { return MS::kUnknownParameter; }
MPxNode::Type MPxNode::type() const { return kDependNode; }
MStatus MPxNode::connectionMade(const MPlug&, const MPlug&, bool) { return MS::kUnknownParameter; }
MStatus MPxNode::connectionBroken(const MPlug&, const MPlug&, bool) { return MS::kUnknownParameter; }
MPxNode::SchedulingType MPxNode::schedulingType() const { return kDefaultScheduling; }
MStatus MPxNode::shouldSave(const MPlug&, bool&) { return MS::kUnknownParameter; }

MObject MPxNode::thisMObject() const {
  auto n = selfNode(self_);
  return n ? MObject(n) : MObject();
}

MTypeId MPxNode::typeId() const {
  auto n = selfNode(self_);
  return n ? n->type->id : MTypeId();
}

MString MPxNode::typeName() const {
  auto n = selfNode(self_);
  return n ? MString(n->type->name) : MString();
}

MString MPxNode::name() const {
  auto n = selfNode(self_);
  return n ? MString(n->name) : MString();
}

MStatus MPxNode::setExistWithoutInConnections(bool) { return MS::kSuccess; }
MStatus MPxNode::setExistWithoutOutConnections(bool) { return MS::kSuccess; }

void MPxNode::bindToNode(const MObject& node) { self_ = node.data(); }

MStatus MPxNode::addAttribute(const MObject& attribute) {
  // Attributes can be added only while host().initializing points to a type; at other times the
  // call fails. A child is refused as well, since it joins the type through its compound.
  NodeTypeData* t = host().initializing;
  auto a = attrOf(attribute);
  if (!t || !a || a->parent) return MS::kFailure;
  // The flag alone does not decide: an attribute added to another type passes this test and goes
  // on to the name check.
  if (a->added) {
    // Already on this type: the host reports it and goes on.
    for (const auto& x : t->attrs)
      if (x == a) return MS::kFailure;
  }
  // Flattens the attribute and all its descendants into one list, which grows while it is walked;
  // the loop goes by index because push_back may move the elements. A compound with three plain
  // children gives four entries.
  std::vector<AttrPtr> mine{a};
  for (size_t i = 0; i < mine.size(); ++i)
    for (const auto& c : mine[i]->children) mine.push_back(c);
  // Long names are compared with long names and short with short, at every depth. The type is
  // changed only after all pairs have passed, so a clash leaves it as it was.
  for (const auto& x : t->attrs) {
    std::vector<AttrPtr> theirs{x};
    for (size_t i = 0; i < theirs.size(); ++i)
      for (const auto& c : theirs[i]->children) theirs.push_back(c);
    for (const auto& m : mine)
      for (const auto& o : theirs)
        if (m->name == o->name || m->shortName == o->shortName) return MS::kFailure;
  }
  a->added = true;
  t->attrs.push_back(a);
  return MS::kSuccess;
}

MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected) {
  NodeTypeData* t = host().initializing;
  auto in = attrOf(whenChanges), out = attrOf(isAffected);
  if (!t || !in || !out) return MS::kFailure;
  // Neither attribute has to be on the type yet, so this may come before or after addAttribute.
  // The stored pointers are bare and do not keep the attributes alive.
  t->affects.emplace(in.get(), out.get());
  return MS::kSuccess;
}

MStatus MPxNode::inheritAttributesFrom(const MString& parentClassName) {
  NodeTypeData* t = host().initializing;
  TypePtr parent = findType(host(), parentClassName.str());
  if (!t || !parent) return MS::kFailure;
  // The parent's attributes come first, then those of this type that are not among them. They are
  // compared by pointer and shared with the parent, so an attribute present on both sides appears
  // once.
  std::vector<AttrPtr> merged = parent->attrs;
  for (const auto& a : t->attrs)
    if (std::find(merged.begin(), merged.end(), a) == merged.end()) merged.push_back(a);
  t->attrs = merged;
  for (const auto& e : parent->affects) t->affects.insert(e);
  return MS::kSuccess;
}

// ---- MDataBlock --------------------------------------------------------------------------

namespace {

MDataHandle handleFor(const MObject& node, const MObject& attr, std::vector<int> indices, bool output,
                      MStatus* status) {
  // All four value getters of MDataBlock end here. An attribute the node does not own gives a
  // default handle and kInvalidParameter, and the status pointer may be null.
  auto n = nodeOf(node);
  auto a = attrOf(attr);
  if (!n || !a || !n->ownsAttribute(a.get())) {
    if (status) *status = MS::kInvalidParameter;
    return MDataHandle();
  }
  // A handle needs one index for each array level. If the count differs, as when the attribute
  // overloads pass none, every level becomes -1: depth 2 gives {-1, -1}, depth 0 an empty list.
  if (indices.size() != static_cast<size_t>(a->arrayDepth())) indices.assign(static_cast<size_t>(a->arrayDepth()), -1);
  if (status) *status = MS::kSuccess;
  return Access::dataHandle(node, attr, std::move(indices), output);
}

}  // namespace

MDataHandle MDataBlock::inputValue(const MPlug& plug, MStatus* status) {
  return handleFor(node_, plug.attribute(), Access::indices(plug), false, status);
}
MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* status) {
  return handleFor(node_, attribute, {}, false, status);
}
MDataHandle MDataBlock::outputValue(const MPlug& plug, MStatus* status) {
  return handleFor(node_, plug.attribute(), Access::indices(plug), true, status);
}
MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* status) {
  return handleFor(node_, attribute, {}, true, status);
}
// No clean or dirty state is kept here: setClean accepts everything, and isClean answers false
// even straight after it.
MStatus MDataBlock::setClean(const MPlug&) { return MS::kSuccess; }
MStatus MDataBlock::setClean(const MObject&) { return MS::kSuccess; }
bool MDataBlock::isClean(const MPlug&) { return false; }

// ---- MDataHandle ----------------------------------------------------------------------------

namespace {

// A missing node or attribute is carried along as null; readHandle and writeHandle test for it.
// The attribute pointer is bare and must not outlive the attribute.
PlugRef refFor(const MObject& node, const MObject& attr, const std::vector<int>& indices) {
  PlugRef r;
  r.node = nodeOf(node);
  r.attr = attrOf(attr).get();
  r.indices = indices;
  return r;
}

// An output handle reads what compute wrote; an input reads through connections.
Datum readHandle(const PlugRef& r, bool output) {
  if (!r.node || !r.attr) return Datum();
  if (output) {
    // Uses find because operator[] would leave an entry behind on a mere read. Until compute has
    // written, the attribute's default is returned.
    auto it = r.node->values.find({r.attr, r.indices});
    return it != r.node->values.end() ? it->second : defaultDatum(r.attr);
  }
  return readDatum(host(), r);
}

void writeHandle(const PlugRef& r, const Datum& d) {
  if (!r.node || !r.attr) return;
  Datum v = d;
  // Every setter passes through here, so numeric limits are enforced in this one place, on num
  // alone.
  if (isNumericLike(r.attr)) v.num = clampNumber(r.attr, v.num);
  // The whole Datum is replaced, not merged: writing a string also resets the number stored under
  // the same key.
  r.node->values[{r.attr, r.indices}] = v;
  ++host().graphEdits;
}

}  // namespace

// Defines one getter per type by casting the stored number, so 2.9 read with asInt gives 2.
#define HANDLE_NUM(T, method) \
  T MDataHandle::method() const { return static_cast<T>(readHandle(refFor(node_, attr_, indices_), output_).num); }
HANDLE_NUM(char, asChar)
HANDLE_NUM(short, asShort)
HANDLE_NUM(int, asInt)
HANDLE_NUM(float, asFloat)
HANDLE_NUM(double, asDouble)

bool MDataHandle::asBool() const { return readHandle(refFor(node_, attr_, indices_), output_).num != 0; }

MString MDataHandle::asString() const { return MString(readHandle(refFor(node_, attr_, indices_), output_).str); }

// Reads the children one by one, since setChildren stores the components there; a missing child
// reads as 0. The result refers to a member of the handle, so it must not outlive the handle, and
// the next asFloat3 or asFloatVector overwrites it.
float3& MDataHandle::asFloat3() {
  PlugRef r = refFor(node_, attr_, indices_);
  for (size_t i = 0; i < 3; ++i)
    f3_[i] = r.attr && i < r.attr->children.size() ? static_cast<float>(readHandle(childPlug(r, i), output_).num) : 0.0f;
  return f3_;
}

double3& MDataHandle::asDouble3() {
  PlugRef r = refFor(node_, attr_, indices_);
  for (size_t i = 0; i < 3; ++i)
    d3_[i] = r.attr && i < r.attr->children.size() ? readHandle(childPlug(r, i), output_).num : 0.0;
  return d3_;
}

MFloatVector& MDataHandle::asFloatVector() {
  float3& f = asFloat3();
  fv_ = MFloatVector(f[0], f[1], f[2]);
  return fv_;
}

// Also refreshes the array that an earlier asDouble3 returned.
MVector& MDataHandle::asVector() {
  double3& d = asDouble3();
  v_ = MVector(d[0], d[1], d[2]);
  return v_;
}

const MMatrix& MDataHandle::asMatrix() const {
  Datum d = readHandle(refFor(node_, attr_, indices_), output_);
  // Starts from the identity, which is what a value without exactly sixteen numbers reads as. The
  // numbers are stored row by row: number 7 goes to row 1, column 3.
  m_ = MMatrix();
  if (d.nums.size() == 16)
    for (int i = 0; i < 16; ++i) m_.matrix[i / 4][i % 4] = d.nums[static_cast<size_t>(i)];
  return m_;
}

// Calls asMatrix, so a reference taken from that method earlier changes as well.
const MFloatMatrix& MDataHandle::asFloatMatrix() const {
  double v[4][4];
  asMatrix().get(v);
  fm_ = MFloatMatrix(v);
  return fm_;
}

MObject MDataHandle::data() const {
  PlugRef r = refFor(node_, attr_, indices_);
  return dataObjectFor(r.attr, readHandle(r, output_));
}

bool MDataHandle::isNumeric() const {
  auto a = attrOf(attr_);
  return a && a->kind == AttrKind::Numeric;
}

namespace {

// All scalar setters widen to double here and write a fresh Datum.
void setNum(const MObject& node, const MObject& attr, const std::vector<int>& idx, double v) {
  Datum d;
  d.num = v;
  writeHandle(refFor(node, attr, idx), d);
}

// Stores each component under its own child attribute. It stops at the shorter of the two counts,
// so three values set on a compound with two children store two, and an attribute without children
// stores nothing.
void setChildren(const MObject& node, const MObject& attr, const std::vector<int>& idx, const double* v, size_t n) {
  PlugRef r = refFor(node, attr, idx);
  if (!r.attr) return;
  for (size_t i = 0; i < n && i < r.attr->children.size(); ++i) {
    Datum d;
    d.num = v[i];
    writeHandle(childPlug(r, i), d);
  }
}

}  // namespace

void MDataHandle::set(bool v) { setNum(node_, attr_, indices_, v ? 1 : 0); }
void MDataHandle::set(char v) { setNum(node_, attr_, indices_, v); }
void MDataHandle::set(short v) { setNum(node_, attr_, indices_, v); }
void MDataHandle::set(int v) { setNum(node_, attr_, indices_, v); }
void MDataHandle::set(float v) { setNum(node_, attr_, indices_, v); }
void MDataHandle::set(double v) { setNum(node_, attr_, indices_, v); }

void MDataHandle::set(const MString& v) {
  Datum d;
  d.str = v.str();
  writeHandle(refFor(node_, attr_, indices_), d);
}

void MDataHandle::set(float a, float b) {
  double v[] = {a, b};
  setChildren(node_, attr_, indices_, v, 2);
}

void MDataHandle::set(double a, double b) {
  double v[] = {a, b};
  setChildren(node_, attr_, indices_, v, 2);
}

void MDataHandle::set(float a, float b, float c) {
  double v[] = {a, b, c};
  setChildren(node_, attr_, indices_, v, 3);
}

void MDataHandle::set(double a, double b, double c) {
  double v[] = {a, b, c};
  setChildren(node_, attr_, indices_, v, 3);
}

// The member types pick the overload: three floats here, three doubles for MVector.
void MDataHandle::set(const MFloatVector& v) { set(v.x, v.y, v.z); }
void MDataHandle::set(const MVector& v) { set(v.x, v.y, v.z); }

void MDataHandle::set(const MMatrix& m) {
  Datum d;
  d.nums.resize(16);
  // Must keep the row order that asMatrix reads back.
  for (int i = 0; i < 16; ++i) d.nums[static_cast<size_t>(i)] = m.matrix[i / 4][i % 4];
  writeHandle(refFor(node_, attr_, indices_), d);
}

void MDataHandle::set(const MFloatMatrix& m) {
  double v[4][4];
  m.get(v);
  set(MMatrix(v));
}

MStatus MDataHandle::set(const MObject& data) {
  PlugRef r = refFor(node_, attr_, indices_);
  Datum d;
  // Converts into a local Datum first, so refused data leaves the stored value untouched.
  if (!datumFromObject(r.attr, data, d)) return MS::kInvalidParameter;
  writeHandle(r, d);
  return MS::kSuccess;
}

void MDataHandle::setClean() {}

MDataHandle MDataHandle::child(const MObject& attribute) {
  PlugRef r = refFor(node_, attr_, indices_);
  auto a = attrOf(attribute);
  if (!r.attr || !a) return MDataHandle();
  // Only direct children are searched, by identity and not by name; a deeper descendant gives a
  // default handle.
  for (size_t i = 0; i < r.attr->children.size(); ++i)
    if (r.attr->children[i] == a) {
      PlugRef c = childPlug(r, i);
      // The direction is passed on, so a child of an output handle also reads what compute wrote.
      return MDataHandle(node_, attribute, c.indices, output_);
    }
  return MDataHandle();
}
