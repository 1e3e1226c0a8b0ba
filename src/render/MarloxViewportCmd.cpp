/*
 * Turns the command's flags into a list of actions, built in a fixed order, and runs them on the
 * panel's viewport renderer when the registry finds one. Flag values are read before the panel is
 * looked up, so a bad mode name is logged even when there is no panel to change. An exception on
 * the way skips the remaining actions and comes out as a failure status.
 */
#include "render/MarloxViewportCmd.h"

#include <functional>
#include <vector>

#include <maya/MArgDatabase.h>

#include "render/MarloxViewport.h"
#include "render/MarloxViewportManager.h"
#include "shell/Log.h"
#include "shell/MayaStatus.h"
#include "wrapper/MarloxError.h"

namespace {

constexpr const char* kSource = "MarloxViewportCmd";

struct ViewportMode {
  const char* name;
  int number;
};

constexpr ViewportMode kViewportModes[] = {
    {"globalIllumination", 1}, {"directIllumination", 2}, {"directIlluminationNoShadow", 3},
    {"wireframe", 4},          {"materialId", 5},         {"position", 6},
    {"normal", 7},             {"texcoord", 8},           {"ambientOcclusion", 9},
};

}  // namespace

int parseViewportMode(const MString& name) {
  for (const ViewportMode& mode : kViewportModes)
    if (name == mode.name) return mode.number;
  logPrint(3, "Invalid Viewport Render Mode: %s", name.asChar());
  return 1;
}

void* MarloxViewportCmd::creator() { return new MarloxViewportCmd(); }

MSyntax MarloxViewportCmd::newSyntax() {
  MSyntax syntax;
  MARLOX_CHECK_MSTATUS(syntax.addFlag("-p", "-panel", MSyntax::kString), kSource);
  MARLOX_CHECK_MSTATUS(syntax.addFlag("-cl", "-clear"), kSource);
  MARLOX_CHECK_MSTATUS(syntax.addFlag("-c", "-cache", MSyntax::kBoolean), kSource);
  MARLOX_CHECK_MSTATUS(syntax.addFlag("-vm", "-viewportMode", MSyntax::kString), kSource);
  MARLOX_CHECK_MSTATUS(syntax.addFlag("-rf", "-refresh"), kSource);
  return syntax;
}

MStatus MarloxViewportCmd::doIt(const MArgList& args) {
  MStatus status;
  MArgDatabase db(newSyntax(), args, &status);
  if (!status) return status;
  MString panel;
  if (db.isFlagSet("-p")) db.getFlagArgument("-p", 0, panel);
  try {
    std::vector<std::function<void(MarloxViewport&)>> actions;
    if (db.isFlagSet("-cl")) actions.emplace_back([](MarloxViewport& v) { v.clearFrameCache(); });
    if (db.isFlagSet("-c")) {
      bool on = true;
      // A value that cannot be read counts as on.
      if (!db.getFlagArgument("-c", 0, on)) on = true;
      actions.emplace_back([on](MarloxViewport& v) { v.setAnimationCache(on); });
    }
    if (db.isFlagSet("-vm")) {
      MString name;
      db.getFlagArgument("-vm", 0, name);
      // Resolved here, so the action carries only the number: "normal" gives 7, while a misspelt
      // name gives 1 and so switches the panel to global illumination instead of leaving its mode
      // alone.
      const int mode = parseViewportMode(name);
      actions.emplace_back([mode](MarloxViewport& v) { v.setRenderMode(mode); });
    }
    if (db.isFlagSet("-rf") && panel.length() > 0)
      actions.emplace_back([](MarloxViewport& v) { v.updateShaderCacheWarning(); });
    if (panel.length() > 0)
      if (MarloxViewport* viewport = MarloxViewportManager::instance().find(panel))
        for (const auto& action : actions) action(*viewport);
    return MS::kSuccess;
  } catch (...) {
    // current_exception is empty outside a handler, so the error is built here. Actions that had
    // already run stay applied.
    MarloxError error(std::current_exception(), true);
    return MS::kFailure;
  }
}
