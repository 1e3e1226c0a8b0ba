#pragma once
// The Fresnel-Schlick value node, "QELFresnelSchlick": Schlick's
// approximation of the Fresnel factor from the reflectance at normal
// incidence, optionally about a normal and an incident direction that
// networks feed. In the order they are added:
//
//   reflectance  k       float 0, slider 0 to 1     input
//   normalMap    nm      three floats (0, 0, 0)     input
//   inVec        inVec   three floats (0, 0, 0)     input
//   out          o       float                      output
//
// Only connections reach the renderer's "normal" and "invec".

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class FresnelSchlick : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C50;

  static void* creator();
  static MStatus initialize();

  // A FRESNEL_SCHLICK node of the reflectance.
  mxo::Value getValue(Scope& scope) override;

  static MObject reflectance;
  static MObject normalMap;
  static MObject inVec;
  static MObject out;
};

}  // namespace Galvor
