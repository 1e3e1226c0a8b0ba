#pragma once
// The Fresnel value node, "QELFresnel": the renderer's dielectric Fresnel
// factor for an index of refraction, optionally about a normal and an
// incident direction that networks feed. In the order they are added:
//
//   ior        ior     float 1.5, slider 1 to 5    input
//   normalMap  nm      three floats (0, 0, 0)      input
//   inVec      inVec   three floats (0, 0, 0)      input
//   out        o       float                       output
//
// Only connections reach the renderer's "normal" and "invec": the
// attributes' own values are never sent, and without them the renderer uses
// the shading normal and the view direction.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Fresnel : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C42;

  static void* creator();
  static MStatus initialize();

  // A FRESNEL node of the index of refraction.
  mxo::Value getValue(Scope& scope) override;

  static MObject ior;
  static MObject normalMap;
  static MObject inVec;
  static MObject out;
};

}  // namespace Galvor
