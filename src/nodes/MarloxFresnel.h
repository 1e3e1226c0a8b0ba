#pragma once
// The Fresnel value node, "QELFresnel": the renderer's dielectric Fresnel
// factor for an index of refraction, optionally about a normal and an
// incident direction that networks feed. In the order they are added:
//
//   ior        ior     float 1.5, slider 1 to 5    input
//   normalMap  nm      three floats (0, 0, 0)      input
//   inVec      inVec   three floats (0, 0, 0)      input
//   out        o       float                       output
//
// Only connections reach the renderer's "normal" and "invec": the
// attributes' own values are never sent, and without them the renderer uses
// the shading normal and the view direction.
//
// Viewport 2.0 draws the node with the host's "mayaSamplerInfo" fragment
// and feeds its facing ratio to every connection out of the node: an
// approximation of the Fresnel falloff, on which "ior" has no effect. It
// maps no parameter and never needs a rebuild.

#include <maya/MAttributeParameterMapping.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxShadingNodeOverride.h>
#include <maya/MShaderInstance.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Fresnel : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C42;

  static void* creator();
  static MStatus initialize();

  // A FRESNEL node of the index of refraction.
  mxo::Value getValue(Scope& scope) override;

  // The node's Viewport 2.0 shading node override.
  class Override : public MHWRender::MPxShadingNodeOverride {
   public:
    static MHWRender::MPxShadingNodeOverride* creator(const MObject& obj);
    explicit Override(const MObject& obj);
    ~Override() override;

    MHWRender::DrawAPI supportedDrawAPIs() const override;
    bool allowConnections() const override;
    // "mayaSamplerInfo".
    MString fragmentName() const override;
    // No mapping: the fragment has no parameter that an attribute drives.
    void getCustomMappings(MHWRender::MAttributeParameterMappingList& mappings) override;
    // "facingRatio", whatever the plugs.
    MString outputForConnection(const MPlug& sourcePlug, const MPlug& destinationPlug) override;
    // False: no attribute changes the fragment.
    bool valueChangeRequiresFragmentRebuild(const MPlug* plug) const override;
    void updateDG() override;
    // Sets no parameter.
    void updateShader(MHWRender::MShaderInstance& shader,
                      const MHWRender::MAttributeParameterMappingList& mappings) override;

   private:
    MObject node_;
  };

  static MObject ior;
  static MObject normalMap;
  static MObject inVec;
  static MObject out;
};

}  // namespace Galvor
