#pragma once
// The normal-map value node, "QELNormal": the twin of "QELBump" (see
// MarloxBump.h for the attributes they share), making a renderer
// NORMAL_MAP node (a tangent-space normal map) in place of a bump map.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Normal : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C54;

  static void* creator();
  static MStatus initialize();

  // Converts a stored file name into a file-texture network on "color".
  void onFileLoaded() override;
  // A NORMAL_MAP node over the node that feeds "color"; the null value when
  // no node feeds it.
  mxo::Value getValue(Scope& scope) override;

  static MObject color;
  static MObject filename;
  static MObject strength;
  static MObject out;
};

}  // namespace Galvor
