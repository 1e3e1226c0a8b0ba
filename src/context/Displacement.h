#pragma once
// The plug-in's displacement node (type "QELDisplacement"): a shading node
// whose "map" input drives the displacement of the meshes that use it, with
// its height range, subdivision, crease weight and boundary rule. It has no
// surface material of its own. Its attributes are made by the node type's
// set-up, defined with the plug-in's other shading nodes
// (nodes/MarloxDisplacement.cpp); this class reads them for the mesh
// translation and for the materials whose displacement it supplies.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace Galvor {

class Displacement : public ShaderNode {
 public:
  // The displacement node's type id.
  static constexpr unsigned int kTypeIdValue = 0x126C5C;
  // The node type's set-up (nodes/MarloxDisplacement.cpp).
  static void* creator();
  static MStatus initialize();

  // Its attributes, as the node type's set-up made them (null objects
  // before that); the colour input first.
  static MObject map;
  static MObject minHeight;
  static MObject maxHeight;
  static MObject subdivision;
  static MObject creaseWeight;
  static MObject boundary;
  static MObject outColor;

  // Never a surface material: empty.
  mxo::Shader getShader(Scope& scope) override;

  // The node's settings. map: the translated value of what feeds "map" (its
  // own colour is never used); the result is true only when that is a node
  // value. The other arguments keep the caller's defaults unless the node
  // has the attribute: "minHeight", "maxHeight", "creaseWeight" (floats),
  // "subdivision" (integer) and "boundary" (its "Edge" field, 1, gives the
  // renderer's code 2, edges only; "Edge And Corner", 0, gives 1).
  bool getValues(Scope& scope, mxo::Value& mapValue, float& minHeight, float& maxHeight, int& subdivision,
                 float& creaseWeight, int& boundary);
};

}  // namespace Galvor
