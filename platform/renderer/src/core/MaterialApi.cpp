// Material nodes: creation, typed inputs and queries.

#include <set>
#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

#include "core/NodeTypes.h"
#include "core/Registry.h"

using namespace qelsdk;

namespace {

// Checks a setter's target against the node type table: the node's type must be known, the name
// must be one of its inputs, and the declared type must equal the one the setter writes. The
// comparison uses the declared type, not what the input holds now, so a float4 input that
// currently holds a node can still be set to plain numbers. The returned reference points into the
// static table.
const InputSpec& needInput(const Record& node, const char* name, qel_uint type) {
  require(name != nullptr);
  const NodeTypeSpec* spec = nodeType(node.view.type);
  require(spec != nullptr);
  int index = inputIndex(*spec, name);
  require(index >= 0);
  const InputSpec& in = spec->inputs[static_cast<std::size_t>(index)];
  require(in.type == type);
  return in;
}

// True when following the node inputs from start reaches target. A target
// that no node uses is reached by nothing.
bool reaches(Registry& reg, void* start, void* target) {
  // Shortcut for the common case of wiring up a fresh node: if no node uses the target, no path
  // can end there and the walk is skipped. It depends on consumers being kept right by whatever
  // changes inputs. When start equals target the shortcut is bypassed, because that case is a
  // cycle even with no consumers.
  if (start != target)
    if (const Record* t = reg.find(target); t && t->consumers == 0) return false;
  // Depth-first walk with an explicit stack, so a long chain of nodes does not use up the call
  // stack.
  std::vector<void*> todo{start};
  std::set<void*> seen;
  while (!todo.empty()) {
    void* h = todo.back();
    todo.pop_back();
    if (h == target) return true;
    // A node feeding several others is expanded once. Without this, a graph with many shared nodes
    // would be walked again for each path through it.
    if (!seen.insert(h).second) continue;
    if (Record* r = reg.find(h))
      for (auto& [name, in] : r->view.inputs)
        if (in.kind == "node") todo.push_back(in.handle);
  }
  return false;
}

// The type a query reports, which follows the content: a FLOAT4 input reports NODE while a node is
// plugged in, and its declared type when unset or holding a plain value.
qel_uint currentType(const InputSpec& spec, const qeltest::Input* in) {
  if (!in) return spec.type;
  if (in->kind == "node" || in->kind == "material") return QEL_MATERIAL_NODE_INPUT_TYPE_NODE;
  return spec.type;
}

}  // namespace

