#pragma once
// One context's renderer: the structures kept between passes (geometry,
// light tables) and the pass itself, tiles rendered in parallel on TBB.

#include <cstdint>

#include <TolvanePelorin/kelvane.h>

#include "engine/Geometry.h"
#include "engine/Lights.h"

struct kelvane_renderer {
  kelvane::Geometry geometry;
  kelvane::LightCache lightCache;
  kelvane_statistics statistics{};
};

namespace kelvane {

// True once the process has begun to exit: Embree's and TBB's own state may
// be gone by the time renderers still alive are deleted, so they then let
// the structures go with the process instead of releasing them.
bool processExiting();
// Starts watching for the process's exit (after Embree is loaded, so that
// the watch runs before Embree's own clean-up).
void watchProcessExit();

// Renders one pass (see kelvaneRender); answers a QEL_* status.
int renderPass(kelvane_renderer& renderer, const kelvane_scene& scene, unsigned width, unsigned height,
               const kelvane_output* outputs, std::size_t outputCount, const kelvane_region* region,
               std::uint64_t pass);

}  // namespace kelvane
