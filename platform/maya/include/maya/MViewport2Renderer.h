#pragma once
// Viewport 2.0: the renderer that draws the model panels, and the render
// overrides that a plug-in registers with it to draw a panel its own way.
// Only the interactive host has it: in batch mode theRenderer is null.

#include <maya/MFrameContext.h>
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

class MShaderInstance;

// How an operation clears its target before it draws: which buffers (the
// colour bit alone matters here), the colour and the optional vertical
// gradient from the second colour at the top to the first at the bottom.
class OPENMAYA_EXPORT MClearOperation {
 public:
  enum ClearMask : unsigned int { kClearNone = 0, kClearColor = 1u << 0, kClearDepth = 1u << 1,
                                  kClearStencil = 1u << 2, kClearAll = ~0u };
  void setMask(unsigned int mask) { mask_ = mask; }
  unsigned int mask() const { return mask_; }
  void setClearColor(const float value[4]);
  const float* clearColor() const { return color_; }
  void setClearColor2(const float value[4]);
  const float* clearColor2() const { return color2_; }
  void setClearGradient(bool on) { gradient_ = on; }
  bool clearGradient() const { return gradient_; }

 private:
  unsigned int mask_ = kClearAll;
  float color_[4] = {0.36f, 0.36f, 0.36f, 1.0f};
  float color2_[4] = {0.11f, 0.11f, 0.11f, 1.0f};
  bool gradient_ = false;
};

// One step of a render override's frame. Viewport 2.0 runs each by its type:
// user operations are executed, the others asked what to draw.
class OPENMAYA_EXPORT MRenderOperation {
 public:
  enum MRenderOperationType { kClear, kSceneRender, kQuadRender, kUserDefined, kHUDRender, kPresentTarget };
  explicit MRenderOperation(const MString& name) : mName(name) {}
  virtual ~MRenderOperation() = default;
  MRenderOperationType operationType() const { return mOperationType; }
  const MString& name() const { return mName; }

  MRenderOperation(const MRenderOperation&) = delete;
  MRenderOperation& operator=(const MRenderOperation&) = delete;

 protected:
  MString mName;
  MRenderOperationType mOperationType = kUserDefined;
};

// An operation of the plug-in's own: Viewport 2.0 calls execute.
class OPENMAYA_EXPORT MUserRenderOperation : public MRenderOperation {
 public:
  explicit MUserRenderOperation(const MString& name) : MRenderOperation(name) { mOperationType = kUserDefined; }
  virtual MStatus execute(const MDrawContext& drawContext) = 0;
};

// A full-target quad drawn with the operation's shader after its clear.
class OPENMAYA_EXPORT MQuadRender : public MRenderOperation {
 public:
  explicit MQuadRender(const MString& name) : MRenderOperation(name) { mOperationType = kQuadRender; }
  // The shader to draw the quad with; null draws nothing.
  virtual const MShaderInstance* shader() = 0;
  virtual MClearOperation& clearOperation() { return mClearOperation; }

 protected:
  MClearOperation mClearOperation;
};

// A drawing of the scene's items, filtered.
class OPENMAYA_EXPORT MSceneRender : public MRenderOperation {
 public:
  enum MSceneFilterOption {
    kNoSceneFilterOverride = 0,
    kRenderPreSceneUIItems = 1 << 0,
    kRenderOpaqueShadedItems = 1 << 1,
    kRenderTransparentShadedItems = 1 << 2,
    kRenderShadedItems = kRenderOpaqueShadedItems | kRenderTransparentShadedItems,
    kRenderPostSceneUIItems = 1 << 3,
    kRenderUIItems = kRenderPreSceneUIItems | kRenderPostSceneUIItems,
    kRenderNonShadedItems = 1 << 4,
    kRenderAllItems = ~0
  };
  explicit MSceneRender(const MString& name) : MRenderOperation(name) { mOperationType = kSceneRender; }
  virtual MSceneFilterOption renderFilterOverride() { return kNoSceneFilterOverride; }
  virtual MClearOperation& clearOperation() { return mClearOperation; }
  virtual MUint64 objectTypeExclusions() { return MFrameContext::kExcludeNone; }

 protected:
  MClearOperation mClearOperation;
};

// The heads-up display, under the host's own name.
class OPENMAYA_EXPORT MHUDRender : public MRenderOperation {
 public:
  MHUDRender() : MRenderOperation("HUDRender") { mOperationType = kHUDRender; }
};

// Shows what the operations drew in the panel.
class OPENMAYA_EXPORT MPresentTarget : public MRenderOperation {
 public:
  explicit MPresentTarget(const MString& name) : MRenderOperation(name) { mOperationType = kPresentTarget; }
};

// A render override: a named way of drawing a panel. Viewport 2.0 draws a
// panel that names it by calling setup (with the panel's name), then
// startOperationIterator, and renderOperation with nextRenderOperation over
// its operations, running each one, then cleanup. The base has no
// operations.
class OPENMAYA_EXPORT MRenderOverride {
 public:
  explicit MRenderOverride(const MString& name);
  virtual ~MRenderOverride();

  virtual DrawAPI supportedDrawAPIs() const;
  // The name shown in the panels' renderer menu; the name by default.
  virtual MString uiName() const;
  MString name() const { return name_; }

  virtual MStatus setup(const MString& destination);
  virtual MStatus cleanup();
  virtual bool startOperationIterator();
  virtual MRenderOperation* renderOperation();
  virtual bool nextRenderOperation();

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

  // The size of the target being drawn: the panel of the frame in
  // progress; kFailure outside a frame.
  MStatus outputTargetSize(unsigned int& width, unsigned int& height) const;
  // The panels draw with the OpenGL core profile (as far as plug-ins can
  // tell: the stand-in composes its panel images in software).
  DrawAPI drawAPI() const { return kOpenGLCoreProfile; }
  bool drawAPIIsOpenGL() const { return true; }

  MRenderer(const MRenderer&) = delete;
  MRenderer& operator=(const MRenderer&) = delete;

 private:
  MRenderer() = default;
};

}  // namespace MHWRender
