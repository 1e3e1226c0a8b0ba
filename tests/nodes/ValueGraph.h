#pragma once
// Renderer graphs as text, for the value nodes' tests: a node is its type
// name and its set inputs in name order, "TYPE(input=..., ...)"; an input
// holds four floats "(x y z w)", an unsigned number, "image" or the node it
// connects. A value is its constant, its node, or "null".

#include <cstdio>
#include <string>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "NodesFixture.h"
#include "wrapper/Value.h"

inline std::string rendererTypeName(qel_uint type) {
  switch (type) {
    case QEL_MATERIAL_NODE_ARITHMETIC: return "ARITHMETIC";
    case QEL_MATERIAL_NODE_FRESNEL: return "FRESNEL";
    case QEL_MATERIAL_NODE_NORMAL_MAP: return "NORMAL_MAP";
    case QEL_MATERIAL_NODE_IMAGE_TEXTURE: return "IMAGE_TEXTURE";
    case QEL_MATERIAL_NODE_NOISE2D_TEXTURE: return "NOISE2D_TEXTURE";
    case QEL_MATERIAL_NODE_DOT_TEXTURE: return "DOT_TEXTURE";
    case QEL_MATERIAL_NODE_GRADIENT_TEXTURE: return "GRADIENT_TEXTURE";
    case QEL_MATERIAL_NODE_CHECKER_TEXTURE: return "CHECKER_TEXTURE";
    case QEL_MATERIAL_NODE_INPUT_LOOKUP: return "INPUT_LOOKUP";
    case QEL_MATERIAL_NODE_BLEND_VALUE: return "BLEND_VALUE";
    case QEL_MATERIAL_NODE_PASSTHROUGH: return "PASSTHROUGH";
    case QEL_MATERIAL_NODE_FRESNEL_SCHLICK: return "FRESNEL_SCHLICK";
    case QEL_MATERIAL_NODE_BUMP_MAP: return "BUMP_MAP";
    default: return "TYPE" + std::to_string(type);
  }
}

inline std::string floatsText(const float* f) {
  char text[96];
  std::snprintf(text, sizeof text, "(%g %g %g %g)", f[0], f[1], f[2], f[3]);
  return text;
}

inline std::string describeNode(const void* handle, int depth = 0) {
  const qeltest::Object o = rendererObject(handle);
  if (o.kind != "MaterialNode") return "?";
  std::string text = rendererTypeName(o.type) + "(";
  bool first = true;
  for (const auto& [name, input] : o.inputs) {
    if (input.kind.empty()) continue;
    text += (first ? "" : ", ") + name + "=";
    first = false;
    if (input.kind == "float4") text += floatsText(input.f);
    else if (input.kind == "uint") text += std::to_string(input.u);
    else if (input.kind == "node") text += depth < 8 ? describeNode(input.handle, depth + 1) : "...";
    else text += input.kind;
  }
  return text + ")";
}

inline std::string describeValue(const mxo::Value& value) {
  if (value.isConstant()) {
    const float f[4] = {value.x, value.y, value.z, value.w};
    return floatsText(f);
  }
  if (value.isNull()) return "null";
  return describeNode(value.getNode().getHandle());
}
