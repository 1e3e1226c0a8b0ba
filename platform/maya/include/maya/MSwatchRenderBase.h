#pragma once
// Base of a plug-in's swatch renderer: the host makes one for each swatch it
// wants drawn (the shading node, the node that renders it, the image size)
// and calls doIteration on the main thread until it returns true; the
// image it holds then is the swatch. A renderer that works on another
// thread answers renderParallel while it does, and marks its image final
// with finishParallelRender. The host deletes the renderer once the swatch
// is finished, or earlier when the swatch is no longer wanted.

#include <maya/MImage.h>
#include <maya/MObject.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MSwatchRenderBase {
 public:
  MSwatchRenderBase(MObject dependNode, MObject renderNode, int imageResolution);
  virtual ~MSwatchRenderBase();
  MSwatchRenderBase(const MSwatchRenderBase&) = delete;
  MSwatchRenderBase& operator=(const MSwatchRenderBase&) = delete;

  // One step of the render; true when the swatch is finished.
  virtual bool doIteration() = 0;
  // Whether the swatch is being rendered on another thread now (false by
  // default).
  virtual bool renderParallel();
  // Asks a render on another thread to stop (nothing by default).
  virtual void cancelParallelRendering();

  MObject node() const { return node_; }
  MObject swatchNode() const { return swatchNode_; }
  int resolution() const { return resolution_; }
  // The swatch image the renderer fills.
  MImage& image() { return image_; }
  // Marks the image final: the host may show it.
  void finishParallelRender() { finished_ = true; }
  // Whether finishParallelRender was called.
  bool isParallelRenderFinished() const { return finished_; }

 private:
  MObject node_;
  MObject swatchNode_;
  int resolution_ = 0;
  MImage image_;
  bool finished_ = false;
};
