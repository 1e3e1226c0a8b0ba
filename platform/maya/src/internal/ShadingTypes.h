#pragma once
// The built-in shading node types and what the host computes for them.
// Internal to the host library.

#include "internal/Host.h"

namespace mayahost {
namespace detail {

// Materials, 2D textures and their placement, utilities, materialInfo.
void registerShadingTypes(Host& h);
// The file texture's "computedFileTextureNamePattern"; false for any other
// plug.
bool shadingCompute(Host& h, const PlugRef& p, Datum& out);

}  // namespace detail
}  // namespace mayahost
