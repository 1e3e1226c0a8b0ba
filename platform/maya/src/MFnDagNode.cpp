// MFnDagNode, MFnTransform and MTransformationMatrix.
#include <maya/MFnDagNode.h>

#include <cmath>

#include <maya/MDagPathArray.h>
#include <maya/MFnTransform.h>
#include <maya/MPoint.h>
#include <maya/MTransformationMatrix.h>

#include "internal/Access.h"
#include "internal/Graph.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

namespace {

// The gate for the methods below: null unless the node exists, is alive and is of a DAG type. The
// status is written on each call when given, so a later check in a method may still overwrite it.
NodePtr live(const MObject& o, MStatus* status) {
  NodePtr n = nodeOf(o);
  if (!n || !n->alive || !n->type->isDag) n = nullptr;
  if (status) *status = n ? MS::kSuccess : MS::kInvalidParameter;
  return n;
}

// Expects a node already passed by live(). An attribute the node does not have reads as 0, which
// callers cannot tell from a stored 0.
double num(const NodePtr& n, const std::string& attr) {
  PlugRef r;
  if (!nodePlug(n, attr, r)) return 0;
  return readDatum(host(), r).num;
}

// Gives no result back: a name without a plug leaves the node unchanged. The setters built on it
// therefore report on the node, not on the single writes.
void setNum(const NodePtr& n, const std::string& attr, double v) {
  PlugRef r;
  if (!nodePlug(n, attr, r)) return;
  Datum d;
  d.num = v;
  writeDatum(host(), r, d, nullptr);
}

}  // namespace

// ---- MFnDagNode -------------------------------------------------------------------

MFnDagNode::MFnDagNode(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

MFnDagNode::MFnDagNode(const MDagPath& path, MStatus* status) {
  MStatus s = setObject(path);
  if (status) *status = s;
}

bool MFnDagNode::compatible(const MObject& object) const { return object.hasFn(MFn::kDagNode); }

// The old path belongs to the former object, so it is dropped first. Otherwise getPath() would go
// on answering with a path to another node.
MStatus MFnDagNode::setObject(const MObject& object) {
  path_ = MDagPath();
  return MFnBase::setObject(object);
}

// An invalid path is refused before anything changes, so the former object stays attached. The
// path is stored only once the base class has accepted its node.
MStatus MFnDagNode::setObject(const MDagPath& path) {
  if (!path.isValid()) return MS::kInvalidParameter;
  MStatus s = MFnBase::setObject(path.node());
  if (s) path_ = path;
  return s;
}

MObject MFnDagNode::create(const MString& typeName, const MObject& parent, MStatus* status) {
  return create(typeName, MString(), parent, status);
}

MObject MFnDagNode::create(const MString& typeName, const MString& name, const MObject& parent, MStatus* status) {
  TypePtr t = findType(host(), typeName.str());
  NodePtr p = nodeOf(parent);
  // A null parent is allowed and means no parent was chosen. A parent that is given must be a live
  // DAG node and not a shape, because shapes take no children here.
  if (!t || !t->isDag || (!parent.isNull() && (!p || !p->alive || !p->type->isDag || p->type->isShape))) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  std::string error;
  NodePtr n = createNode(host(), t->name, name.str(), &error, p);
  if (!n) {
    if (status) *status = MS::kFailure;
    return MObject();
  }
  // Like the host: a shape made without a parent returns its new transform.
  NodePtr result = n;
  // Parents are held as weak pointers, hence the lock. The call to front() relies on createNode
  // having put the parentless shape under a transform.
  if (t->isShape && !p) result = n->parents.front().lock();
  // The function set now works on the returned object, which for a parentless shape is the
  // transform. A derived create that needs the shape, as in MFnCamera, has to move obj_ itself.
  obj_ = MObject(result);
  path_ = MDagPath();
  if (status) *status = MS::kSuccess;
  return obj_;
}

unsigned int MFnDagNode::parentCount(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? static_cast<unsigned int>(n->parents.size()) : 0;
}

MObject MFnDagNode::parent(unsigned int index, MStatus* status) const {
  NodePtr n = live(obj_, status);
  // live() may already have reported success, so a bad index has to overwrite the status.
  if (!n || index >= n->parents.size()) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  return MObject(n->parents[index].lock());
}

unsigned int MFnDagNode::childCount(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? static_cast<unsigned int>(n->children.size()) : 0;
}

MObject MFnDagNode::child(unsigned int index, MStatus* status) const {
  NodePtr n = live(obj_, status);
  if (!n || index >= n->children.size()) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  return MObject(n->children[index]);
}

// The position argument is unnamed and unused; where the child lands is left to dagAddChild.
MStatus MFnDagNode::addChild(MObject& child, unsigned int, bool keepExistingParents) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  NodePtr c = live(child, &s);
  if (!n || !c) return MS::kInvalidParameter;
  // Keeps the graph free of loops: a node cannot go under itself or under one of its descendants.
  // If B is below A, adding A to B is refused. Shapes are refused as parents.
  if (n->type->isShape || n == c || dagIsAncestor(c, n)) return MS::kInvalidParameter;
  // Unless the child is to become an instance, its old links go first. The loop runs over a copy
  // of the parent list, so removing links cannot upset the iteration.
  if (!keepExistingParents)
    for (const auto& w : std::vector<std::weak_ptr<NodeData>>(c->parents))
      if (auto p = w.lock()) dagRemoveChild(p, c, false);
  return dagAddChild(n, c) ? MS::kSuccess : MS::kInvalidParameter;
}

