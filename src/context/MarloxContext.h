#pragma once
// The render context: the unit of rendering. Each production or batch
// render, IPR, viewport panel, the swatches, the material viewer and the
// exports have their own. It works in one renderer context and owns the
// renderer objects of its scene.
//
// Not copied or moved: the host's callbacks and the translated objects hold
// its address.

#include <array>
#include <cstddef>

#include "wrapper/Context.h"
#include "wrapper/PostEffect.h"

class MarloxContext {
 public:
  // The post-effect slots, in the order the render settings fill them.
  enum PostEffectSlot : std::size_t {
    kWhiteBalanceEffect = 0,
    kReservedEffect = 1,  // never filled by the render settings
    kToneMapEffect = 2,
    kBaseEffect = 3,      // the effect that is always attached
    kGammaEffect = 4,
    kPostEffectSlots = 5,
  };
  // One entry per renderer AOV id.
  static constexpr std::size_t kAovSlots = 16;

  MarloxContext();
  ~MarloxContext();
  MarloxContext(const MarloxContext&) = delete;
  MarloxContext& operator=(const MarloxContext&) = delete;

  // The renderer context (a copy of the handle); empty until one is bound.
  mxo::Context getContext() const { return context_; }
  // Binds the renderer context that this render context works in.
  void attachRendererContext(const mxo::Context& context) { context_ = context; }
  void* contextHandle() const { return context_.getHandle(); }

  // Preview renders (viewport and IPR) use the viewport quality settings.
  bool isPreview() const { return preview_; }
  void setPreview(bool preview) { preview_ = preview; }

  // The post effect held in a slot (an empty handle when none).
  mxo::PostEffect& postEffect(PostEffectSlot slot) { return postEffects_[slot]; }
  const mxo::PostEffect& postEffect(PostEffectSlot slot) const { return postEffects_[slot]; }

  // Whether a frame buffer is made for the AOV of that id; ids beyond the
  // slots are never enabled.
  bool aovEnabled(int id) const;
  void setAovEnabled(int id, bool enabled);

 private:
  std::array<mxo::PostEffect, kPostEffectSlots> postEffects_;
  std::array<bool, kAovSlots> aovEnabled_{};
  mxo::Context context_;
  bool preview_ = false;
};
