// The material-support library: support contexts and their materials, kept
// in the core's registry. Attachments and parameters take effect at commit.

#include <algorithm>
#include <string>

#include <TolvanePelorin/qelx.h>

#include "core/NodeTypes.h"
#include "core/Registry.h"

using namespace qelsdk;

namespace {

// The material, checked to belong to the support context.
Record& needMaterial(Registry& reg, qelx_context context, qelx_material material) {
  // Both handles must be valid in their own right before ownership is compared. A material from
  // another support context is refused even though its handle is live.
  Record& c = reg.need(context, Kind::SupportContext);
  Record& m = reg.need(material, Kind::SupportMaterial);
  require(m.owner() == c.id());
  return m;
}

void requireKey(qel_uint parameter) {
  // Both ends of the range are accepted.
  require(parameter >= QELX_UBER_MATERIAL_FIRST_PARAMETER && parameter <= QELX_UBER_MATERIAL_LAST_PARAMETER);
}

// A node input that a material can drive: a FLOAT4 input of the node's type.
void requireMaterialInput(const Record& node, const char* parameter) {
  require(parameter != nullptr);
  const NodeTypeSpec* spec = nodeType(node.view.type);
  require(spec != nullptr);
  int index = inputIndex(*spec, parameter);
  // inputIndex gives a negative number for an unknown name, so the sign is tested before the cast
  // to an unsigned index.
  require(index >= 0 && spec->inputs[static_cast<std::size_t>(index)].type == QEL_MATERIAL_NODE_INPUT_TYPE_FLOAT4);
}

// Erases the input only while it still holds this very material. An input that has since been
// given another material or another kind of value is left alone.
void dropNodeInput(Record& node, const std::string& input, void* material) {
  auto it = node.view.inputs.find(input);
  if (it != node.view.inputs.end() && it->second.kind == "material" && it->second.handle == material)
    node.view.inputs.erase(it);
}

// Shared frame of the calls that work on an existing material: it runs the body inside apiCall,
// after the material has been checked against its context. Bodies return nothing and signal
// refusal through require or the registry's checks; reaching their end means success.
template <class Body>
qel_int materialCall(const char* function, qelx_context context, qelx_material material, Body body) {
  return apiCall(function, [&](Registry& reg) {
    Record& m = needMaterial(reg, context, material);
    body(reg, m);
    return QEL_SUCCESS;
  });
}

}  // namespace

extern "C" {

QELX_API qel_int qelxCreateContext(qel_material_system material_system, qel_uint flags, qelx_context* out_context) {
  return apiCall("qelxCreateContext", out_context, [&](Registry& reg) {
    // The new support context is created in the material system's own context, with the material
    // system's id passed as its owner.
    Record& ms = reg.need(material_system, Kind::MaterialSystem);
    require(out_context != nullptr && flags == 0);
    *out_context = reg.create(Kind::SupportContext, ms.context(), ms.id()).view.handle;
    return QEL_SUCCESS;
  });
}

QELX_API qel_int qelxDeleteContext(qelx_context context) {
  return apiCall("qelxDeleteContext", [&](Registry& reg) {
    Record& c = reg.need(context, Kind::SupportContext);
    reg.destroy(c.id());
    return QEL_SUCCESS;
  });
}

QELX_API qel_int qelxCreateMaterial(qelx_context context, qel_uint type, qelx_material* out_material) {
  return apiCall("qelxCreateMaterial", out_material, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::SupportContext);
    // The checks come before create, so a refused call leaves no record behind.
    require(out_material != nullptr && type == QELX_MATERIAL_UBER);
    Record& m = reg.create(Kind::SupportMaterial, c.context(), c.id());
    m.view.type = type;
    *out_material = m.view.handle;
    return QEL_SUCCESS;
  });
}

QELX_API qel_int qelxMaterialDelete(qelx_context context, qelx_material material) {
  return apiCall("qelxMaterialDelete", [&](Registry& reg) {
    Record& m = needMaterial(reg, context, material);
    reg.destroy(m.id());  // drops every shape link and node input that holds it
    return QEL_SUCCESS;
  });
}

QELX_API qel_int qelxMaterialSetParameterF(qelx_context context, qelx_material material, qel_uint parameter,
                                           qel_float x, qel_float y, qel_float z, qel_float w) {
  return materialCall("qelxMaterialSetParameterF", context, material, [&](Registry&, Record& m) {
    requireKey(parameter);
    std::string key = std::to_string(parameter);
    // A parameter holds either a value or a node, never both. For parameter number 7 the value is
    // kept under "7" and the node link under "param.7", so storing one form has to remove the
    // other.
    m.view.links.erase("param." + key);
    setFloats(m, key, {x, y, z, w});
  });
}