MStatus MFnDagNode::removeChild(MObject& child) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  NodePtr c = live(child, &s);
  // Only a direct child can be removed; a deeper descendant fails hasChild() and returns
  // kInvalidParameter.
  if (!n || !c || !hasChild(child)) return MS::kInvalidParameter;
  dagRemoveChild(n, c);
  return MS::kSuccess;
}

// Looks at direct children only and compares node identity, not names. The status covers this node
// alone, so a null argument gives false with kSuccess if this node is live.
bool MFnDagNode::hasChild(const MObject& node, MStatus* status) const {
  NodePtr n = live(obj_, status);
  NodePtr c = nodeOf(node);
  if (!n || !c) return false;
  for (const auto& k : n->children)
    if (k == c) return true;
  return false;
}

bool MFnDagNode::hasParent(const MObject& node, MStatus* status) const {
  NodePtr n = live(obj_, status);
  NodePtr p = nodeOf(node);
  if (!n || !p) return false;
  for (const auto& w : n->parents)
    if (w.lock() == p) return true;
  return false;
}

MStatus MFnDagNode::getPath(MDagPath& path) const {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  // A path given by the caller wins, as it says which instance is meant. For a shape under both A
  // and B, attaching through B keeps answering with B; attaching by object alone leaves the choice
  // to dagPathTo.
  path = path_.isValid() ? path_ : Access::dagPath(dagPathTo(n));
  return MS::kSuccess;
}

MDagPath MFnDagNode::dagPath(MStatus* status) const {
  MDagPath p;
  MStatus s = getPath(p);
  if (status) *status = s;
  return p;
}

MStatus MFnDagNode::getAllPaths(MDagPathArray& paths) const { return MDagPath::getAllPathsTo(obj_, paths); }

MString MFnDagNode::fullPathName(MStatus* status) const { return dagPath(status).fullPathName(); }
MString MFnDagNode::partialPathName(MStatus* status) const { return dagPath(status).partialPathName(); }

// The direct test counts this node's parents; the indirect one counts whole paths, so an instanced
// ancestor matters too. A child with one parent whose group sits under two parents is not
// instanced directly, but is indirectly.
bool MFnDagNode::isInstanced(bool indirect, MStatus* status) const {
  NodePtr n = live(obj_, status);
  if (!n) return false;
  if (!indirect) return n->parents.size() > 1;
  return allDagPaths(n).size() > 1;
}

unsigned int MFnDagNode::instanceCount(bool total, MStatus* status) const {
  NodePtr n = live(obj_, status);
  if (!n) return 0;
  // A node without parents still exists once, so the direct count is raised to at least 1. The
  // total counts paths and so includes instancing higher up.
  return static_cast<unsigned int>(total ? allDagPaths(n).size() : std::max<size_t>(1, n->parents.size()));
}

// This is the node's own matrix, without its parents; for world space the methods here go through
// dagPath() instead.
MMatrix MFnDagNode::transformationMatrix(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? localMatrix(host(), n) : MMatrix();
}

bool MFnDagNode::isIntermediateObject(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n && num(n, "intermediateObject") != 0;
}

MStatus MFnDagNode::setIntermediateObject(bool isIntermediate) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  setNum(n, "intermediateObject", isIntermediate ? 1 : 0);
  return MS::kSuccess;
}

// ---- MFnTransform ---------------------------------------------------------------------

