/*
 * Render operations that show a viewport renderer's texture in its panel and draw the host's UI
 * items without erasing it. The texture is handed to the blit first, which only notes a change;
 * the shader picks it up when it is next asked for. Separate lock and unlock operations guard the
 * pixels around the drawing.
 */
#include "render/MarloxViewportOperations.h"

#include <maya/MShaderManager.h>

#include "render/MarloxViewport.h"

MarloxViewportOperation::MarloxViewportOperation(const MString& name, int kind)
    : MHWRender::MUserRenderOperation(name), kind_(kind) {}

MarloxViewportOperation::~MarloxViewportOperation() = default;

MStatus MarloxViewportOperation::execute(const MHWRender::MDrawContext&) {
  if (!viewport_) return MS::kFailure;
  // Any kind other than kLock unlocks, so each lock operation needs an unlock operation after it,
  // or the pixel lock stays held.
  if (kind_ == kLock)
    viewport_->lockPixels();
  else
    viewport_->unlockPixels();
  return MS::kSuccess;
}

MarloxViewportBlit::MarloxViewportBlit(const MString& name) : MHWRender::MQuadRender(name) {}

MarloxViewportBlit::~MarloxViewportBlit() {
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  if (shader_ && renderer)
    if (const MHWRender::MShaderManager* shaders = renderer->getShaderManager()) shaders->releaseShader(shader_);
}

const MHWRender::MShaderInstance* MarloxViewportBlit::shader() {
  if (!shader_) {
    MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
    const MHWRender::MShaderManager* shaders = renderer ? renderer->getShaderManager() : nullptr;
    // A failed load leaves shader_ null, so the next call tries again and a pending texture change
    // waits until then.
    if (shaders) shader_ = shaders->getEffectsFileShader(kEffectName, "", nullptr, 0, true, nullptr, nullptr);
  }
  if (textureChanged_ && shader_) {
    textureChanged_ = false;
    if (!shader_->setParameter(kTextureParameter, assignment_)) return nullptr;
  }
  return shader_;
}

MHWRender::MClearOperation& MarloxViewportBlit::clearOperation() {
  mClearOperation.setClearGradient(false);
  mClearOperation.setMask(static_cast<unsigned int>(MHWRender::MClearOperation::kClearAll));
  return mClearOperation;
}

void MarloxViewportBlit::setTexture(MarloxViewport* viewport) {
  MHWRender::MTexture* texture = viewport->texture();
  // The flag catches a new texture made at the old one's address, the comparison a switch to
  // another viewport's texture. The flag is read first so that it is cleared in either case.
  if (viewport->takeTextureChanged() || texture != assignment_.texture) {
    assignment_.texture = texture;
    textureChanged_ = true;
  }
}

MarloxViewportUI::MarloxViewportUI(const MString& name) : MHWRender::MSceneRender(name) {}

MarloxViewportUI::~MarloxViewportUI() = default;

MHWRender::MSceneRender::MSceneFilterOption MarloxViewportUI::renderFilterOverride() { return kRenderUIItems; }

MHWRender::MClearOperation& MarloxViewportUI::clearOperation() {
  // Clearing here would wipe the image already drawn.
  mClearOperation.setMask(static_cast<unsigned int>(MHWRender::MClearOperation::kClearNone));
  return mClearOperation;
}

MUint64 MarloxViewportUI::objectTypeExclusions() { return kExclusions; }
