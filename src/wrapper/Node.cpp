/*
 * Creates renderer nodes on a material system and connects their inputs. The value and arithmetic
 * nodes pass through the Node constructor, which ties the record to the material system and its
 * context before it asks for the SDK object. Inputs then go through setValue, which also puts
 * connected nodes into the record's keep-alive set, so that a whole graph lives as long as its
 * last node.
 */
#include "wrapper/Node.h"

#include <TolvanePelorin/qel.h>

#include "wrapper/Image.h"
#include "wrapper/MarloxError.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/Value.h"

namespace mxo {

Node::Node(std::shared_ptr<NodeData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<NodeData>()) {}

Node::Node(const MaterialSystem& materialSystem, unsigned type, bool owned, std::shared_ptr<NodeData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<NodeData>()) {
  NodeData* d = data();
  d->materialSystem = materialSystem.materialSystemRecord();
  d->nodeType = static_cast<int>(type);
  d->owned = owned;
  if (materialSystem.data()) d->context = materialSystem.data()->context;
  void* h = nullptr;
  // The handle is set directly, without the deletion that attach does, so a record passed in must
  // not hold an SDK object yet. On failure the handle stays null, but the material system
  // reference remains.
  if (checkStatus(qelMaterialSystemCreateNode(materialSystem.getHandle(), type, &h))) d->handle = h;
}

MaterialSystem Node::getMaterialSystem() const { return MaterialSystem(data()->materialSystem); }

bool Node::setValue(const char* input, const Value& value) const {
  if (value.kind == Value::kConstant)
    return qelMaterialNodeSetInputF(getHandle(), input, value.x, value.y, value.z, value.w) == QEL_SUCCESS;
  if (value.kind == Value::kNode && value.node.isValid()) {
    // The share is taken before the connection and stays even if the renderer refuses it.
    data()->keepAlive.insert(value.node);
    return qelMaterialNodeSetInputN(getHandle(), input, value.node.getHandle()) == QEL_SUCCESS;
  }
  return false;
}

bool Node::setColor(const Value& value) const { return setValue("color", value); }

int Node::setImageData(const Image& image) const {
  // An invalid image is not kept, but its null handle is still passed on.
  if (image.isValid()) data()->keepAlive.insert(image);
  return qelMaterialNodeSetInputImageData(getHandle(), "data", image.getHandle());
}

ValueNode::ValueNode(std::shared_ptr<ValueNodeData> record)
    : Node(record ? std::move(record) : std::make_shared<ValueNodeData>()) {}

ValueNode::ValueNode(const MaterialSystem& materialSystem, unsigned type)
    : Node(materialSystem, type, true, std::make_shared<ValueNodeData>()) {}

ArithmeticNode::ArithmeticNode(const MaterialSystem& materialSystem, unsigned op, const Value& a, const Value& b)
    : ValueNode(materialSystem, QEL_MATERIAL_NODE_ARITHMETIC) {
  // After a failed creation there is no node to set inputs on.
  if (!isValid()) return;
  qelMaterialNodeSetInputU(getHandle(), "op", op);
  setValue("color0", a);
  setValue("color1", b);
}

}  // namespace mxo
