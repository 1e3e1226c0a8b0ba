#pragma once
// The volume material, node type "QELVolumeMaterial": a participating
// medium (scattering, absorption, emission) that fills the objects using
// it. As a surface it is a TRANSPARENT node, so that light enters; its
// volume shader is one VOLUME renderer node:
//
//   sigmas        scatterColor x density
//   sigmaa        (1 - transmissionColor) x density
//   emission      emissionColor x density
//   g             scatteringDirection (Henyey-Greenstein asymmetry)
//   multiscatter  1 when multiscatter is on, else 0
//
// Colours come through the scope (a texture becomes renderer arithmetic);
// the density and the direction are the plugs' current numbers, so a
// connection into them is evaluated by the host at translation time.
//
// Attributes, in creation order (added in the order scatterColor,
// transmissionColor, density, emissionColor, scatteringDirection,
// multiscatter, outColor; each input affects outColor):
//   scatterColor         c   colour (1, 1, 1)  input
//   transmissionColor    ct  colour (1, 1, 1)  input
//   emissionColor        ce  colour (0, 0, 0)  input
//   density              d   float 1, slider 0 to 10     input
//   scatteringDirection  sd  float 0, slider -1 to 1     input
//   multiscatter         ms  boolean true     input
//   outColor             oc  colour           output: scatterColor

#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace Galvor {

class VolumeMaterial : public ShaderNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C57;

  static void* creator();
  static MStatus initialize();

  // MP-safe; no file-loaded hook.
  void postConstructor() override;
  // outColor (or a child): scatterColor; any other plug: kUnknownParameter.
  MStatus compute(const MPlug& plug, MDataBlock& dataBlock) override;
  // A TRANSPARENT node with the renderer's defaults.
  mxo::Shader getShader(Scope& scope) override;
  // The VOLUME node of the medium.
  mxo::Shader getVolumeShader(Scope& scope) override;

  // The recipe that the subsurface material shares: a new VOLUME node
  // (material type recorded) with the three values set as node inputs and
  // g and multiscatter as four equal floats.
  static mxo::Shader makeVolumeShader(Scope& scope, const mxo::Value& sigmas, const mxo::Value& sigmaa,
                                      const mxo::Value& emission, float g, bool multiscatter);

  static MObject scatterColor;
  static MObject transmissionColor;
  static MObject emissionColor;
  static MObject density;
  static MObject scatteringDirection;
  static MObject multiscatter;
  static MObject outColor;
};

}  // namespace Galvor
