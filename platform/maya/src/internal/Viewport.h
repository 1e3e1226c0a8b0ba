#pragma once
// The geometry overrides made by mayahost::drawGeometryOverride and the
// count of live textures. Internal to the host library.

#include <atomic>

namespace mayahost {
namespace detail {

extern std::atomic<int> liveTextures;
void resetViewport();
// Deletes the overrides that creator made (its registration is going).
void releaseOverridesOf(void* creator);
// Deletes the shading node overrides that creator made (ShadingViewport.cpp).
void releaseShadingOverridesOf(void* creator);
void resetShadingViewport();

}  // namespace detail
}  // namespace mayahost
