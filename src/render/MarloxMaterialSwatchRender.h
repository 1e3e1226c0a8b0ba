#pragma once
// The swatch renderer "swatchMarloxMaterial": the images that the host's
// shading editors show for the plug-in's nodes. The host makes one renderer
// object per swatch and calls doIteration on the main thread until it
// answers true.
//
// What a swatch shows depends on the node:
// - a plug-in shading node: its shader on the sphere of the shared swatch
//   context (SwatchRenderContext.h), path-traced for its "swatchIterations"
//   passes in one render-thread item; a node with "disableSwatch" on makes
//   none (its iterations never finish);
// - the IBL locator: its environment image, or its icon when that image
//   cannot be read;
// - the sky locator: the sky picture of its current settings;
// - any other node: its type's icon from the plug-in's icons folder, else
//   "Default.png" there; with neither, the swatch never finishes.
//
// The renderer and its render-thread item share one state record: a
// renderer deleted by the host while its item still runs (or waits in the
// queue) leaves the record to the item, which sees the cancel and stops
// before its next pass. Exceptions of the preparation or the read-back are
// reported and finish the swatch; none reaches the host.

#include <atomic>
#include <cstdint>
#include <memory>

#include <maya/MObject.h>
#include <maya/MSwatchRenderBase.h>

class MarloxMaterialSwatchRender : public MSwatchRenderBase {
 public:
  // What the renderer and its render-thread item share.
  struct Job {
    std::uint64_t token = 0;              // the swatch's claim on the shared scene
    std::atomic<bool> rendering{false};   // the item is at work (renderParallel)
    std::atomic<bool> done{false};        // the item has finished; the next iteration reads
    std::atomic<bool> cancelled{false};   // cancelParallelRendering, or the renderer deleted
    std::atomic<bool> queued{false};      // the item is posted and has not ended yet
  };

  MarloxMaterialSwatchRender(MObject node, MObject renderNode, int resolution);
  ~MarloxMaterialSwatchRender() override;

  // The host's swatch-renderer creator.
  static MSwatchRenderBase* creator(MObject node, MObject renderNode, int resolution);

  bool doIteration() override;
  bool renderParallel() override;
  void cancelParallelRendering() override;

  // The shared state (tests).
  const std::shared_ptr<Job>& job() const { return job_; }
  // Whether this swatch opened the shader-cache warning window.
  bool openedShaderCacheWarning() const { return warningOpened_; }

 private:
  // A plug-in shading node: starts the render (false), or finishes at once
  // (true) when the preparation failed.
  bool startRender(const MObject& node, int resolution);
  // The render has finished: the pixels into the image; true.
  bool finishRender();
  // The image of a file resized to the swatch; false when it cannot be read.
  bool showImageFile(const MString& path, int resolution, bool flip);
  // The type's icon, else "Default.png"; false when neither can be read.
  bool showIcon(const MObject& node, int resolution);
  // Closes the shader-cache warning when this swatch opened it.
  void closeWarning();

  bool warningShown_ = false;   // the holder of the shader-cache warning's flag
  bool warningOpened_ = false;  // this swatch opened it
  std::shared_ptr<Job> job_;
};

// The body of the render-thread item of one swatch: under the spin lock, the
// scene update and every pass of the swatch; then rendering cleared and done
// set. A cancel ends it before the next pass. Always false (it runs once).
bool swatchRenderLoop(const std::shared_ptr<MarloxMaterialSwatchRender::Job>& job);
