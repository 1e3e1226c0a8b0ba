#pragma once
// A shading node override for a surface material, with the parameters that
// Viewport 2.0 uses for its own displays: the primary colour (shown in
// flat-shaded and default-material modes), the transparency, and the
// attribute that takes a bump map.

#include <maya/MObject.h>
#include <maya/MPxShadingNodeOverride.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class OPENMAYA_EXPORT MPxSurfaceShadingNodeOverride : public MPxShadingNodeOverride {
 public:
  explicit MPxSurfaceShadingNodeOverride(const MObject& obj);
  ~MPxSurfaceShadingNodeOverride() override;

  // Each empty by default: none.
  virtual MString primaryColorParameter() const;
  virtual MString transparencyParameter() const;
  virtual MString bumpAttribute() const;
};

}  // namespace MHWRender
