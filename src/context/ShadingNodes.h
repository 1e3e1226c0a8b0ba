#pragma once
// The plug-in's shading nodes as the translation of a scene meets them: the
// base of every shading node, the base of the material nodes with their
// translation into a surface shader, a volume shader and the node that
// supplies their displacement, the base of the utility and texture nodes,
// and the displacement node's settings.
//
// Nodes keep no renderer state: each translation call builds its graph on
// the material system of the scope it is given and reads its inputs through
// that scope, which decides what is cached. The scope recognises these
// nodes by their class (MFnDependencyNode::userNode), not by type id.
//
// This is as much of the shading-node family as the mesh translation calls;
// the shading translation fills in the rest (the file-loaded hook, the node
// classes of the plug-in's materials).

#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include "context/Scope.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace Galvor {

// Every shading node of the plug-in.
class Node : public MPxNode {
 public:
  // Runs once the scene file that created the node has been read.
  virtual void onFileLoaded() {}
};

// The plug-in's materials.
class ShaderNode : public Node {
 public:
  // The node's surface material; empty when it has none of its own.
  virtual mxo::Shader getShader(Scope& scope) = 0;
  // The node's volume material; empty when it has none.
  virtual mxo::Shader getVolumeShader(Scope&) { return mxo::Shader(); }
  // The host node that supplies this material's displacement; null when
  // none does.
  virtual MObject getDisplacementNode() { return MObject(); }
};

// The plug-in's utility and texture nodes.
class ValueNode : public Node {
 public:
  // The node's output: a constant or a renderer value node.
  virtual mxo::Value getValue(Scope& scope) = 0;
};

// The displacement node: a material with no surface of its own whose
// settings displace the shapes of the shading groups that use it.
class Displacement : public ShaderNode {
 public:
  mxo::Shader getShader(Scope&) override { return mxo::Shader(); }

  // Reads the settings into the arguments, each only when the node has the
  // attribute (the caller sets the defaults): map is the translated value of
  // what feeds "map" (the null value when nothing does; the plug's own
  // colour is never used), then "minHeight", "maxHeight", "subdivision" and
  // "creaseWeight", and "boundary": 2 ("Edge", interpolate edges only) for
  // a non-zero value, 1 ("Edge And Corner") for zero. True only when map is
  // a renderer node; a constant or the null value gives false.
  bool getValues(Scope& scope, mxo::Value& map, float& minHeight, float& maxHeight, int& subdivision,
                 float& creaseWeight, int& boundary) {
    MFnDependencyNode fn(thisMObject());
    map = scope.getConnectedValue(fn.findPlug("map", true));
    const bool result = !map.isConstant() && !map.isNull();
    MStatus status;
    MPlug plug = fn.findPlug("minHeight", true, &status);
    if (status && !plug.isNull()) plug.getValue(minHeight);
    plug = fn.findPlug("maxHeight", true, &status);
    if (status && !plug.isNull()) plug.getValue(maxHeight);
    plug = fn.findPlug("subdivision", true, &status);
    if (status && !plug.isNull()) plug.getValue(subdivision);
    plug = fn.findPlug("creaseWeight", true, &status);
    if (status && !plug.isNull()) plug.getValue(creaseWeight);
    plug = fn.findPlug("boundary", true, &status);
    int value = 0;
    if (status && !plug.isNull() && plug.getValue(value)) boundary = value != 0 ? 2 : 1;
    return result;
  }
};

}  // namespace Galvor
