#pragma once
// Viewport 2.0: the renderer that draws the model panels, and the render
// overrides that a plug-in registers with it to draw a panel its own way.
// Only the interactive host has it: in batch mode theRenderer is null.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class MShaderManager;
class MTextureManager;

enum DrawAPI {
  kNone = 0,
  kOpenGL = 1 << 0,
  kDirectX11 = 1 << 1,
  kOpenGLCoreProfile = 1 << 2,
  kAllDevices = kOpenGL | kDirectX11 | kOpenGLCoreProfile
};

// A render override: a named way of drawing a panel. The base keeps the
// name it was made with.
class OPENMAYA_EXPORT MRenderOverride {
 public:
  explicit MRenderOverride(const MString& name);
  virtual ~MRenderOverride();

  virtual DrawAPI supportedDrawAPIs() const;
  // The name shown in the panels' renderer menu; the name by default.
  virtual MString uiName() const;
  MString name() const { return name_; }

  MRenderOverride(const MRenderOverride&) = delete;
  MRenderOverride& operator=(const MRenderOverride&) = delete;

 private:
  MString name_;
};

class OPENMAYA_EXPORT MRenderer {
 public:
  // The Viewport 2.0 renderer; null in batch mode.
  static MRenderer* theRenderer(bool initializeRenderer = true);

  // kFailure for a null override or a name already registered.
  MStatus registerOverride(const MRenderOverride* override);
  // kFailure when the override is not registered.
  MStatus deregisterOverride(const MRenderOverride* override);
  // The registered override of that name, or null.
  const MRenderOverride* findRenderOverride(const MString& name);

  const MShaderManager* getShaderManager() const;
  MTextureManager* getTextureManager() const;

  MRenderer(const MRenderer&) = delete;
  MRenderer& operator=(const MRenderer&) = delete;

 private:
  MRenderer() = default;
};

}  // namespace MHWRender
