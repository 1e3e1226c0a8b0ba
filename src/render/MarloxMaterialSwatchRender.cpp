#include "render/MarloxMaterialSwatchRender.h"

#include <exception>
#include <utility>
#include <vector>

#include <maya/MFnDependencyNode.h>
#include <maya/MImage.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MSpinLock.h>
#include <maya/MString.h>

#include "context/MarloxContext.h"
#include "context/Scope.h"
#include "context/ShadingNode.h"
#include "lights/MarloxIBL.h"
#include "lights/MarloxSkyLocator.h"
#include "lights/SkyBuilder.h"
#include "render/RenderProgressBars.h"
#include "render/SwatchRenderContext.h"
#include "shell/MarloxThread.h"
#include "wrapper/MarloxError.h"

using Galvor::MarloxThread;

namespace {

// Reports the exception being handled in the Script Editor, with the step
// it broke.
void reportSwatchFailure(const char* step) {
  const MarloxError::ErrorInfo info = MarloxError::errorInfoFromException(std::current_exception());
  MarloxError reporter;
  reporter.report(MString("Swatch ") + step + " failed: " + info.message, info.details, false, false);
}

// The item's end, whichever way it ends: a cancelled swatch gives the scene
// up (its renderer may be gone, or will read nothing).
void endItem(MarloxMaterialSwatchRender::Job& job) {
  job.queued.store(false);
  if (job.cancelled.load()) releaseSwatchScene(job.token);
}

}  // namespace

MarloxMaterialSwatchRender::MarloxMaterialSwatchRender(MObject node, MObject renderNode, int resolution)
    : MSwatchRenderBase(node, renderNode, resolution), job_(std::make_shared<Job>()) {
  job_->token = newSwatchToken();
}

MarloxMaterialSwatchRender::~MarloxMaterialSwatchRender() {
  // The item, when posted, keeps the shared record and stops at the cancel;
  // otherwise the scene is given up here.
  job_->cancelled.store(true);
  if (!job_->queued.load()) releaseSwatchScene(job_->token);
  closeWarning();
}

MSwatchRenderBase* MarloxMaterialSwatchRender::creator(MObject node, MObject renderNode, int resolution) {
  return new MarloxMaterialSwatchRender(node, renderNode, resolution);
}

bool MarloxMaterialSwatchRender::renderParallel() { return job_->rendering.load(); }

void MarloxMaterialSwatchRender::cancelParallelRendering() { job_->cancelled.store(true); }

void MarloxMaterialSwatchRender::closeWarning() {
  if (warningOpened_ && warningShown_) closeShaderCacheWarning(warningShown_);
  warningOpened_ = false;
}

bool MarloxMaterialSwatchRender::doIteration() {
  try {
    const MObject node = this->node();
    const int res = resolution();
    image().create(static_cast<unsigned>(res), static_cast<unsigned>(res), 4, MImage::kByte);
    MFnDependencyNode fn(node);
    MPxNode* user = fn.userNode();
    auto* shadingNode = dynamic_cast<Galvor::Node*>(user);

    Job& job = *job_;
    if (job.cancelled.load()) {
      job.rendering.store(false);
      job.done.store(false);
      // The item, if it still runs, stops at its next pass: the scene is
      // free for the next swatch once it has let the lock go.
      releaseSwatchScene(job.token);
      closeWarning();
      return true;
    }
    if (job.rendering.load()) return false;
    if (job.done.load()) return finishRender();

    if (shadingNode) return startRender(node, res);

    if (dynamic_cast<MarloxIBL*>(user)) {
      const MPlug plug = fn.findPlug("filePath", true);
      const MString path = plug.isNull() ? MString() : plug.asString();
      if (path.length() > 0 && showImageFile(path, res, true)) return true;
      // An image that cannot be read: the locator's icon.
    } else if (dynamic_cast<MarloxSkyLocator*>(user)) {
      SkyBuilder builder(swatchNode(), static_cast<unsigned>(res), static_cast<unsigned>(res));
      builder.refresh();
      builder.buildSwatchImage(image());
      finishParallelRender();
      return true;
    }
    return showIcon(node, res);
  } catch (...) {
    // Nothing reaches the host: the swatch ends with what it holds.
    reportSwatchFailure("rendering");
    job_->rendering.store(false);
    releaseSwatchScene(job_->token);
    closeWarning();
    finishParallelRender();
    return true;
  }
}

