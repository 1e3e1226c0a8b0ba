#pragma once
// The render operations of the override "MarloxOverride" that are the
// plug-in's own: the pixel lock around the blit (GL interop only), the
// blit of the viewport renderer's texture as a full-target quad with the
// effect "qelBlitColor", and the panel's UI items drawn over it.

#include <maya/MFrameContext.h>
#include <maya/MShaderInstance.h>
#include <maya/MString.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

class MarloxViewport;

// Locks (kind 0) or unlocks (kind 1) the viewport renderer's pixel lock.
class MarloxViewportOperation : public MHWRender::MUserRenderOperation {
 public:
  enum Kind { kLock = 0, kUnlock = 1 };
  MarloxViewportOperation(const MString& name, int kind);
  ~MarloxViewportOperation() override;
  // Failure without a viewport renderer.
  MStatus execute(const MHWRender::MDrawContext& drawContext) override;
  void setViewport(MarloxViewport* viewport) { viewport_ = viewport; }
  MarloxViewport* viewport() const { return viewport_; }
  int kind() const { return kind_; }

 private:
  MarloxViewport* viewport_ = nullptr;
  int kind_;
};

// Clears the target and draws the viewport texture over all of it.
class MarloxViewportBlit : public MHWRender::MQuadRender {
 public:
  static constexpr const char* kEffectName = "qelBlitColor";
  static constexpr const char* kTextureParameter = "colorTexture";

  explicit MarloxViewportBlit(const MString& name);
  // Releases the shader instance through the shader manager.
  ~MarloxViewportBlit() override;
  // The effect's instance with the texture set when it changed; null when
  // the effect is missing or the texture could not be set this frame.
  const MHWRender::MShaderInstance* shader() override;
  // Everything cleared, no gradient.
  MHWRender::MClearOperation& clearOperation() override;
  // Takes the viewport renderer's texture, flagging a change when a new one
  // was made or it differs from the one held.
  void setTexture(MarloxViewport* viewport);
  MHWRender::MTexture* texture() const { return assignment_.texture; }
  bool textureChanged() const { return textureChanged_; }

 private:
  MHWRender::MShaderInstance* shader_ = nullptr;
  MHWRender::MTextureAssignment assignment_;
  bool textureChanged_ = false;
};

// The pre- and post-scene UI items only, drawn without clearing, with every
// object type excluded but selection handles, pivots and manipulators.
class MarloxViewportUI : public MHWRender::MSceneRender {
 public:
  static constexpr MUint64 kExclusions = 0xEFFF9FFFull;
  explicit MarloxViewportUI(const MString& name);
  ~MarloxViewportUI() override;
  MSceneFilterOption renderFilterOverride() override;
  MHWRender::MClearOperation& clearOperation() override;
  MUint64 objectTypeExclusions() override;
};
