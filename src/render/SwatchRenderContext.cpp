#include "render/SwatchRenderContext.h"

#include <atomic>
#include <memory>

#include "context/MarloxContext.h"

namespace {

struct SwatchRenderState {
  MarloxContext context;
  std::atomic<std::uint8_t> cleanedAtExit{0};
};

SwatchRenderState& state() {
  static std::unique_ptr<SwatchRenderState> shared = std::make_unique<SwatchRenderState>();
  return *shared;
}

}  // namespace

MarloxContext& swatchRenderContext() { return state().context; }

std::uint8_t swatchSceneCleanedAtExit() { return state().cleanedAtExit.load(); }

void setSwatchSceneCleanedAtExit() { state().cleanedAtExit.store(1); }

void cleanSwatchScene() {
  // No swatch scene is built yet: the context holds no scene objects.
}