bool MarloxMaterialSwatchRender::startRender(const MObject& node, int resolution) {
  MFnDependencyNode fn(node);
  MStatus status;
  const MPlug disable = fn.findPlug("disableSwatch", true, &status);
  // No swatch: the host keeps asking, and gets nothing.
  if (status && !disable.isNull() && disable.asBool()) return false;
  // Another swatch holds the shared scene until it has read its pixels:
  // this one waits its turn.
  if (!claimSwatchScene(job_->token)) return false;

  Job& job = *job_;
  job.rendering.store(true);
  job.done.store(false);
  if (swatchRenderContext().isFirstPassWithEmptyShaderCache()) {
    showShaderCacheWarning(warningShown_);
    warningOpened_ = true;
  }
  try {
    MarloxThread::runProcOnceAndWait([&] { prepareSwatchScene(node, resolution); });
  } catch (...) {
    reportSwatchFailure("preparation");
    job.rendering.store(false);
    releaseSwatchScene(job.token);
    closeWarning();
    finishParallelRender();
    return true;
  }
  job.queued.store(true);
  std::shared_ptr<Job> shared = job_;
  MarloxThread::postToRenderThread([shared] { return swatchRenderLoop(shared); });
  return false;
}

bool MarloxMaterialSwatchRender::finishRender() {
  Job& job = *job_;
  closeWarning();
  try {
    int width = 0, height = 0;
    std::vector<float> pixels = MarloxThread::runOnceAndWait<std::vector<float>>(
        [&] { return readSwatchPixels(width, height); });
    releaseSwatchScene(job.token);
    unsigned int w = 0, h = 0;
    image().getSize(w, h);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (width > 0 && height > 0 && pixels.size() == count) {
      // The host's image class takes its pixels blue first: red and blue
      // trade places.
      for (std::size_t i = 0; i < count; i += 4) std::swap(pixels[i], pixels[i + 2]);
      if (w != static_cast<unsigned>(width) || h != static_cast<unsigned>(height))
        image().create(static_cast<unsigned>(width), static_cast<unsigned>(height), 4, MImage::kByte);
      image().setFloatPixels(pixels.data(), static_cast<unsigned>(width), static_cast<unsigned>(height), 4);
      image().convertPixelFormat(MImage::kByte, 1.0, 0.0);
    }
  } catch (...) {
    reportSwatchFailure("read-back");
    releaseSwatchScene(job.token);
  }
  job.done.store(false);
  finishParallelRender();
  return true;
}

bool MarloxMaterialSwatchRender::showImageFile(const MString& path, int resolution, bool flip) {
  MImage& swatch = image();
  if (!swatch.readFromFile(path, MImage::kByte)) return false;
  if (!swatch.resize(resolution, resolution, false)) return false;
  if (flip) swatch.verticalFlip();
  finishParallelRender();
  return true;
}

bool MarloxMaterialSwatchRender::showIcon(const MObject& node, int resolution) {
  const MString folder = pluginIconsPath();
  const MString typeName = MFnDependencyNode(node).typeName();
  if (showImageFile(folder + "/" + typeName + ".png", resolution, false)) return true;
  if (showImageFile(folder + "/Default.png", resolution, false)) return true;
  // Neither image: the swatch stays unfinished, as an empty one.
  image().create(static_cast<unsigned>(resolution), static_cast<unsigned>(resolution), 4, MImage::kByte);
  return false;
}

bool swatchRenderLoop(const std::shared_ptr<MarloxMaterialSwatchRender::Job>& shared) {
  MarloxMaterialSwatchRender::Job& job = *shared;
  if (job.cancelled.load()) {
    endItem(job);
    return false;
  }
  MSpinLock& lock = swatchRenderLock();
  lock.lock();
  // Cancelled while waiting, or the scene was cleaned (the host quits):
  // nothing is rendered and the flags stay for the next iteration.
  if (job.cancelled.load() || !swatchSceneBuilt() || !ownsSwatchScene(job.token)) {
    lock.unlock();
    if (!job.cancelled.load()) {
      job.rendering.store(false);
      job.done.store(true);
    }
    endItem(job);
    return false;
  }
  try {
    MarloxContext& context = swatchRenderContext();
    // The new shader is translated and the buffers cleared before the first pass.
    context.markSceneChanged();
    context.updateScene(true, [] { return false; });
    while (context.shouldContinueRendering()) {
      if (job.cancelled.load()) {
        lock.unlock();
        endItem(job);
        return false;
      }
      context.render(true);
    }
  } catch (...) {
    // The swatch shows what the colour buffer holds.
  }
  lock.unlock();
  job.rendering.store(false);
  job.done.store(true);
  endItem(job);
  return false;
}
