#pragma once
// The blend material, node type "QELBlendMaterial": two materials mixed by
// a weight; weight 0 gives "color0", weight 1 "color1", on every path (the
// renderer's BLEND node, the preview colour, the viewport's fragment).
// Each colour input takes a whole material (whatever is connected) or a
// plain colour (a DIFFUSE node of it). The volume shader is one of the two
// inputs' volume shaders, never a mix.
//
//   color0            c0   colour (0, 0, 0)   input, affects outColor
//   color1            c1   colour (0, 0, 0)   input, affects outColor
//   weight            w    float 0, slider 0 to 1   input, affects outColor
//   outColor          oc   colour             output: the mixed colour
//   disableSwatch     ds   boolean false      input (the swatch renderer's)
//   swatchIterations  swi  integer 4, 1 to 64 input (the swatch renderer's)
//
// Viewport 2.0 draws it with the host's blend-colours fragment through
// BlendMaterial::Override.

#include <maya/MAttributeParameterMapping.h>
#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxSurfaceShadingNodeOverride.h>
#include <maya/MShaderInstance.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include "context/ShadingNode.h"
#include "wrapper/Shader.h"

namespace Galvor {

class BlendMaterial : public ShaderNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C41;

  static void* creator();
  static MStatus initialize();

  // The file-loaded hook of the base (the node has nothing to repair).
  void postConstructor() override;
  // outColor (or a child): color0 x (1 - weight) + color1 x weight; any
  // other plug: kUnknownParameter.
  MStatus compute(const MPlug& plug, MDataBlock& dataBlock) override;
  // A BLEND node of the two inputs' shaders by the weight, committed.
  mxo::Shader getShader(Scope& scope) override;
  // The volume shader of the one input that has one; with both, color0's
  // below a weight of 0.5 (or with a driven weight), else color1's.
  mxo::Shader getVolumeShader(Scope& scope) override;

  // The shader for one colour input: the connected material's when the
  // scope makes a typed one, else a DIFFUSE node of the plug's value.
  static mxo::Shader inputShader(Scope& scope, const MFnDependencyNode& node, const MObject& attribute);

  // Viewport 2.0: the host's "mayaBlendColors" fragment, color2 from color0,
  // color1 from color1 and blender from weight; never rebuilt.
  class Override : public MHWRender::MPxSurfaceShadingNodeOverride {
   public:
    static MHWRender::MPxSurfaceShadingNodeOverride* creator(const MObject& obj);
    explicit Override(const MObject& obj);
    ~Override() override;

    MHWRender::DrawAPI supportedDrawAPIs() const override;
    bool allowConnections() const override;
    MString fragmentName() const override;
    void getCustomMappings(MHWRender::MAttributeParameterMappingList& mappings) override;
    bool valueChangeRequiresFragmentRebuild(const MPlug* plug) const override;
    void updateDG() override;
    void updateShader(MHWRender::MShaderInstance& shader,
                      const MHWRender::MAttributeParameterMappingList& mappings) override;

   private:
    MObject node_;
  };

  static MObject color0;
  static MObject color1;
  static MObject weight;
  static MObject outColor;
  static MObject disableSwatch;
  static MObject swatchIterations;
};

}  // namespace Galvor
