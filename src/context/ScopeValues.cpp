// Plugs as material values: a connection is followed into the translation
// of the node it comes from, an unconnected plug gives its own value as a
// constant.
#include "context/Scope.h"

#include <maya/MFn.h>
#include <maya/MIntArray.h>
#include <maya/MPlugArray.h>
#include <maya/MStatus.h>

MPlug getConnectedSourcePlug(const MPlug& plug) {
  MPlugArray sources;
  if (plug.isNull() || !plug.connectedTo(sources, true, false) || sources.length() == 0) return MPlug();
  if (sources[0].node().hasFn(MFn::kAnimCurve)) return MPlug();
  return sources[0];
}

MObject getConnectedSourceNode(const MPlug& plug) {
  const MPlug source = getConnectedSourcePlug(plug);
  return source.isNull() ? MObject() : source.node();
}

namespace Galvor {

mxo::Value Scope::getConnectedValue(const MPlug& plug) {
  const MPlug source = getConnectedSourcePlug(plug);
  if (source.isNull()) return mxo::Value();
  const MObject node = source.node();
  if (node.isNull()) return mxo::Value();
  const MString name = source.partialName(false, false, false, false, false, false);
  mxo::Value value = parseValue(node, name);
  if (value.isNull()) return mxo::Value();
  // A child of a compound output gives one component of the node's value.
  if (source.isChild()) {
    const MPlug parent = source.parent();
    const unsigned int count = parent.numChildren();
    for (unsigned int i = 0; i < count && i < 3; ++i) {
      if (parent.child(i) != source) continue;
      return i == 0 ? value.selectX() : i == 1 ? value.selectY() : value.selectZ();
    }
  }
  return value;
}

mxo::Value Scope::getValue(const MPlug& plug) {
  if (plug.isNull()) return mxo::Value();
  mxo::Value connected = getConnectedValue(plug);
  if (connected.isConstant() || !connected.isNull()) return connected;
  const unsigned int children = plug.numChildren();
  if (children > 0) {
    // Each child's source or value in its component. A compound of fewer
    // than three children has 0 in the rest, so (u, v) gives (u, v, 0, 0).
    mxo::Value c[3] = {mxo::Value(0.0f), mxo::Value(0.0f), mxo::Value(0.0f)};
    for (unsigned int i = 0; i < children && i < 3; ++i) {
      const MPlug child = plug.child(i);
      c[i] = getConnectedValue(child);
      if (c[i].isNull()) c[i] = mxo::Value(child.asFloat());
    }
    return getMaterialSystem().valueCombine3(c[0], c[1], c[2]);
  }
  float value = 0.0f;
  plug.getValue(value);
  return mxo::Value(value);
}

mxo::Value Scope::getValue(const MPlug& plug, const mxo::Value& defaultValue) { return getValue(plug) | defaultValue; }

mxo::Value Scope::getValue(const MFnDependencyNode& node, const MString& attribute) {
  MStatus status;
  const MPlug plug = node.findPlug(attribute, true, &status);
  return status ? getValue(plug) : mxo::Value();
}

void Scope::getArrayValues(const MFnDependencyNode& node, const MString& attribute, std::vector<mxo::Value>& values) {
  MStatus status;
  const MPlug array = node.findPlug(attribute, true, &status);
  if (!status) return;
  // The elements in use, in index order: a sparse array gives the values
  // of the elements it has, as the host's own nodes read it. The indices
  // are asked for once.
  MIntArray indices;
  array.getExistingArrayAttributeIndices(indices);
  for (unsigned int i = 0; i < indices.length(); ++i)
    if (indices[i] >= 0) values.push_back(getValue(array.elementByLogicalIndex(static_cast<unsigned int>(indices[i]))));
}

}  // namespace Galvor
