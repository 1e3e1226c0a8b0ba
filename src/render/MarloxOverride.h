#pragma once
// The plug-in's Viewport 2.0 render override, "MarloxOverride", shown to the
// user as "Tolvane Pelorin": a model panel that selects it is drawn with a
// path-traced image. One object serves every panel.
//
// The seed that the viewport work completes: the override is made,
// registered and deleted with the plug-in; its render operations join it
// with the viewport renderer.

#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

inline constexpr const char* kRenderOverrideName = "MarloxOverride";

class MarloxOverride : public MHWRender::MRenderOverride {
 public:
  explicit MarloxOverride(const MString& name);
  // Deregisters the override from Viewport 2.0 when that exists.
  ~MarloxOverride() override;

  // OpenGL, DirectX 11 and the OpenGL core profile.
  MHWRender::DrawAPI supportedDrawAPIs() const override;
  // "Tolvane Pelorin".
  MString uiName() const override;

 private:
  MString uiName_;
};

// The process-wide override, made under "MarloxOverride" on the first call;
// the same object until deleteRenderOverride.
MHWRender::MRenderOverride* getRenderOverride();

// Registers the override with Viewport 2.0 (an error "Unable to register
// Tolvane Pelorin render override." when it refuses), then adds the
// plug-in's shader folder to its shader manager's search path. Does nothing
// when there is no Viewport 2.0 (batch mode).
void registerRenderOverride(MHWRender::MRenderOverride* renderOverride);

// Deletes the override (its destructor deregisters it) and forgets it.
void deleteRenderOverride();
