/*
 * Renders a frame range for each renderable camera in one blocking call and saves the results.
 * marloxBatchRender reads the settings, refuses unusable sizes and steps, builds the scene once
 * and then, per camera and frame, moves the time, updates the scene, renders until the context
 * says stop, and writes the images. One render context and one set of output buffers serve all
 * frames, so each frame must be written before the next begins. Progress lines pass through Python
 * to a command port, using a sender that is defined before the loops.
 */
#include "render/BatchRender.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <maya/MAnimControl.h>
#include <maya/MCommonRenderSettingsData.h>
#include <maya/MComputation.h>
#include <maya/MDagPathArray.h>
#include <maya/MFileObject.h>
#include <maya/MGlobal.h>
#include <maya/MRenderUtil.h>
#include <maya/MTime.h>

#include "context/MarloxContext.h"
#include "render/MarloxCmd.h"
#include "shell/MayaUtils.h"
#include "shell/RenderSettings.h"
#include "shell/StringUtils.h"
#include "wrapper/MarloxError.h"

namespace {

// The image size the batch can render; the reason shown otherwise.
bool sizeIsRenderable(std::uint32_t width, std::uint32_t height) {
  // The product is taken in 64 bits: 70000 x 70000 is 4,900,000,000, which in 32 bits would wrap
  // to 605,032,704 and could pass for an acceptable size.
  if (width == 0 || height == 0 || width > MarloxCmd::kMaxImageSide || height > MarloxCmd::kMaxImageSide ||
      static_cast<std::uint64_t>(width) * height > MarloxCmd::kMaxImagePixels) {
    const std::string message = "Invalid dimensions: the render resolution is " + std::to_string(width) + " x " +
                                std::to_string(height) + " (an image is at least 1 and at most " +
                                std::to_string(MarloxCmd::kMaxImageSide) + " pixels wide or high, and at most " +
                                std::to_string(MarloxCmd::kMaxImagePixels) + " pixels in all)";
    MGlobal::displayError(message.c_str());
    return false;
  }
  return true;
}

// The batch's render context, cleaned and destroyed however the batch ends.
struct BatchContext {
  std::unique_ptr<MarloxContext> context = std::make_unique<MarloxContext>();
  ~BatchContext() {
    // An exception leaving a destructor while another is unwinding would end the whole host
    // process, so a failed clean-up is reported here and goes no further. The context itself is
    // destroyed after this body.
    try {
      context->cleanScene();
    } catch (...) {
      MarloxError(std::current_exception(), false);
    }
  }
};

}  // namespace

MString progressSenderStatement(const MString& line) {
  // Quoted from the inside out: the line and its newline become a MEL literal inside print, then
  // that whole statement becomes a Python literal. Without both steps a quote or backslash in a
  // layer name would break the statement.
  const std::string mel = std::string("print(") + melStringLiteral(std::string(line.str()) + "\n") + ");";
  return MString("SendCommand(") + pythonStringLiteral(mel).c_str() + ")";
}

void printRenderProgress(int percent, int frame, const MString& layer) {
  const MString line = MString("// Percentage of rendering done: ") + percent + " (frame " + frame + ", layer " +
                       layer + " //";
  // Relies on SendCommand, which marloxBatchRender sets up through defineProgressSender before the
  // first frame.
  MGlobal::executePythonCommand(progressSenderStatement(line));
  MGlobal::displayInfo(line);
}

