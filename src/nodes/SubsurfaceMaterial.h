#pragma once
// The subsurface material, node type "QELSubsurfaceMaterial": translucent
// objects whose light scatters inside them (wax, skin, marble). Its surface
// is partly see-through, so that light enters; the inside is a scattering
// medium built by the volume material's recipe.
//
// Surface shader, by the surface intensity i:
//   i <= 0      a TRANSPARENT node alone ("surfaceColor" is not read)
//   0 < i < 1   BLEND of the TRANSPARENT node (weight 0) and the surface
//               material (weight 1) by i
//   i >= 1      the surface material alone
// The surface material is the shader of what feeds "surfaceColor" when the
// scope makes one, else a DIFFUSE node of its value.
//
// Volume shader (d the density in all four components):
//   sigmas        scatterAmount x d x scatterColor
//   sigmaa        (1 - subsurfaceColor) x d
//   emission      emissionColor x d
//   g, multiscatter as the volume material's
//
// Attributes, each added and made to affect outColor right after it is
// created:
//   outColor             oc     colour           output: subsurfaceColor
//   surfaceColor         surfc  colour (1, 1, 1)  input
//   surfaceIntensity     surfi  float 0.5, 0 to 1 input
//   subsurfaceColor      c      colour (1, 1, 1)  input
//   density              d      float 1, at least 0, slider to 100   input
//   scatterColor         scatc  colour (1, 1, 1)  input
//   scatterAmount        scata  float 0.5, at least 0, slider to 1   input
//   emissionColor        ec     colour (0, 0, 0)  input
//   scatteringDirection  dir    float 0, -1 to 1  input
//   multiscatter         multi  boolean true      input

#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"
#include "wrapper/Shader.h"

namespace Galvor {

class SubsurfaceMaterial : public ShaderNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C5A;

  static void* creator();
  static MStatus initialize();

  // MP-safe; no file-loaded hook.
  void postConstructor() override;
  // outColor (or a child): subsurfaceColor; any other plug: kUnknownParameter.
  MStatus compute(const MPlug& plug, MDataBlock& dataBlock) override;
  mxo::Shader getShader(Scope& scope) override;
  mxo::Shader getVolumeShader(Scope& scope) override;

  static MObject outColor;
  static MObject surfaceColor;
  static MObject surfaceIntensity;
  static MObject subsurfaceColor;
  static MObject density;
  static MObject scatterColor;
  static MObject scatterAmount;
  static MObject emissionColor;
  static MObject scatteringDirection;
  static MObject multiscatter;
};

}  // namespace Galvor
