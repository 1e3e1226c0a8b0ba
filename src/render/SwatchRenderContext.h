#pragma once
// The one render context shared by every swatch render, with the spin lock
// that serialises every use of it and the flag that the host-exit hook
// reads and sets, so that the swatch scene is cleaned once when the host
// quits.
//
// The context is made on first use: it registers no host callbacks (it
// never follows scene edits) and holds the swatch scene, a sphere under
// "mesh", the swatch camera and a light under "light". A later use after
// the scene was cleaned builds it again.
//
// Ownership of the scene: swatches take turns. The swatch that claims the
// scene owns it from its preparation (its shader on the sphere, its size,
// its pass count) until it has read its pixels back, or until it is
// cancelled or deleted; another swatch cannot claim it meanwhile, so no
// swatch shows another one's material. The owner is named by a token that
// each swatch renderer draws once.
//
// Threads: claiming, preparing and reading run on the main thread; the
// render-thread item of the owner renders. A main-thread wait for the spin
// lock serves the plug-in's main-thread queue, so that an update on the
// render thread that holds the lock and waits for the main thread goes on.

#include <cstdint>
#include <vector>

#include <maya/MObject.h>

class MarloxContext;
class MSpinLock;

// The shared context; builds the swatch scene on first use and again after
// it was cleaned.
MarloxContext& swatchRenderContext();
// The spin lock beside it.
MSpinLock& swatchRenderLock();

// The flag: 0 until the host-exit hook cleaned the swatch scene (and again
// once a later use built it anew).
std::uint8_t swatchSceneCleanedAtExit();
void setSwatchSceneCleanedAtExit();

// Cleans the shared context's swatch scene (nothing when none was built),
// waiting for the spin lock.
void cleanSwatchScene();

// A token for a new swatch renderer (never 0).
std::uint64_t newSwatchToken();
// Makes the token's swatch the owner of the scene when nobody else owns it
// and the spin lock is free now; true when the token owns the scene. Main
// thread; never waits.
bool claimSwatchScene(std::uint64_t token);
// Gives the scene up when the token owns it; harmless otherwise. Any thread.
void releaseSwatchScene(std::uint64_t token);
// Whether a swatch scene stands now (built and not cleaned since); read
// under the spin lock by the render-thread item.
bool swatchSceneBuilt();
// Whether the token owns the scene now.
bool ownsSwatchScene(std::uint64_t token);

// The owner's preparation, main thread, under the spin lock: the node's
// pass count ("swatchIterations", 1 without it) with no time limit, the
// render clock started again, the node's shader and volume shader on the
// sphere, and the context resized to resolution x resolution when its size
// differs. Exceptions of the shader translation reach the caller.
void prepareSwatchScene(const MObject& node, int resolution);
// The colour output of the shared context, width x height x 4 floats in the
// renderer's row order, under the spin lock; width and height are the
// context's size.
std::vector<float> readSwatchPixels(int& width, int& height);

// Cleans a built scene (waiting for the spin lock) and forgets the context
// and the owner, so that the next use starts afresh: at the plug-in's
// unload, once the render thread has stopped and before the renderer
// library goes, and in tests before the renderer stand-in is reset.
void resetSwatchRenderContext();
