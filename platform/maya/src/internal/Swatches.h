#pragma once
// The swatch loop's requests (mayahost/Swatches.h): what the session's
// reset and a plug-in's unload drop. Internal to the host library.

#include <string>

#include "internal/Host.h"

namespace mayahost {
namespace detail {

// Drops every request, deleting the renderers still pending.
void resetSwatches();
// Drops the pending requests served by the plug-in's swatch renderers.
void discardSwatchesOf(const std::string& plugin);
// The command swatchImage: renders a node's swatch through the loop and
// writes it to a file.
void registerSwatchCommands(Host& h);

}  // namespace detail
}  // namespace mayahost
