#pragma once
// The single-type material, node type "QELMaterial": one renderer material
// node of the kind that "type" selects, fed the same seven inputs whatever
// the kind (a node that has no input of a name simply ignores it).
//
//   type             t    enum, below (0 "Diffuse")     setting
//   color            c    colour (0.644, 0.644, 0.644) input  -> "color" (x wattsPerSqm when emissive)
//   transparency     it   colour (0, 0, 0)             input  (outTransparency only)
//   normalMap        nm   point (0, 0, 0)              input  -> "normal", only when connected
//   refractiveIndex  ri   float 4.5, slider 1 to 5     input  -> "ior"
//   roughness        rg   float 0.5, slider 0 to 0.9   input  -> "roughness"
//   wattsPerSqm      wqm  float 1, 0 to 10000000, slider to 100   input (emission power)
//   roughnessX       rgX  float 0.5, slider 0 to 1     input  -> "roughness_x"
//   roughnessY       rgY  float 0.5, slider 0 to 1     input  -> "roughness_y"
//   rotation         rt   float 0                      input  -> "rotation"
//   outColor         oc   colour                       output: color
//   outTransparency  ot   colour                       output: transparency
//   disableSwatch    ds   boolean false                input (the swatch renderer's)
//   swatchIterations swi  integer 1, 1 to 64           input (the swatch renderer's)
//
// Types: 0 Diffuse, 1 Microfacet, 2 Microfacet Refraction, 3 Reflect,
// 4 Refract, 5 Transparent, 6 Emissive, 7 Ward, 8 Oren-Nayar, 9 Diffuse
// Refraction; any other value is Diffuse.
//
// Each translation widens the roughness slider to the translated value
// (at least 0.9), on the attribute definition that every "QELMaterial"
// shares. Viewport 2.0 draws it through MarloxMaterialNodeOverride.

#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"
#include "wrapper/Shader.h"

namespace Galvor {

class Material : public ShaderNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C45;
  // The "type" values.
  enum Type {
    kDiffuse = 0,
    kMicrofacet = 1,
    kMicrofacetRefraction = 2,
    kReflect = 3,
    kRefract = 4,
    kTransparent = 5,
    kEmissive = 6,
    kWard = 7,
    kOrenNayar = 8,
    kDiffuseRefraction = 9,
  };

  static void* creator();
  static MStatus initialize();

  // MP-safe; no file-loaded hook.
  void postConstructor() override;
  // outColor (or a child): color; outTransparency (or a child):
  // transparency; any other plug: kUnknownParameter.
  MStatus compute(const MPlug& plug, MDataBlock& dataBlock) override;
  // One node of the selected type with the seven inputs.
  mxo::Shader getShader(Scope& scope) override;

  // The renderer node type of a "type" value (DIFFUSE for a value without
  // an entry).
  static unsigned rendererNodeType(int typeValue);

  static MObject type;
  static MObject color;
  static MObject transparency;
  static MObject normalMap;
  static MObject refractiveIndex;
  static MObject roughness;
  static MObject wattsPerSqm;
  static MObject roughnessX;
  static MObject roughnessY;
  static MObject rotation;
  static MObject outColor;
  static MObject outTransparency;
  static MObject disableSwatch;
  static MObject swatchIterations;
};

}  // namespace Galvor
