// The translation scope's shader caches and connected values, for the
// plug-in's own shading nodes: a node whose user node is a
// Galvor::ShaderNode translates through its getShader and getVolumeShader,
// one that is a Galvor::ValueNode through its getValue. The host's own
// materials and texture nodes give no shader and the null value here; the
// full shading translation (its parse tables, plug values and images)
// takes the place of this file. The render context's shader lookups, which
// go through these caches, are here too.
#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>

#include "context/MarloxContext.h"
#include "context/Scope.h"
#include "context/ShadingNodes.h"
#include "shell/MayaUtils.h"

namespace Galvor {

namespace {

template <class T>
T* userNodeAs(const MObject& node) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  return status ? dynamic_cast<T*>(fn.userNode()) : nullptr;
}

// The first source of the plug; none when it is an animation curve (the
// attribute then reads as its current value).
MPlug connectedSource(const MPlug& plug) {
  MPlugArray sources;
  MStatus status;
  if (!plug.connectedTo(sources, true, false, &status) || !status || sources.length() == 0) return MPlug();
  if (sources[0].node().hasFn(MFn::kAnimCurve)) return MPlug();
  return sources[0];
}

}  // namespace

mxo::Shader Scope::getShader(const MObject& node, bool force) {
  if (node.isNull()) return mxo::Shader();
  const std::string key = getNodeUUID(node);
  mxo::Shader cached = lookupShader(key);
  if (!force && cached.isValid() && !cached.data()->stale) return cached;
  if (!cached.isValid()) registerNodeCallback(node);
  mxo::Shader result = parseShader(node);
  if (result.isValid()) storeShader(key, result);
  return result;
}

mxo::Shader Scope::getVolumeShader(const MObject& node, bool force) {
  if (node.isNull()) return mxo::Shader();
  const std::string key = getNodeUUID(node);
  mxo::Shader cached = lookupVolumeShader(key);
  if (!force && cached.isValid() && !cached.data()->stale) return cached;
  if (!cached.isValid()) registerNodeCallback(node);
  mxo::Shader result = parseVolumeShader(node);
  if (result.isValid()) storeVolumeShader(key, result);
  return result;
}

mxo::Shader Scope::parseShader(const MObject& node) {
  ShaderNode* shading = userNodeAs<ShaderNode>(node);
  return shading ? shading->getShader(*this) : mxo::Shader();
}

mxo::Shader Scope::parseVolumeShader(const MObject& node) {
  ShaderNode* shading = userNodeAs<ShaderNode>(node);
  return shading ? shading->getVolumeShader(*this) : mxo::Shader();
}

mxo::Value Scope::getConnectedValue(const MPlug& plug) {
  if (plug.isNull()) return mxo::Value();
  MPlug source = connectedSource(plug);
  if (source.isNull()) return mxo::Value();
  MObject node = source.node();
  if (node.isNull()) return mxo::Value();
  mxo::Value value = parseValue(node, source.partialName(false, false, false, false, false, false));
  if (value.isNull() || !source.isChild()) return value;
  // A child of a compound output selects that component.
  MPlug parent = source.parent();
  for (unsigned int i = 0; i < parent.numChildren() && i < 3; ++i)
    if (parent.child(i) == source) return i == 0 ? value.selectX() : i == 1 ? value.selectY() : value.selectZ();
  return value;
}

mxo::Value Scope::parseValue(const MObject& node, const MString&) {
  ValueNode* valueNode = userNodeAs<ValueNode>(node);
  return valueNode ? valueNode->getValue(*this) : mxo::Value();
}

}  // namespace Galvor

mxo::Shader MarloxContext::getShader(const MObject& shadingNode, bool force) {
  return scope_.getShader(shadingNode, force);
}

mxo::Shader MarloxContext::getVolumeShader(const MObject& shadingNode, bool force) {
  return scope_.getVolumeShader(shadingNode, force);
}
