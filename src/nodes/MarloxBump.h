#pragma once
// The bump and normal-map value nodes, "QELBump" and "QELNormal" (the
// latter in MarloxNormal.h): twins that turn the texture feeding their
// colour into a renderer BUMP_MAP or NORMAL_MAP node with a strength, for a
// material's normal input. In the order they are added, on both:
//
//   color     c     colour (0, 0, 0)            input
//   filename  src   string, a file name         setting, then not cached,
//                                               not stored and hidden
//   strength  str   float 1, slider 0 to 1      input
//   out       o     colour                      output
//
// Every attribute affects "out", which the node never computes. "filename"
// is what older scenes stored in place of a texture network: a file that
// still sets it gets a file texture with its placement, connected to
// "color", once the open or import has finished; saving never writes it
// again.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"
#include "nodes/ValueNodeAttributes.h"

namespace Galvor {

class Bump : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C53;

  static void* creator();
  static MStatus initialize();

  // Converts a stored file name into a file-texture network on "color".
  void onFileLoaded() override;
  // A BUMP_MAP node over the node that feeds "color"; the null value when
  // no node feeds it.
  mxo::Value getValue(Scope& scope) override;

  static MObject color;
  static MObject filename;
  static MObject strength;
  static MObject out;
};

// What the two twins share: their attributes, made into the class's
// handles, and their translation into a renderer node of the type.
void initializeNormalInputNode(MObject& color, MObject& filename, MObject& strength, MObject& out,
                               AddAttributeFunction add, AttributeAffectsFunction affects, const char* source);
mxo::Value normalInputNodeValue(Scope& scope, const MObject& node, const MObject& color, const MObject& strength,
                                unsigned rendererType);

}  // namespace Galvor