extern "C" {

QEL_API qel_int qelMaterialSystemCreateNode(qel_material_system system, qel_uint type, qel_material_node* out_node) {
  return apiCall("qelMaterialSystemCreateNode", out_node, [&](Registry& reg) {
    Record& ms = reg.need(system, Kind::MaterialSystem);
    // An unknown type number is refused before create runs, so no node record without a table
    // entry comes from here.
    require(out_node != nullptr && nodeType(type) != nullptr);
    // The node belongs to the same context as its material system and is owned by that system,
    // which is what QEL_MATERIAL_NODE_SYSTEM later reports.
    Record& n = reg.create(Kind::MaterialNode, ms.context(), ms.id());
    n.view.type = type;
    *out_node = n.view.handle;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelMaterialNodeSetInputF(qel_material_node node, const char* name, qel_float x, qel_float y,
                                         qel_float z, qel_float w) {
  return apiCall("qelMaterialNodeSetInputF", [&](Registry& reg) {
    Record& n = reg.need(node, Kind::MaterialNode);
    needInput(n, name, QEL_MATERIAL_NODE_INPUT_TYPE_FLOAT4);
    qeltest::Input in;
    in.kind = "float4";
    in.f[0] = x;
    in.f[1] = y;
    in.f[2] = z;
    in.f[3] = w;
    reg.setInput(n, name, &in);
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelMaterialNodeSetInputN(qel_material_node node, const char* name, qel_material_node input) {
  return apiCall("qelMaterialNodeSetInputN", [&](Registry& reg) {
    Record& n = reg.need(node, Kind::MaterialNode);
    // Asks for FLOAT4 because that is the declared type of inputs that can take a node; uint and
    // image inputs are refused.
    needInput(n, name, QEL_MATERIAL_NODE_INPUT_TYPE_FLOAT4);
    Record* src = reg.optional(input, Kind::MaterialNode);
    // A null handle goes to setInput as a null value, not as a node input with an empty handle. It
    // needs neither the context check nor the cycle check.
    if (!src) {
      reg.setInput(n, name, nullptr);
      return QEL_SUCCESS;
    }
    reg.sameContext(n, *src);
    // The new link makes node depend on input, so it closes a loop exactly when input already
    // depends on node. With A reading B, setting A as an input of B starts at A, finds B and is
    // refused; a node set as its own input is caught at the first step.
    require(!reaches(reg, input, node));  // no cycles
    qeltest::Input in;
    in.kind = "node";
    in.handle = input;
    reg.setInput(n, name, &in);
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelMaterialNodeSetInputU(qel_material_node node, const char* name, qel_uint value) {
  return apiCall("qelMaterialNodeSetInputU", [&](Registry& reg) {
    Record& n = reg.need(node, Kind::MaterialNode);
    needInput(n, name, QEL_MATERIAL_NODE_INPUT_TYPE_UINT);
    // An arithmetic node's uint input selects the operation, so it is limited to the known codes.
    // Other node types take any number.
    if (n.view.type == QEL_MATERIAL_NODE_ARITHMETIC) require(value <= QEL_MATERIAL_NODE_OP_ABS);
    qeltest::Input in;
    in.kind = "uint";
    in.u = value;
    reg.setInput(n, name, &in);
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelMaterialNodeSetInputImageData(qel_material_node node, const char* name, qel_image image) {
  return apiCall("qelMaterialNodeSetInputImageData", [&](Registry& reg) {
    Record& n = reg.need(node, Kind::MaterialNode);
    needInput(n, name, QEL_MATERIAL_NODE_INPUT_TYPE_IMAGE);
    Record* img = reg.optional(image, Kind::Image);
    if (!img) {
      reg.setInput(n, name, nullptr);
      return QEL_SUCCESS;
    }
    reg.sameContext(n, *img);
    qeltest::Input in;
    in.kind = "image";
    in.handle = image;
    reg.setInput(n, name, &in);
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelMaterialNodeGetInfo(qel_material_node node, qel_uint info, size_t size, void* data,
                                       size_t* size_ret) {
  return apiCall("qelMaterialNodeGetInfo", [&](Registry& reg) {
    Record& n = reg.need(node, Kind::MaterialNode);
    const NodeTypeSpec* spec = nodeType(n.view.type);
    switch (info) {
      case QEL_MATERIAL_NODE_TYPE: return answerValue(n.view.type, size, data, size_ret);
      case QEL_MATERIAL_NODE_SYSTEM: return answerValue(n.view.owner, size, data, size_ret);
      case QEL_MATERIAL_NODE_INPUT_COUNT: {
        // The answer is a size_t, not a qel_uint, so callers must provide a buffer of that size.
        std::size_t count = spec ? spec->inputs.size() : 0;
        return answerValue(count, size, data, size_ret);
      }
      case QEL_OBJECT_NAME: return answerText(n.view.name, size, data, size_ret);
      default: return QEL_ERROR_INVALID_PARAMETER;
    }
  });
}

QEL_API qel_int qelMaterialNodeGetInputInfo(qel_material_node node, qel_int input_index, qel_uint info, size_t size,
                                            void* data, size_t* size_ret) {
  return apiCall("qelMaterialNodeGetInputInfo", [&](Registry& reg) {
    Record& n = reg.need(node, Kind::MaterialNode);
    const NodeTypeSpec* spec = nodeType(n.view.type);
    require(spec != nullptr && input_index >= 0 && static_cast<std::size_t>(input_index) < spec->inputs.size());
    const InputSpec& is = spec->inputs[static_cast<std::size_t>(input_index)];
    auto it = n.view.inputs.find(is.name);
    // A null pointer stands for an input that was not set; the code below then answers with the
    // defaults from the table.
    const qeltest::Input* in = it == n.view.inputs.end() ? nullptr : &it->second;
    qel_uint type = currentType(is, in);
    switch (info) {
      case QEL_MATERIAL_NODE_INPUT_NAME: return answerText(is.name, size, data, size_ret);
      case QEL_MATERIAL_NODE_INPUT_TYPE: return answerValue(type, size, data, size_ret);
      // The shape of the answer depends on the current type, so callers should query
      // QEL_MATERIAL_NODE_INPUT_TYPE first. An unset "ior" on a FRESNEL node gives four floats of
      // 1.5; once a node is plugged in, the same query gives that node's handle.
      case QEL_MATERIAL_NODE_INPUT_VALUE:
        if (type == QEL_MATERIAL_NODE_INPUT_TYPE_FLOAT4) {
          float v[4] = {is.defaults[0], is.defaults[1], is.defaults[2], is.defaults[3]};
          if (in)
            for (int k = 0; k < 4; ++k) v[k] = in->f[k];
          return answerInfo(v, sizeof(v), size, data, size_ret);
        }
        if (type == QEL_MATERIAL_NODE_INPUT_TYPE_UINT) {
          qel_uint v = in ? in->u : static_cast<qel_uint>(is.defaults[0]);
          return answerValue(v, size, data, size_ret);
        }
        // Left for nodes and images, both answered as a handle. An unset image input answers null.
        return answerValue(in ? in->handle : nullptr, size, data, size_ret);
      default: return QEL_ERROR_INVALID_PARAMETER;
    }
  });
}

}  // extern "C"
