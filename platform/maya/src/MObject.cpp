#include <maya/MObject.h>

#include <algorithm>

#include "internal/ObjectData.h"

MObject MObject::kNullObj;

bool MObject::isNull() const { return !d_; }

MFn::Type MObject::apiType() const { return d_ ? d_->apiType() : MFn::kInvalid; }

bool MObject::hasFn(MFn::Type type) const { return d_ && d_->hasFn(type); }

const char* MObject::apiTypeStr() const { return mayahost::detail::fnName(apiType()); }

namespace mayahost {
namespace detail {

void setTypeKinds(NodeTypeData& type, const NodeTypeData* parent) {
  // A host type defined without a kind of its own (a generic stand-in for
  // one of the host's types) takes the host's kind for its name.
  if (type.apiType == MFn::kDependencyNode || type.apiType == MFn::kUnknown) {
    const MFn::Type own = kindOfNodeType(type.name);
    if (own != MFn::kInvalid) type.apiType = own;
  }
  type.kinds = kindChain(type.apiType);
  if (!parent) return;
  for (MFn::Type k : parent->kinds)
    if (std::find(type.kinds.begin(), type.kinds.end(), k) == type.kinds.end()) type.kinds.push_back(k);
}

bool NodeData::hasFn(MFn::Type t) const {
  if (!type || t == MFn::kInvalid) return false;
  // The apiType's own chain holds even when the type's apiType was set after
  // its kinds were.
  return fnIsA(type->apiType, t) || std::find(type->kinds.begin(), type->kinds.end(), t) != type->kinds.end();
}

AttrPtr attrOf(const MObject& object) {
  if (!object.data() || !object.data()->hasFn(MFn::kAttribute)) return nullptr;
  return std::static_pointer_cast<AttributeData>(object.data());
}

NodePtr nodeOf(const MObject& object) {
  if (!object.data() || !object.data()->hasFn(MFn::kDependencyNode)) return nullptr;
  return std::static_pointer_cast<NodeData>(object.data());
}

}  // namespace detail
}  // namespace mayahost
