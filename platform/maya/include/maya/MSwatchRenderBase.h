#pragma once
// Base of a plug-in's swatch renderer: the host makes one for each swatch it
// wants drawn (the shading node, the node that renders it, the image size)
// and calls doIteration until it returns true.

#include <maya/MObject.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MSwatchRenderBase {
 public:
  MSwatchRenderBase(MObject dependNode, MObject renderNode, int imageResolution);
  virtual ~MSwatchRenderBase();

  // One step of the render; true when the swatch is finished.
  virtual bool doIteration() = 0;

  MObject node() const { return node_; }
  MObject swatchNode() const { return swatchNode_; }
  int resolution() const { return resolution_; }

 private:
  MObject node_;
  MObject swatchNode_;
  int resolution_ = 0;
};
