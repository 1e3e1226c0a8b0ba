#pragma once
// Where the core meets the render engine: the core describes a context's
// current scene from the registry (kelvane.h records pointing into the
// registry's own data) and hands it, with the context's output frame
// buffers, to the context's engine; resolves and composites likewise hand
// the engine the frame buffers' pixels. Every call runs under the
// registry's lock, so nothing it points to changes while the engine works.

#include <TolvanePelorin/kelvane.h>
#include <TolvanePelorin/qel.h>

#include "core/Registry.h"

namespace qelsdk {

// One pass into the context's outputs; the whole image when region is null.
qel_int renderContext(Registry& reg, Record& context, const kelvane_region* region);

// src divided by its weights into dst, with the context's post effects.
qel_int resolveFrameBuffer(Registry& reg, Record& context, Record& src, Record& dst, bool noDisplayGamma);

// The composite graph from root, per pixel, into the frame buffer.
qel_int computeComposite(Registry& reg, Record& root, Record& fb);

// The engine's counts for the context (zeros before its first render).
void engineStatistics(Registry& reg, const Record& context, qel_engine_statistics& out);

}  // namespace qelsdk
