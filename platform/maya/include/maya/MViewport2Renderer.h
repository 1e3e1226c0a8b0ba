#pragma once
// Viewport 2.0: the renderer that draws the model panels, and the render
// overrides that a plug-in registers with it to draw a panel its own way.
// Only the interactive host has it: in batch mode theRenderer is null.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

// Pixel formats of textures and render targets, numbered as the host
// numbers them.
enum MRasterFormat {
  kD24S8 = 0,
  kD24X8,
  kD32_FLOAT,
  kR24G8,
  kR24X8,
  kDXT1_UNORM,
  kDXT1_UNORM_SRGB,
  kDXT2_UNORM,
  kDXT2_UNORM_SRGB,
  kDXT2_UNORM_PREALPHA,
  kDXT3_UNORM,
  kDXT3_UNORM_SRGB,
  kDXT3_UNORM_PREALPHA,
  kDXT4_UNORM,
  kDXT4_SNORM,
  kDXT5_UNORM,
  kDXT5_SNORM,
  kBC6H_UF16,
  kBC6H_SF16,
  kBC7_UNORM,
  kBC7_UNORM_SRGB,
  kR9G9B9E5_FLOAT,
  kR1_UNORM,
  kA8,
  kR8_UNORM,
  kR8_SNORM,
  kR8_UINT,
  kR8_SINT,
  kL8,
  kR16_FLOAT,
  kR16_UNORM,
  kR16_SNORM,
  kR16_UINT,
  kR16_SINT,
  kL16,
  kR8G8_UNORM,
  kR8G8_SNORM,
  kR8G8_UINT,
  kR8G8_SINT,
  kB5G5R5A1,
  kB5G6R5,
  kR32_FLOAT,
  kR32_UINT,
  kR32_SINT,
  kR16G16_FLOAT,
  kR16G16_UNORM,
  kR16G16_SNORM,
  kR16G16_UINT,
  kR16G16_SINT,
  kR8G8B8A8_UNORM,
  kR8G8B8A8_SNORM,
  kR8G8B8A8_UINT,
  kR8G8B8A8_SINT,
  kR10G10B10A2_UNORM,
  kR10G10B10A2_UINT,
  kB8G8R8A8,
  kB8G8R8X8,
  kR8G8B8X8,
  kA8B8G8R8,
  kR32G32_FLOAT,
  kR32G32_UINT,
  kR32G32_SINT,
  kR16G16B16A16_FLOAT,
  kR16G16B16A16_UNORM,
  kR16G16B16A16_SNORM,
  kR16G16B16A16_UINT,
  kR16G16B16A16_SINT,
  kR32G32B32_FLOAT,
  kR32G32B32_UINT,
  kR32G32B32_SINT,
  kR32G32B32A32_FLOAT,
  kR32G32B32A32_UINT,
  kR32G32B32A32_SINT,
  kNumberOfRasterFormats
};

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