MStatus marloxBatchRender(const MArgDatabase& args) {
  // Synchronous render-thread calls run on the calling thread: the whole
  // batch runs here, on the main thread.
  BatchContext batch;
  MarloxContext& context = *batch.context;
  // Esc, in an interactive session.
  std::unique_ptr<MComputation> computation;
  // Stays null in batch mode, where nobody can press Esc; the interrupt test in the render loop
  // checks for that.
  if (MGlobal::mayaState() != MGlobal::kBatch) {
    computation = std::make_unique<MComputation>();
    computation->beginComputation(false, true, true);
  }
  // A failed save does not stop the batch: the remaining frames still render, and the failure
  // shows in the returned status.
  bool allWritten = true;
  try {
    MCommonRenderSettingsData common;
    MRenderUtil::getCommonRenderSettings(common);
    RenderSettings settings;
    readRenderSettings(settings);
    MString previous, target;
    MarloxCmd::switchRenderLayer(args, previous, target);  // not switched back

    if (!sizeIsRenderable(common.width, common.height)) return MS::kFailure;
    // The casts cut off fractions: a step of 0.5 becomes 0, which is refused below when the range
    // has several frames.
    const int first = static_cast<int>(common.frameStart.value());
    int last = static_cast<int>(common.frameEnd.value());
    const int step = static_cast<int>(common.frameBy.value());
    if (common.namingScheme < 2) last = first;  // single-frame naming
    if (step <= 0 && first < last) {
      const std::string message = "Invalid frame step: " + std::to_string(step) +
                                  " (frames " + std::to_string(first) + " to " + std::to_string(last) +
                                  " need a step of 1 or more)";
      MGlobal::displayError(message.c_str());
      return MS::kFailure;
    }

    settings.aovs.enableInContext(context);
    if (!context.buildScene(false, false, true)) return MS::kFailure;  // reported
    context.setCompletionCriteria(settings, false, true);
    context.setResolution(common.width, common.height, true, 0);
    context.setDisplayGamma(settings);
    MarloxCmd::defineProgressSender(settings.commandPort);
    settings.aovs.setRegion(RenderRegion::whole(common.width, common.height), static_cast<int>(common.width),
                            static_cast<int>(common.height));
    // Allocated once, after the region is set, and refilled for every camera and frame.
    settings.aovs.allocatePixels();

    bool interrupted = false;
    int interruptedFrame = 0;
    const MDagPathArray cameras = getRenderableCameras();
    // Both loops test the flag, so an interrupt ends the remaining cameras as well as the
    // remaining frames.
    for (unsigned int c = 0; c < cameras.length() && !interrupted; ++c) {
      const MString cameraName = MarloxCmd::getCameraName(cameras[c]);
      context.setCamera(cameras[c], true);
      for (int frame = first; frame <= last && !interrupted; frame += step) {
        // Runs ahead of updateScene, so whatever the script changes in the scene is in place when
        // the frame is brought up to date.
        if (common.preRenderMel.length() > 0) MGlobal::executeCommand(common.preRenderMel, false, false);
        // The frame number is counted in the time unit of the user interface.
        MAnimControl::setCurrentTime(MTime(static_cast<double>(frame), MTime::uiUnit()));
        const MString path = MarloxCmd::getFrameImageName(common, frame, cameraName, false);
        MFileObject existing;
        existing.setRawFullName(path);
        // Without a path there is nothing to look for, so the frame is rendered and the missing
        // name is reported afterwards.
        const bool skip = common.skipExistingFrames && path.length() > 0 && existing.exists();
        if (!skip) {
          context.updateScene(true, [] { return false; });
          // Restarted after the scene update, so that the time spent updating does not count
          // against the frame's rendering.
          context.resetRenderClock();
          int lastShown = 0;
          while (context.shouldContinueRendering()) {
            context.render(true);
            context.updateProgress();
            const int percent = context.progress();
            // Repeated values print nothing: a run of 0, 3, 3, 5 gives two lines, for 3 and for 5.
            if (percent > lastShown) {
              printRenderProgress(percent, frame, target);
              lastShown = percent;
            }
            // Tested after a pass, so an interrupted frame holds at least one. The break leads to
            // the read and write below, which save what has been rendered so far.
            if (computation && computation->isInterruptRequested()) {
              interrupted = true;
              interruptedFrame = frame;
              break;
            }
          }
          settings.aovs.readFrameBuffers(context, false);
          if (path.length() == 0) {
            MGlobal::displayError(MString("Unable to save frame ") + frame + ": the host gives no image file name.");
            allWritten = false;
          } else if (!settings.aovs.writeImages(path, static_cast<int>(common.imageFormat))) {
            allWritten = false;
          }
          if (common.postRenderMel.length() > 0) MGlobal::executeCommand(common.postRenderMel, false, false);
        }
        // A step of 0 or less gets here only when first equals last. Adding it would never carry
        // frame past last, so without this break the same frame, or ever earlier ones, would
        // render without end.
        if (step <= 0) break;  // a single frame
      }
    }
    if (interrupted)
      MGlobal::displayWarning(MString("Batch render cancelled at frame ") + interruptedFrame +
                              ": its images were written, the frames after it were not rendered.");
  } catch (...) {
    MarloxError(std::current_exception(), false);
    return MS::kFailure;
  }
  return allWritten ? MS::kSuccess : MS::kFailure;
}
