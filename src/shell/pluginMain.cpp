// The plug-in's entry points: what the host's plug-in manager calls when it
// loads and unloads the module, the scene callbacks, and every registration
// (walked from the tables of shell/Registrations.h). All of it runs on the
// host's main thread.

#include <thread>
#include <vector>

#include <GL/glew.h>
#include <omp.h>

#include <maya/M3dView.h>
#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MSceneMessage.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSwatchRenderRegister.h>

#include "render/MarloxOverride.h"
#include "render/MarloxViewportManager.h"
#include "render/RenderSessions.h"
#include "render/SwatchRenderContext.h"
#include "shell/CrashHandler.h"
#include "shell/Log.h"
#include "shell/MarloxGlobals.h"
#include "shell/MarloxThread.h"
#include "shell/MayaExiting.h"
#include "shell/MayaStatus.h"
#include "shell/OpenClRuntime.h"
#include "shell/PluginVersion.h"
#include "shell/Registrations.h"
#include "shell/RendererLibrary.h"
#include "shell/Tracing.h"
#include "shell/UpdateCheck.h"
#include "shell/os/Library.h"

PLUGIN_EXPORT const char* MApiVersion = marlox::kHostApiVersion;

void resetViewRenderOverrides(void* clientData);
void createGlobalsNode(void* clientData);
void onMayaExiting(void* clientData);