MFnTransform::MFnTransform(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

MFnTransform::MFnTransform(const MDagPath& path, MStatus* status) {
  MStatus s = MFnDagNode::setObject(path);
  if (status) *status = s;
}

bool MFnTransform::compatible(const MObject& object) const { return object.hasFn(MFn::kTransform); }

MObject MFnTransform::create(const MObject& parent, MStatus* status) {
  return MFnDagNode::create("transform", parent, status);
}

MVector MFnTransform::getTranslation(MSpace::Space space, MStatus* status) const {
  NodePtr n = live(obj_, status);
  if (!n) return MVector();
  if (space == MSpace::kWorld) {
    MMatrix m = dagPath().inclusiveMatrix();
    // Points are row vectors, so the translation is in the fourth row, not the fourth column.
    return MVector(m[3][0], m[3][1], m[3][2]);
  }
  return MVector(num(n, "translateX"), num(n, "translateY"), num(n, "translateZ"));
}

MStatus MFnTransform::setTranslation(const MVector& v, MSpace::Space space) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  MVector local = v;
  if (space == MSpace::kWorld) {
    // The parent's matrix has to be undone to get the value to store. With a parent moved 5 along
    // X, a world X of 8 is stored as 3. The value goes through MPoint because a vector would
    // ignore the parent's translation.
    MPoint p = MPoint(v) * dagPath().exclusiveMatrixInverse();
    local = MVector(p.x, p.y, p.z);
  }
  setNum(n, "translateX", local.x);
  setNum(n, "translateY", local.y);
  setNum(n, "translateZ", local.z);
  return MS::kSuccess;
}

MStatus MFnTransform::getRotation(double rotation[3], MTransformationMatrix::RotationOrder& order) const {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  rotation[0] = num(n, "rotateX");
  rotation[1] = num(n, "rotateY");
  rotation[2] = num(n, "rotateZ");
  // The attribute counts from 0 while the enum's valid values start one higher, so a stored 0
  // becomes enum value 1. setRotation() subtracts the same 1, and the two must stay in step.
  order = static_cast<MTransformationMatrix::RotationOrder>(static_cast<int>(num(n, "rotateOrder")) + 1);
  return MS::kSuccess;
}

MStatus MFnTransform::setRotation(const double rotation[3], MTransformationMatrix::RotationOrder order) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  // Checked before the first write, so a bad order leaves the angles as they were. Both kInvalid
  // and kLast lie outside the valid range.
  if (order <= MTransformationMatrix::kInvalid || order >= MTransformationMatrix::kLast) return MS::kInvalidParameter;
  setNum(n, "rotateX", rotation[0]);
  setNum(n, "rotateY", rotation[1]);
  setNum(n, "rotateZ", rotation[2]);
  setNum(n, "rotateOrder", static_cast<int>(order) - 1);
  return MS::kSuccess;
}

MStatus MFnTransform::getScale(double scale[3]) const {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  scale[0] = num(n, "scaleX");
  scale[1] = num(n, "scaleY");
  scale[2] = num(n, "scaleZ");
  return MS::kSuccess;
}

MStatus MFnTransform::setScale(const double scale[3]) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  setNum(n, "scaleX", scale[0]);
  setNum(n, "scaleY", scale[1]);
  setNum(n, "scaleZ", scale[2]);
  return MS::kSuccess;
}

MTransformationMatrix::RotationOrder MFnTransform::rotationOrder(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? static_cast<MTransformationMatrix::RotationOrder>(static_cast<int>(num(n, "rotateOrder")) + 1)
           : MTransformationMatrix::kInvalid;
}

// Assembled from the translate, rotate and scale attributes only. The inner calls need no status
// because the node has just been found live; a dead node returns a default transformation.
MTransformationMatrix MFnTransform::transformation(MStatus* status) const {
  MTransformationMatrix t;
  NodePtr n = live(obj_, status);
  if (!n) return t;
  t.setTranslation(getTranslation(MSpace::kTransform), MSpace::kTransform);
  double r[3], sc[3];
  MTransformationMatrix::RotationOrder order;
  getRotation(r, order);
  t.setRotation(r, order);
  getScale(sc);
  t.setScale(sc, MSpace::kTransform);
  return t;
}

// Works in the node's local space and writes translation, rotation with its order, and scale;
// other parts of the given transformation are not carried over.
MStatus MFnTransform::set(const MTransformationMatrix& transform) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  setTranslation(transform.getTranslation(MSpace::kTransform), MSpace::kTransform);
  double r[3], sc[3];
  MTransformationMatrix::RotationOrder order;
  transform.getRotation(r, order);
  setRotation(r, order);
  transform.getScale(sc, MSpace::kTransform);
  return setScale(sc);
}
