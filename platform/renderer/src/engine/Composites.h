#pragma once
// Composites: a graph of per-pixel operations over frame buffers, computed
// into a frame buffer. Node types: framebuffer (input "input": the raw sums
// and weights), constant ("input"), normalize ("color" divided by its
// weight; with "shadowcatcher" set, kept within [0, 1]), lerp ("color0",
// "color1", "weight", per component), arithmetic ("color0", "color1", "op":
// the material nodes' op codes) and inverse ("color": 1 - x). Input names
// may carry the type as a prefix ("lerp.color0"). Other types answer
// QEL_ERROR_UNIMPLEMENTED.

#include <cstddef>

#include <TolvanePelorin/kelvane.h>

namespace kelvane {

int computeComposite(const kelvane_composite* nodes, std::size_t count, std::size_t root, float* dst,
                     unsigned width, unsigned height, unsigned components);

}  // namespace kelvane
