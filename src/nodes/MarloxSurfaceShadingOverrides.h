#pragma once
// The Viewport 2.0 surface shading overrides of the standard material
// ("QELUberMaterial") and the single-type material ("QELMaterial"): which of
// the host's shade fragments draws the node, which node attribute feeds
// which fragment parameter, and which parameters are forced so that the
// viewport's look follows the node's switches.
//
// MarloxStandardMaterialNodeOverride, always on "mayaBlinnSurface":
//   transparency   none (set from transparencyLevel while transparencyEnable is on)
//   color          diffuseColor while diffuse is on, else none (white)
//   incandescence  emissiveColor while emissive is on, else none
//   eccentricity   reflectRoughness while reflections is on, else none
//   specularColor  reflectColor while reflections is on, else none (black)
//   specularRollOff reflectWeight while reflections is on, else none
// Switching diffuse, emissive or reflections rebuilds the fragment.
//
// MarloxMaterialNodeOverride: "mayaAnisotropicSurface" for the Ward type,
// "mayaBlinnSurface" for every other; the host's default mappings; a change
// of "type" rebuilds the fragment. updateShader forces parameters by the
// type it reads from the node at that moment, so that after a change of
// type they belong to the new one:
//   Microfacet         color black, specularRollOff 1
//   Ward               color black
//   Diffuse, Transparent, Emissive, Oren-Nayar
//                      specularColor black, specularRollOff 0, eccentricity 0
//   the others         nothing

#include <maya/MAttributeParameterMapping.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxSurfaceShadingNodeOverride.h>
#include <maya/MShaderInstance.h>
#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

// The resolved name of the list's mapping of that parameter; empty when
// the list has none.
MString resolvedParameterName(const MHWRender::MAttributeParameterMappingList& mappings, const MString& parameter);

class MarloxStandardMaterialNodeOverride : public MHWRender::MPxSurfaceShadingNodeOverride {
 public:
  static MHWRender::MPxSurfaceShadingNodeOverride* creator(const MObject& obj);
  explicit MarloxStandardMaterialNodeOverride(const MObject& obj);
  ~MarloxStandardMaterialNodeOverride() override;

  MHWRender::DrawAPI supportedDrawAPIs() const override;
  bool allowConnections() const override;
  MString fragmentName() const override;
  // The six mappings of the header's table; none for a null node.
  void getCustomMappings(MHWRender::MAttributeParameterMappingList& mappings) override;
  // True for "diffuse", "emissive" and "reflections".
  bool valueChangeRequiresFragmentRebuild(const MPlug* plug) const override;
  void updateDG() override;
  // Transparency from its level (and the instance marked transparent), white
  // colour without diffuse, black specular without reflections.
  void updateShader(MHWRender::MShaderInstance& shader,
                    const MHWRender::MAttributeParameterMappingList& mappings) override;
  MString primaryColorParameter() const override;
  MString transparencyParameter() const override;

 private:
  MObject node_;
};

class MarloxMaterialNodeOverride : public MHWRender::MPxSurfaceShadingNodeOverride {
 public:
  static MHWRender::MPxSurfaceShadingNodeOverride* creator(const MObject& obj);
  explicit MarloxMaterialNodeOverride(const MObject& obj);
  ~MarloxMaterialNodeOverride() override;

  // The node's "type" value; -1 for a null node or one without "type".
  int materialType() const;

  MHWRender::DrawAPI supportedDrawAPIs() const override;
  bool allowConnections() const override;
  MString fragmentName() const override;
  // True for "type".
  bool valueChangeRequiresFragmentRebuild(const MPlug* plug) const override;
  void updateDG() override;
  void updateShader(MHWRender::MShaderInstance& shader,
                    const MHWRender::MAttributeParameterMappingList& mappings) override;
  // "specularColor" for Microfacet and Ward, "transparency" for
  // Transparent, else "color".
  MString primaryColorParameter() const override;
  // "transparency" for Transparent, else none.
  MString transparencyParameter() const override;

 private:
  MObject node_;
  // The type when the override was made.
  int materialType_;
};
