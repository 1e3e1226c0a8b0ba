#pragma once
// Set by the plug-in's exit hook when the host quits. Afterwards the
// viewport renderers leave their Viewport 2.0 textures alone: the host
// releases them itself.

#include <atomic>

extern std::atomic<bool> mayaExiting;