QELX_API qel_int qelxMaterialSetParameterN(qelx_context context, qelx_material material, qel_uint parameter,
                                           qel_material_node node) {
  return materialCall("qelxMaterialSetParameterN", context, material, [&](Registry& reg, Record& m) {
    requireKey(parameter);
    Record& n = reg.need(node, Kind::MaterialNode);
    // The node must share the material's context. This is settled before the first change, so a
    // refused call keeps the old value.
    reg.sameContext(m, n);
    std::string key = std::to_string(parameter);
    m.view.params.erase(key);
    m.view.links["param." + key] = node;
  });
}

QELX_API qel_int qelxMaterialSetParameterU(qelx_context context, qelx_material material, qel_uint parameter,
                                           qel_uint value) {
  return materialCall("qelxMaterialSetParameterU", context, material, [&](Registry&, Record& m) {
    requireKey(parameter);
    std::string key = std::to_string(parameter);
    // The float and unsigned setters use the same key, and both drop a node link left by an
    // earlier call.
    m.view.links.erase("param." + key);
    setUint(m, key, value);
  });
}

// Carries the recorded attachments over to the shapes and nodes. When two materials are attached
// to one shape, the one committed last holds its link. Committing again without changes writes the
// same links and raises the counter once more.
QELX_API qel_int qelxMaterialCommit(qelx_context context, qelx_material material) {
  return materialCall("qelxMaterialCommit", context, material, [&](Registry& reg, Record& m) {
    // Only live objects are ever in the attachment lists: deleted ones are
    // dropped from them when they go.
    for (void* shape : listOf(m, "shapes"))
      if (Record* s = reg.find(shape)) s->view.links["material"] = material;
    for (const auto& a : m.view.nodeAttachments)
      if (Record* n = reg.find(a.node)) {
        // The input is replaced as a whole by a reference to the material, whatever it held
        // before.
        qeltest::Input in;
        in.kind = "material";
        in.handle = material;
        reg.setInput(*n, a.input, &in);
      }
    ++m.view.commits;
  });
}

QELX_API qel_int qelxShapeAttachMaterial(qelx_context context, qel_shape shape, qelx_material material) {
  return materialCall("qelxShapeAttachMaterial", context, material, [&](Registry& reg, Record& m) {
    Record& s = reg.needShape(shape);
    reg.sameContext(m, s);
    // Only the material's own list changes here; the shape keeps its present material until the
    // commit.
    addToList(m, "shapes", shape);
  });
}

QELX_API qel_int qelxShapeDetachMaterial(qelx_context context, qel_shape shape, qelx_material material) {
  return materialCall("qelxShapeDetachMaterial", context, material, [&](Registry& reg, Record& m) {
    Record& s = reg.needShape(shape);
    reg.sameContext(m, s);
    removeFromList(m, "shapes", shape);
    // Detaching acts at once, without a commit. The link is cleared only if it still names this
    // material, so a shape that another material has since taken over keeps that one. With A and
    // then B committed to a shape, detaching A leaves B in place.
    if (linkOf(s, "material") == material) s.view.links.erase("material");
  });
}

QELX_API qel_int qelxMaterialAttachMaterial(qelx_context context, qel_material_node node, const char* parameter,
                                            qelx_material material) {
  return materialCall("qelxMaterialAttachMaterial", context, material, [&](Registry& reg, Record& m) {
    Record& n = reg.need(node, Kind::MaterialNode);
    reg.sameContext(m, n);
    // Also rejects a null name, which the comparison and the stored entry below depend on.
    requireMaterialInput(n, parameter);
    auto& list = m.view.nodeAttachments;
    auto same = [&](const qeltest::NodeAttachment& a) { return a.node == node && a.input == parameter; };
    // Attaching the same node and input twice keeps one entry, so a single detach is enough to
    // undo it.
    if (std::find_if(list.begin(), list.end(), same) == list.end())
      list.push_back(qeltest::NodeAttachment{node, parameter});
  });
}

QELX_API qel_int qelxMaterialDetachMaterial(qelx_context context, qel_material_node node, const char* parameter,
                                            qelx_material material) {
  return materialCall("qelxMaterialDetachMaterial", context, material, [&](Registry& reg, Record& m) {
    Record& n = reg.need(node, Kind::MaterialNode);  // a deleted node is refused, never touched
    reg.sameContext(m, n);
    // Only null is refused here. A name that was never attached matches nothing, and the call
    // still succeeds.
    require(parameter != nullptr);
    auto& list = m.view.nodeAttachments;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const qeltest::NodeAttachment& a) { return a.node == node && a.input == parameter; }),
               list.end());
    // Removing the list entry stops later commits from setting the input; this clears what an
    // earlier commit has already put there.
    dropNodeInput(n, parameter, material);
  });
}

}  // extern "C"
