#pragma once
// The host's table of swatch renderers, by name: a node type whose
// classification ends in ":swatch/<name>" gets its swatches from the
// renderer registered under that name.

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class MSwatchRenderBase;

typedef MSwatchRenderBase* (*MSwatchRenderCreatorFnPtr)(MObject dependNode, MObject renderNode,
                                                         int imageResolution);

class OPENMAYA_EXPORT MSwatchRenderRegister {
 public:
  // kFailure when the name is taken or empty, or the creator is null.
  static MStatus registerSwatchRender(MString swatchGenName, MSwatchRenderCreatorFnPtr fnPtr);
  // kFailure when nothing is registered under the name.
  static MStatus unregisterSwatchRender(MString swatchGenName);
};