namespace {

constexpr const char* kSource = "pluginMain";

// The scene callbacks, kept for removal: before new, before open, exiting,
// after new, after open.
constexpr int kSceneCallbackCount = 5;
MCallbackId sceneCallbacks[kSceneCallbackCount] = {};

// The commands registered under a condition, which the unload deregisters
// only when they were registered.
std::vector<const char*> conditionalCommands;

bool isBatch() { return MGlobal::mayaState() == MGlobal::kBatch; }

// The OpenMP runtime that the sky image's loop runs on came in with this
// module. It stays for the process: its worker threads would outlive its
// code if it went with the module, and each new copy would keep start-up
// data that no unload gives back.
void pinOpenMpRuntime() { os::pinLibraryOf(reinterpret_cast<const void*>(&omp_get_max_threads)); }

// A load refused after the start-up services ran: they are undone in the
// reverse order, so that nothing of them outlives the module.
void abandonLoad() {
  Galvor::MarloxThread::setUseThread(false);
  unloadRendererLibrary();
  resetLogSinks();
  uninstallCrashHandler();
}

void registerNodeType(MFnPlugin& plugin, const NodeTypeRegistration& row, const NodeClassifications& classes) {
  const MString classification = classes.of(row);
  MARLOX_CHECK_MSTATUS(plugin.registerNode(row.typeName, MTypeId(row.typeId), row.creator, row.initialize, row.kind,
                                           classification.length() > 0 ? &classification : nullptr),
                       kSource);
  const DrawClassification* draw = drawClassificationOf(row.typeName);
  if (!draw) return;
  using MHWRender::MDrawRegistry;
  if (row.geometryOverride)
    MARLOX_CHECK_MSTATUS(
        MDrawRegistry::registerGeometryOverrideCreator(draw->classification, draw->registrantId, row.geometryOverride),
        kSource);
  if (row.surfaceShadingOverride)
    MARLOX_CHECK_MSTATUS(MDrawRegistry::registerSurfaceShadingNodeOverrideCreator(
                             draw->classification, draw->registrantId, row.surfaceShadingOverride),
                         kSource);
  if (row.shadingOverride)
    MARLOX_CHECK_MSTATUS(MDrawRegistry::registerShadingNodeOverrideCreator(draw->classification, draw->registrantId,
                                                                           row.shadingOverride),
                         kSource);
}

void registerNodeTypes(MFnPlugin& plugin, RegistrationPhase phase, const NodeClassifications& classes) {
  for (const auto& row : nodeTypeRegistrations())
    if (row.phase == phase) registerNodeType(plugin, row, classes);
}

void registerCommands(MFnPlugin& plugin) {
  conditionalCommands.clear();
  for (const auto& row : commandRegistrations()) {
    if (row.condition && !row.condition()) continue;
    MARLOX_CHECK_MSTATUS(plugin.registerCommand(row.name, row.creator, row.syntax), kSource);
    if (row.condition) conditionalCommands.push_back(row.name);
  }
}

void deregisterCommands(MFnPlugin& plugin, const std::vector<const char*>& order) {
  for (const char* name : order) {
    const CommandRegistration* row = findCommandRegistration(name);
    if (!row) continue;
    if (row->condition) {
      bool registered = false;
      for (const char* c : conditionalCommands) registered = registered || c == row->name;
      if (!registered) continue;
    }
    MARLOX_CHECK_MSTATUS(plugin.deregisterCommand(row->name), kSource);
  }
}

void deregisterDrawOverrides() {
  using MHWRender::MDrawRegistry;
  const auto& rows = nodeTypeRegistrations();
  // The geometry overrides first, then the shading overrides.
  for (const auto& row : rows) {
    const DrawClassification* draw = drawClassificationOf(row.typeName);
    if (draw && row.geometryOverride)
      MARLOX_CHECK_MSTATUS(MDrawRegistry::deregisterGeometryOverrideCreator(draw->classification, draw->registrantId),
                           kSource);
  }
  for (const auto& row : rows) {
    const DrawClassification* draw = drawClassificationOf(row.typeName);
    if (!draw) continue;
    if (row.surfaceShadingOverride)
      MARLOX_CHECK_MSTATUS(
          MDrawRegistry::deregisterSurfaceShadingNodeOverrideCreator(draw->classification, draw->registrantId),
          kSource);
    if (row.shadingOverride)
      MARLOX_CHECK_MSTATUS(MDrawRegistry::deregisterShadingNodeOverrideCreator(draw->classification, draw->registrantId),
                           kSource);
  }
}

}  // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
  // The start-up services.
  pinOpenMpRuntime();
  installCrashHandler();
  checkForUpdates();
  addLogSink(logToDisplayInfo, kLogLevelInfo);
  Galvor::MarloxThread::setMainThread();
  Galvor::MarloxThread::setUseThread(true);
  if (!loadRendererLibrary()) {
    // The error naming the library has been shown: the plug-in cannot work.
    abandonLoad();
    return MStatus::kFailure;
  }
  addLogSink(logToDebugOutput, kLogLevelDebug);
  setupRendererTracing();
  addLogSink(logToDisplayInfo, kLogLevelInfo);
  logPrint(kLogLevelInfo, "Initing plugin");

  if (!isOpenClRuntimeAvailable()) {
    MGlobal::displayError(MString(marlox::kProductName) + " plugin was unable to load " +
                          MString(openClLibraryName()) + ". You may need to update your graphics drivers.");
    abandonLoad();
    return MStatus::kFailure;
  }

  MFnPlugin plugin(obj, marlox::kPluginVendor, marlox::kPluginVersion, marlox::kRequiredApiVersion);
  NodeClassifications classes;
  // The legacy viewport's shader entry points; without a context (batch)
  // they are looked up again at the first legacy draw.
  glewInit();

  registerNodeTypes(plugin, RegistrationPhase::Settings, classes);

  MGlobal::executePythonCommand(MString("import marlox.marloxUtils as mxu\nmxu.setShaderCachePathEnvironment(\"") +
                                    marlox::kPluginVersion + "\")",
                                false, false);

  if (!isBatch()) {
    for (const auto& row : swatchRendererRegistrations())
      MARLOX_CHECK_MSTATUS(MSwatchRenderRegister::registerSwatchRender(row.name, row.creator), kSource);
    classes.appendSwatchSuffix();
    for (const auto& row : materialViewerRegistrations())
      MARLOX_CHECK_MSTATUS(plugin.registerRenderer(row.name, row.creator), kSource);
  }

  registerCommands(plugin);
  registerNodeTypes(plugin, RegistrationPhase::SceneNodes, classes);

  MGlobal::executeCommand(MarloxGlobals::kCreateNodeCommand, false, false);

  // The returned status is that of the last of these registrations.
  MStatus status;
  sceneCallbacks[0] = MSceneMessage::addCallback(MSceneMessage::kBeforeNew, resetViewRenderOverrides, nullptr, &status);
  MARLOX_CHECK_MSTATUS(status, kSource);
  sceneCallbacks[1] = MSceneMessage::addCallback(MSceneMessage::kBeforeOpen, resetViewRenderOverrides, nullptr, &status);
  MARLOX_CHECK_MSTATUS(status, kSource);
  sceneCallbacks[2] = MSceneMessage::addCallback(MSceneMessage::kMayaExiting, onMayaExiting, nullptr, &status);
  MARLOX_CHECK_MSTATUS(status, kSource);
  sceneCallbacks[3] = MSceneMessage::addCallback(MSceneMessage::kAfterNew, createGlobalsNode, nullptr, &status);
  MARLOX_CHECK_MSTATUS(status, kSource);
  sceneCallbacks[4] = MSceneMessage::addCallback(MSceneMessage::kAfterOpen, createGlobalsNode, nullptr, &status);
  MARLOX_CHECK_MSTATUS(status, kSource);

  MGlobal::executeCommand("registerMarlox()", false, false);
  MGlobal::executeCommand("setupMarloxNodeClassification()", false, false);

  registerNodeTypes(plugin, RegistrationPhase::ShadingNodes, classes);

  registerRenderOverride(getRenderOverride());

  if (!isBatch())
    MGlobal::executePythonCommand("import marlox.marloxMenu\nmarlox.marloxMenu.createMarloxMenu()", false, false);

  return status;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Unknown", "Unknown", "Any");

  // The render loops end before the render thread does, so that none of
  // them is left waiting on the main-thread queue during the join.
  MarloxViewportManager::instance().clear();
  destroyRenderSessions();
  Galvor::MarloxThread::setUseThread(false);
  std::this_thread::yield();
  // The swatch scene's renderer objects go while the renderer library is
  // still loaded; a later load builds it afresh.
  resetSwatchRenderContext();

  deregisterCommands(plugin, commandDeregistrationOrder());
  for (const char* name : nodeTypeDeregistrationOrder())
    if (const NodeTypeRegistration* row = findNodeTypeRegistration(name))
      MARLOX_CHECK_MSTATUS(plugin.deregisterNode(MTypeId(row->typeId)), kSource);
  deregisterDrawOverrides();
  deregisterCommands(plugin, lateCommandDeregistrationOrder());
  conditionalCommands.clear();

  if (!isBatch()) {
    for (const auto& row : swatchRendererRegistrations())
      MARLOX_CHECK_MSTATUS(MSwatchRenderRegister::unregisterSwatchRender(row.name), kSource);
    for (const auto& row : materialViewerRegistrations())
      MARLOX_CHECK_MSTATUS(plugin.deregisterRenderer(row.name), kSource);
  }

  for (MCallbackId& id : sceneCallbacks) {
    if (id != 0) MARLOX_CHECK_MSTATUS(MMessage::removeCallback(id), kSource);
    id = 0;
  }

  deleteRenderOverride();

  if (!isBatch())
    MGlobal::executePythonCommand("import marlox.marloxMenu\nmarlox.marloxMenu.removeMarloxMenu()", false, false);

  unloadRendererLibrary();
  uninstallCrashHandler();
  return MStatus::kSuccess;
}

// --- scene callbacks --------------------------------------------------------

void resetViewRenderOverrides(void*) {
  const unsigned int views = M3dView::numberOf3dViews();
  for (unsigned int i = 0; i < views; ++i) {
    M3dView view;
    if (!M3dView::get3dView(i, view)) continue;
    if (view.renderOverrideName() == kRenderOverrideName) view.setRenderOverrideName("");
  }
}

void createGlobalsNode(void*) { MGlobal::executeCommand(MarloxGlobals::kCreateNodeCommand, false, false); }

void onMayaExiting(void*) {
  mayaExiting.store(true);
  // The viewport renderers and their panel callbacks go while the host is
  // still whole (their textures are left to the host's teardown).
  MarloxViewportManager::instance().clear();
  // A swatch scene that was never built is not built to be cleaned.
  if (!swatchSceneCleanedAtExit()) {
    cleanSwatchScene();
    setSwatchSceneCleanedAtExit();
  }
  destroyRenderSessions();
  Galvor::MarloxThread::setUseThread(false);
  std::this_thread::yield();
}
