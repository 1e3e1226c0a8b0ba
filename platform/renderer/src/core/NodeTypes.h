#pragma once
// The material node types and their inputs, in the renderer's input order.

#include <cstddef>
#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

namespace qelsdk {

struct InputSpec {
  std::string name;
  qel_uint type;  // QEL_MATERIAL_NODE_INPUT_TYPE_*: FLOAT4 inputs also take a node
  float defaults[4];
};

struct NodeTypeSpec {
  qel_uint type;
  std::string name;
  std::vector<InputSpec> inputs;
};

// Null for a number that is no node type.
const NodeTypeSpec* nodeType(qel_uint type);
// Index of the input in the type's order, or -1.
int inputIndex(const NodeTypeSpec& spec, const std::string& name);

}  // namespace qelsdk
