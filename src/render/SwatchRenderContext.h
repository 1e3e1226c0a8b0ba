#pragma once
// The one render context shared by every swatch render, made on first use,
// and the byte flag kept with it that the host-exit hook reads and sets, so
// that the swatch scene is cleaned once when the host quits.
//
// The seed of the swatch renderer's context: the swatch scene is built and
// cleaned here once the swatch renderer joins the plug-in.

#include <cstdint>

class MarloxContext;

MarloxContext& swatchRenderContext();

// The flag: 0 until the host-exit hook cleaned the swatch scene.
std::uint8_t swatchSceneCleanedAtExit();
void setSwatchSceneCleanedAtExit();

// Cleans the shared context's swatch scene (nothing to clean while no
// swatch scene has been built).
void cleanSwatchScene();
