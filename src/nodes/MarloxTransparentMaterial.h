#pragma once
// The transparent material, node type "QELTransparentMaterial": a surface
// that lets light through, tinted by its colour. One TRANSPARENT renderer
// node; no volume part, no displacement.
//
//   color     dc  colour (0.5, 0.5, 0.5)  input, affects outColor
//   outColor  oc  colour                  output: the colour, for the host's displays

#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"
#include "wrapper/Shader.h"

namespace Galvor {

class TransparentMaterial : public ShaderNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C58;

  static void* creator();
  static MStatus initialize();

  // MP-safe; no file-loaded hook. The volume, subsurface and single-type
  // materials do the same.
  void postConstructor() override;
  // outColor (or a child): the colour; any other plug: kUnknownParameter.
  MStatus compute(const MPlug& plug, MDataBlock& dataBlock) override;
  // A TRANSPARENT node whose colour is the "color" value.
  mxo::Shader getShader(Scope& scope) override;

  static MObject color;
  static MObject outColor;
};

}  // namespace Galvor
