#pragma once
// The checker value node, "QELChecker": the renderer's procedural checker
// over the node's texture coordinates. In the order they are added:
//
//   uvCoord     uv   two floats (0, 0)             input
//   out         o    colour                        output
//   mapChannel  mc   enum "0" (0), "1" (1); 0      setting
//
// Without a connection to "uvCoord" the checker reads the UV set of the map
// channel. The coordinates are shifted by 128 in every component: a whole
// number of the renderer's cells, so the pattern is where it was, and
// coordinates a little below zero stay positive.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Checker : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C49;

  static void* creator();
  static MStatus initialize();

  // A CHECKER_TEXTURE node whose "uv" is the coordinates plus 128 (a
  // constant folds; a node gives an ARITHMETIC add).
  mxo::Value getValue(Scope& scope) override;

  static MObject uvCoord;
  static MObject out;
  static MObject mapChannel;
};

// The connected value of a node's "uvCoord", or, when nothing valid feeds
// it, a new lookup of the map channel's UV set (channel 1 the second set,
// any other the first). Shared by the nodes that fall back to a UV set.
mxo::Value uvOrLookup(Scope& scope, const MObject& node, const MObject& uvCoord, const MObject& mapChannel);

}  // namespace Galvor
