#pragma once
// The plug-in's Viewport 2.0 render override, "MarloxOverride", shown to the
// user as "Tolvane Pelorin": a model panel that selects it is drawn with a
// path-traced image. One object serves every panel: each frame's set-up
// makes sure the panel has a viewport renderer (MarloxViewportManager),
// lets it size itself, update its scene and hand over its latest image,
// and points the operations at it. The six operations, in order: lock the
// pixels (GL interop only), blit the image as a full-target quad, unlock,
// draw the panel's UI items over it, the heads-up display, present.
// Main thread only.

#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

class MarloxViewport;
class MarloxViewportBlit;
class MarloxViewportOperation;

inline constexpr const char* kRenderOverrideName = "MarloxOverride";

class MarloxOverride : public MHWRender::MRenderOverride {
 public:
  static constexpr int kOperationCount = 6;

  explicit MarloxOverride(const MString& name);
  // Deletes the operations and deregisters the override from Viewport 2.0
  // when that exists.
  ~MarloxOverride() override;

  // OpenGL, DirectX 11 and the OpenGL core profile.
  MHWRender::DrawAPI supportedDrawAPIs() const override;
  bool startOperationIterator() override;
  // The operation at the iterator, or null outside 0 to 5.
  MHWRender::MRenderOperation* renderOperation() override;
  bool nextRenderOperation() override;
  // "Tolvane Pelorin".
  MString uiName() const override;
  // Prepares the panel's viewport renderer and switches a panel that is
  // not smooth shaded to smooth shading.
  MStatus setup(const MString& destination) override;
  MStatus cleanup() override;

  // The panel's viewport renderer (made when it has none), the operations
  // pointed at it, its frame handed over.
  MStatus prepareViewport(const MString& panel);
  // Makes the six operations on the first call; false when any is missing.
  bool createOperations(MarloxViewport* viewport);

  MHWRender::MRenderOperation* operation(int index) const { return operations_[index]; }
  const MString& operationName(int index) const { return operationNames_[index]; }
  int currentIndex() const { return currentIndex_; }

 private:
  MString uiName_;
  MHWRender::MRenderOperation* operations_[kOperationCount] = {};
  MString operationNames_[kOperationCount];
  int currentIndex_ = -1;
  MarloxViewportOperation* preBlit_ = nullptr;
  MarloxViewportOperation* postBlit_ = nullptr;
};

// The process-wide override, made under "MarloxOverride" on the first call;
// the same object until deleteRenderOverride.
MHWRender::MRenderOverride* getRenderOverride();

// Registers the override with Viewport 2.0 (an error "Unable to register
// Tolvane Pelorin render override." when it refuses), then adds the
// plug-in's shader folder to its shader manager's search path. Does nothing
// when there is no Viewport 2.0 (batch mode).
void registerRenderOverride(MHWRender::MRenderOverride* renderOverride);

// Deletes the override (its destructor deregisters it) and forgets it.
void deleteRenderOverride();
