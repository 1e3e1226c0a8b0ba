/*
 * Steps the host through one panel's frame: setup fetches the panel's viewport and its latest
 * image, then the iterator calls hand out the entries of operations_ in array order, and cleanup
 * parks the index outside the array. The operation objects are made on the first set-up and kept;
 * each later set-up only points them at the panel about to be drawn, so what they refer to holds
 * for that panel's frame alone. A failed set-up step returns its failure before the later steps
 * run.
 */
#include "render/MarloxOverride.h"

#include <maya/M3dView.h>
#include <maya/MGlobal.h>
#include <maya/MShaderManager.h>

#include "context/Scope.h"
#include "render/MarloxViewport.h"
#include "render/MarloxViewportManager.h"
#include "render/MarloxViewportOperations.h"
#include "shell/PluginVersion.h"

namespace {

MarloxOverride* renderOverride = nullptr;

// These values index both operations_ and operationNames_, and their numeric order is the drawing
// order, since the iterator counts up from 0.
enum OperationIndex { kPreBlit = 0, kBlit = 1, kPostBlit = 2, kScene = 3, kHud = 4, kPresent = 5 };

}  // namespace

MarloxOverride::MarloxOverride(const MString& name)
    : MHWRender::MRenderOverride(name),
      uiName_(marlox::kProductName),
      operationNames_{"MarloxOverride_PreBlit", "MarloxOverride_Blit", "MarloxOverride_PostBlit",
                      "MarloxOverride_Scene", "MarloxOverride_HUD", "MarloxOverride_Present"} {}

MarloxOverride::~MarloxOverride() {
  for (MHWRender::MRenderOperation*& op : operations_) {
    delete op;
    op = nullptr;
  }
  // Not registered (Viewport 2.0 refused it) is fine: nothing to undo then.
  if (MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer()) renderer->deregisterOverride(this);
}

MHWRender::DrawAPI MarloxOverride::supportedDrawAPIs() const {
  return static_cast<MHWRender::DrawAPI>(MHWRender::kOpenGL | MHWRender::kDirectX11 |
                                         MHWRender::kOpenGLCoreProfile);
}

bool MarloxOverride::startOperationIterator() {
  currentIndex_ = 0;
  return true;
}

MHWRender::MRenderOperation* MarloxOverride::renderOperation() {
  if (currentIndex_ < 0 || currentIndex_ >= kOperationCount) return nullptr;
  return operations_[currentIndex_];
}

// Advances first, then tells whether an operation is there: from 4 it moves to 5 and answers true,
// from 5 to 6 and answers false, after which renderOperation gives null.
bool MarloxOverride::nextRenderOperation() {
  ++currentIndex_;
  return currentIndex_ < kOperationCount;
}

MString MarloxOverride::uiName() const { return uiName_; }

MStatus MarloxOverride::setup(const MString& destination) {
  if (!prepareViewport(destination)) return MS::kFailure;
  M3dView view;
  if (destination.length() > 0 && M3dView::getM3dViewFromModelPanel(destination, view) &&
      view.displayStyle() != M3dView::kGouraudShaded)
    view.setDisplayStyle(M3dView::kGouraudShaded, false);
  return MS::kSuccess;
}

MStatus MarloxOverride::cleanup() {
  // At -1 renderOperation returns null until startOperationIterator sets the index back to 0.
  currentIndex_ = -1;
  return MS::kSuccess;
}

MStatus MarloxOverride::prepareViewport(const MString& panel) {
  MarloxViewportManager& registry = MarloxViewportManager::instance();
  MarloxViewport* viewport = registry.find(panel);
  if (!viewport) viewport = registry.create(panel);
  if (!viewport) return MS::kFailure;
  if (!createOperations(viewport)) return MS::kFailure;
  const MStatus status = viewport->frameToTexture();
  if (!status) return status;
  // Set after frameToTexture, because a resize in there releases the old texture and makes a new
  // one. The cast relies on createOperations having put a MarloxViewportBlit in this slot.
  static_cast<MarloxViewportBlit*>(operations_[kBlit])->setTexture(viewport);
  return MS::kSuccess;
}

bool MarloxOverride::createOperations(MarloxViewport* viewport) {
  if (!operations_[kPreBlit]) {
    preBlit_ = new MarloxViewportOperation(operationNames_[kPreBlit], MarloxViewportOperation::kLock);
    postBlit_ = new MarloxViewportOperation(operationNames_[kPostBlit], MarloxViewportOperation::kUnlock);
    // operations_ owns the object and the destructor deletes it through there; preBlit_ and
    // postBlit_ are typed views of two of its entries and must not be deleted on their own.
    operations_[kPreBlit] = preBlit_;
    operations_[kBlit] = new MarloxViewportBlit(operationNames_[kBlit]);
    operations_[kPostBlit] = postBlit_;
    operations_[kScene] = new MarloxViewportUI(operationNames_[kScene]);
    operations_[kHud] = new MHWRender::MHUDRender();
    operations_[kPresent] = new MHWRender::MPresentTarget(operationNames_[kPresent]);
  }
  for (MHWRender::MRenderOperation* op : operations_)
    if (!op) return false;
  preBlit_->setViewport(viewport);
  postBlit_->setViewport(viewport);
  return true;
}

MHWRender::MRenderOverride* getRenderOverride() {
  if (!renderOverride) renderOverride = new MarloxOverride(kRenderOverrideName);
  return renderOverride;
}

void registerRenderOverride(MHWRender::MRenderOverride* override) {
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  if (!renderer) return;
  if (!renderer->registerOverride(override))
    MGlobal::displayError(MString("Unable to register ") + marlox::kProductName + " render override.");
  if (const MHWRender::MShaderManager* shaders = renderer->getShaderManager())
    shaders->addShaderPath(pluginShadersPath());
}

void deleteRenderOverride() {
  delete renderOverride;
  // Cleared so that a later getRenderOverride makes a new object instead of handing out the
  // deleted one.
  renderOverride = nullptr;
}
