#include "render/IprCommand.h"

#include <cstdint>
#include <exception>
#include <memory>

#include <maya/MDagPath.h>
#include <maya/MPxCommand.h>

#include "render/MarloxCmd.h"
#include "render/MarloxIpr.h"
#include "render/RenderSessions.h"
#include "wrapper/MarloxError.h"

namespace {

// Stops and deletes the global IPR, when there is one.
void deleteIpr() {
  std::shared_ptr<MarloxIpr>& ipr = globalIpr();
  if (!ipr) return;
  // The pointer is empty before the object goes, so that nothing reached
  // from its teardown finds a half-deleted IPR.
  std::shared_ptr<MarloxIpr> going;
  going.swap(ipr);
  going->stop();
  going.reset();
}

MStatus iprBranch(const MArgDatabase& args) {
  std::shared_ptr<MarloxIpr>& ipr = globalIpr();
  if (args.isFlagSet("-s") && !ipr) {
    std::uint32_t width = 0, height = 0;
    MStatus status = MarloxCmd::getResolution(args, width, height);
    if (!status) return status;
    MDagPath camera;
    status = MarloxCmd::getCamera(args, camera);
    if (!status) return status;
    ipr = std::make_shared<MarloxIpr>();
    ipr->setCamera(camera);
    ipr->setResolution(width, height);
    ipr->updateRegion();
    // An IPR that could not start stays, not running, until it is stopped.
    ipr->start();
  }
  if (args.isFlagSet("-st") && ipr) deleteIpr();
  if (args.isFlagSet("-p") && ipr) {
    bool paused = false;
    if (!args.getFlagArgument("-p", 0, paused)) paused = false;
    ipr->setPaused(paused);
  }
  if (args.isFlagSet("-ir")) {
    MPxCommand::setResult(ipr != nullptr && ipr->isRunning());
    if (ipr && ipr->hasError()) {
      deleteIpr();
      return MS::kFailure;
    }
    return MS::kSuccess;
  }
  if (args.isFlagSet("-re") && ipr) ipr->updateRegion();
  if (args.isFlagSet("-u") && ipr) {
    if (ipr->hasError()) {
      deleteIpr();
      return MS::kFailure;
    }
    ipr->updateRenderView();
    return MS::kSuccess;
  }
  return MS::kSuccess;
}

}  // namespace

MStatus marloxIprCommand(const MArgDatabase& args) {
  try {
    return iprBranch(args);
  } catch (...) {
    const std::exception_ptr exception = std::current_exception();
    try {
      deleteIpr();
    } catch (...) {
      // The IPR is gone either way; the first exception is the one shown.
      globalIpr().reset();
    }
    MarloxError error(exception, true);
    return MS::kFailure;
  }
}
