#pragma once
// Renderer material node handles: plain nodes, value nodes (whose output is
// used as a Value) and the arithmetic node the value operations build.

#include <memory>

#include "wrapper/Object.h"

namespace mxo {

class Image;
class MaterialSystem;
class Value;
struct MaterialSystemData;

struct NodeData : ObjectData {
  const char* getTypeName() const override { return "Node"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<NodeData>(); }
  // The material system that made the node. An owner reference: it is
  // dropped after the node's SDK object is deleted, like the context.
  std::shared_ptr<MaterialSystemData> materialSystem;
  int nodeType = 0;
};

struct ValueNodeData : NodeData {
  const char* getTypeName() const override { return "ValueNode"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<ValueNodeData>(); }
};

class Node : public Object {
 public:
  using Data = NodeData;
  explicit Node(std::shared_ptr<NodeData> record = nullptr);
  // A new node of the type on the material system (reported on failure: the
  // node is then empty), in the given record or a new one.
  Node(const MaterialSystem& materialSystem, unsigned type, bool owned, std::shared_ptr<NodeData> record = nullptr);

  MaterialSystem getMaterialSystem() const;

  // Sets a named input: a constant as four floats, a valid node value
  // connected (and kept alive); a null value sets nothing and gives false.
  // True when the renderer accepted it; nothing is reported.
  bool setValue(const char* input, const Value& value) const;
  bool setColor(const Value& value) const;
  // The image on the input "data" (kept alive); the status, unchecked.
  int setImageData(const Image& image) const;

  NodeData* data() const { return static_cast<NodeData*>(d_.get()); }
};

class ValueNode : public Node {
 public:
  using Data = ValueNodeData;
  explicit ValueNode(std::shared_ptr<ValueNodeData> record = nullptr);
  ValueNode(const MaterialSystem& materialSystem, unsigned type);
};

// An ARITHMETIC value node: "op" the operation, "color0" and "color1" the
// operands (a constant as four floats, a valid node connected and kept alive,
// a null value left unconnected). No status is tested.
class ArithmeticNode : public ValueNode {
 public:
  ArithmeticNode(const MaterialSystem& materialSystem, unsigned op, const Value& a, const Value& b);
};

}  // namespace mxo
