/*
 * Reads the flags of the marlox command and hands the call to one branch: tracing, the glTF
 * translator, a folder, the interactive preview, the batch render or a production render. A
 * production checks size, camera and region before it touches the scene, then switches the render
 * layer, replaces the previous production and starts. Its completion callback saves the images,
 * ends the Render View render, restores the layer and clears the flag that holds off further
 * productions. That flag and the armed wait outlive a single call, so each path that ends a
 * started production has to reset what it set.
 */
#include "render/MarloxCmd.h"

#include <memory>
#include <regex>
#include <string>

#include <maya/MAnimControl.h>
#include <maya/MCommonSystemUtils.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnRenderLayer.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MRenderView.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include <TolvanePelorin/qel.h>

#include "render/BatchRender.h"
#include "render/IprCommand.h"
#include "render/MarloxProduction.h"
#include "render/RenderSessions.h"
#include "shell/MayaStatus.h"
#include "shell/MayaUtils.h"
#include "shell/PluginFolders.h"
#include "shell/Registrations.h"
#include "shell/StringUtils.h"

namespace {

constexpr const char* kSource = "MarloxCmd";

// Process-wide state of the command, main thread only.
bool productionActive = false;  // from a production's start to its completion callback
bool waitArmed = false;         // -waitForItTwo: the next production waits

}  // namespace

MarloxCmd::~MarloxCmd() = default;

// Maya calls this for a run of the command and takes ownership of the object.
void* MarloxCmd::creator() { return new MarloxCmd(); }

MSyntax MarloxCmd::newSyntax() {
  MSyntax syntax;
  struct Flag {
    const char* shortName;
    const char* longName;
    MSyntax::MArgType type;
  };
  const Flag flags[] = {
      {"-cam", "-camera", MSyntax::kString},         {"-l", "-layer", MSyntax::kString},
      {"-w", "-width", MSyntax::kLong},              {"-h", "-height", MSyntax::kLong},
      {"-ipr", "-iprRender", MSyntax::kNoArg},       {"-p", "-pause", MSyntax::kBoolean},
      {"-s", "-start", MSyntax::kNoArg},             {"-st", "-stop", MSyntax::kNoArg},
      {"-re", "-region", MSyntax::kNoArg},           {"-ir", "-isRunning", MSyntax::kNoArg},
      {"-b", "-batch", MSyntax::kNoArg},             {"-f", "-filename", MSyntax::kString},
      {"-d", "-debug", MSyntax::kBoolean},           {"-u", "-updateRenderView", MSyntax::kNoArg},
      {"-of", "-openFolder", MSyntax::kString},      {"-wfi", "-waitForIt", MSyntax::kNoArg},
      {"-wft", "-waitForItTwo", MSyntax::kNoArg},    {"-eg", "-exportsGLTF", MSyntax::kBoolean},
  };
  // Flags without an argument are added without a type. One that cannot be added is reported and
  // the rest are still tried, so the command stays usable without it.
  for (const Flag& flag : flags) {
    const MStatus status = flag.type == MSyntax::kNoArg ? syntax.addFlag(flag.shortName, flag.longName)
                                                        : syntax.addFlag(flag.shortName, flag.longName, flag.type);
    MARLOX_CHECK_MSTATUS(status, kSource);
  }
  return syntax;
}

MStatus MarloxCmd::doIt(const MArgList& args) {
  // The parse status is not asked for: flags that do not parse are absent.
  MArgDatabase db(newSyntax(), args);
  if (db.isFlagSet("-d")) return setTracing(db);
  if (db.isFlagSet("-eg")) {
    bool enable = false;
    MStatus status = db.getFlagArgument("-eg", 0, enable);
    // The translator changes only when the boolean could be read; otherwise it stays as it was and
    // the failing status is returned.
    if (status) registerGltfTranslator(enable);
    return status;
  }
  if (db.isFlagSet("-of")) return openFolder(db);
  if (db.isFlagSet("-ipr")) return marloxIprCommand(db);
  if (db.isFlagSet("-b")) return marloxBatchRender(db);
  return marloxProductionRender(db);
}

// A missing flag leaves the caller's value alone, so the zeros set by the caller are what turn a
// missing -w or -h into an error. Both limits are inclusive: 16384 x 4096 is exactly 8192 x 8192
// pixels and passes, 16384 x 4097 is refused although each side is allowed.
MStatus MarloxCmd::getResolution(const MArgDatabase& args, std::uint32_t& width, std::uint32_t& height) {
  if (args.isFlagSet("-w")) args.getFlagArgument("-w", 0, width);
  if (args.isFlagSet("-h")) args.getFlagArgument("-h", 0, height);
  if (width == 0 || height == 0) {
    MGlobal::displayError("Invalid dimensions");
    return MS::kFailure;
  }
  // A negative size arrives as a huge one: both are refused.
  if (width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<std::uint64_t>(width) * height > kMaxImagePixels) {
    const std::string message = "Invalid dimensions: " + std::to_string(width) + " x " + std::to_string(height) +
                                " (an image is at most " + std::to_string(kMaxImageSide) + " pixels wide or high and " +
                                std::to_string(kMaxImagePixels) + " pixels in all)";
    MGlobal::displayError(message.c_str());
    return MS::kFailure;
  }
  return MS::kSuccess;
}

MStatus MarloxCmd::getCamera(const MArgDatabase& args, MDagPath& camera) {
  MString name;
  if (args.isFlagSet("-cam")) args.getFlagArgument("-cam", 0, name);
  MSelectionList list;
  MDagPath path;
  // The tests run left to right and stop at the first failure: no name, nothing in the scene by
  // that name, or a node that has no DAG path. If the name matches several nodes, the first one is
  // taken.
  if (name.length() == 0 || !list.add(name) || list.length() == 0 || !list.getDagPath(0, path)) {
    MGlobal::displayError("Invalid camera");
    return MS::kFailure;
  }
  // Lets -cam name either the transform or the shape. A transform that cannot be extended to a
  // single shape stays a transform and fails the type test below.
  path.extendToShape();
  if (path.apiType() != MFn::kCamera) {
    MGlobal::displayError("Invalid camera");
    return MS::kFailure;
  }
  // Written only on success, so a refused name leaves the caller's path as it was.
  camera = path;
  return MS::kSuccess;
}

// Works on a copy, so the caller's path is not extended. For the shape perspShape under the
// transform persp the result is persp.
MString MarloxCmd::getCameraName(const MDagPath& camera) {
  MDagPath path(camera);
  path.extendToShape();
  MFnDependencyNode transform(path.transform());
  return transform.name();
}

MStatus MarloxCmd::getRenderRegion(RenderRegion& region) {
  MPlug use;
  const MObject globals = getNodeByName("defaultRenderGlobals");
  if (!globals.isNull()) {
    MStatus status;
    use = MFnDependencyNode(globals).findPlug("useRenderRegion", true, &status);
    // A plug that was not found becomes a null plug, so the one test below covers missing globals,
    // a missing attribute and an option that is off. These all succeed with the region untouched,
    // which is why the caller fills it in first.
    if (!status) use = MPlug();
  }
  if (use.isNull() || !use.asBool()) return MS::kSuccess;
  unsigned int left = 0, right = 0, bottom = 0, top = 0;
  // The bounds are stored before the status is returned, so on failure the caller must not use the
  // region.
  MStatus status = MRenderView::getRenderRegion(left, right, bottom, top);
  region.left = left;
  region.right = right;
  region.bottom = bottom;
  region.top = top;
  return status;
}

MStatus MarloxCmd::switchRenderLayer(const MArgDatabase& args, MString& previous, MString& target) {
  // Both names start as the current layer, so without a readable -l they stay equal and neither
  // this method nor restoreRenderLayer() runs any MEL.
  previous = target = MFnDependencyNode(MFnRenderLayer::currentLayer()).name();
  if (args.isFlagSet("-l")) args.getFlagArgument("-l", 0, target);
  if (previous == target) return MS::kSuccess;
  // The name goes in as a MEL literal, so quotes in it cannot end the string early. The two flags
  // turn off echoing and keep the switch undoable.
  return MGlobal::executeCommand("editRenderLayerGlobals -currentRenderLayer " + melStringLiteral(target), false, true);
}

// Compares the two names filled in by switchRenderLayer(), not the layer that is current now; pass
// the same pair back unchanged.
MStatus MarloxCmd::restoreRenderLayer(const MString& previous, const MString& target) {
  if (previous == target) return MS::kSuccess;
  return MGlobal::executeCommand("editRenderLayerGlobals -currentRenderLayer " + melStringLiteral(previous), false,
                                 true);
}

// Tries the image prefix first, then the name the host gives for the scene, and asks MEL for a
// generic name when both are empty. The result depends on the current render layer, so call it
// while the rendered layer is still current.
MString MarloxCmd::getFrameImageName(const MCommonRenderSettingsData& settings, int frame, const MString& cameraName,
                                     bool temporary) {
  MString sceneName = settings.name;
  if (sceneName.length() == 0) {
    MStringArray names;
    if (MGlobal::executeCommand("file -q -ns", names) && names.length() > 0) sceneName = names[0];
  }
  if (sceneName.length() > 0) {
    const auto pathType = temporary ? MCommonRenderSettingsData::kFullPathTmp : MCommonRenderSettingsData::kFullPathImage;
    // The frame number is taken in the user's time unit, and the last argument has Maya create the
    // folder.
    return settings.getImageName(pathType, MTime(static_cast<double>(frame), MTime::uiUnit()), sceneName, cameraName,
                                 MString(), MFnRenderLayer::currentLayer(), true);
  }
  // An untitled scene: the host's generic name of the frame.
  std::string padded = std::to_string(frame < 0 ? -frame : frame);
  // The sign is left out while padding and put back afterwards, so the zeros follow it: with a
  // padding of 4, frame -7 gives -0007. A longer number such as 12345 is kept whole.
  if (padded.size() < settings.framePadding) padded.insert(0, settings.framePadding - padded.size(), '0');
  if (frame < 0) padded.insert(0, "-");
  const MString command = MString("renderSettings -") + (temporary ? "fullPathTemp" : "fullPath") +
                          " -genericFrameImageName " + melStringLiteral(MString(padded.c_str())) + " -camera " +
                          melStringLiteral(cameraName);
  MStringArray result;
  // An empty string tells the caller that there is no file name; saveProductionFrame() tests for
  // it.
  if (!MGlobal::executeCommand(command, result) || result.length() == 0) return MString();
  const std::string path = result[0].str();
  const std::size_t slash = path.rfind('/');
  // The MEL query only returns a path, so this branch makes the folder itself, as getImageName()
  // does in the other one.
  if (slash != std::string::npos) MCommonSystemUtils::makeDirectory(path.substr(0, slash + 1).c_str());
  return result[0];
}

// The port is written into the script text, so a change of port needs another call, which
// redefines the constants and the function together. SendCommand() opens and closes a connection
// for each message.
MStatus MarloxCmd::defineProgressSender(int port) {
  const MString script = MString(
                             "import socket\n"
                             "HOST = '127.0.0.1'\n"
                             "PORT = ") +
                         port +
                         "\n"
                         "ADDR = (HOST, PORT)\n"
                         "def SendCommand(message):\n"
                         "\tif PORT == 0:\n"
                         "\t\treturn\n"
                         "\tclient = socket.socket(socket.AF_INET, socket.SOCK_STREAM)\n"
                         "\tclient.connect(ADDR)\n"
                         "\tclient.send(message.encode())\n"
                         "\tclient.close()\n";
  return MGlobal::executePythonCommand(script);
}

MStatus MarloxCmd::setTracing(const MArgDatabase& args) {
  bool on = false;
  MStatus status = args.getFlagArgument("-d", 0, on);
  if (!status) return status;
  // The global settings are those of no context.
  qelContextSetParameter1u(nullptr, "tracing", 0);
  // Tracing has just been turned off whatever was asked, so the folder changes while nothing is
  // being traced. It goes on again only if the renderer accepts the folder; otherwise it stays
  // off.
  if (on) {
    const MString folder = getTracePath();
    if (qelContextSetParameterString(nullptr, "tracingfolder", folder.asUTF8()) == QEL_SUCCESS)
      qelContextSetParameter1u(nullptr, "tracing", 1);
  }
  return MS::kSuccess;
}

MStatus MarloxCmd::openFolder(const MArgDatabase& args) {
  MString folder;
  args.getFlagArgument("-of", 0, folder);
  // The argument is compared as plain text with this name, and a match stands for the trace
  // folder; no environment variable is read here.
  if (folder == "QEL_MAYA_TRACE_PATH") folder = getTracePath();
  // The pattern matches a single backslash, so C:\images becomes C:/images.
  const std::string forward = std::regex_replace(std::string(folder.str()), std::regex("\\\\"), "/");
  // The folder goes into the MEL as a string literal, whatever it holds.
  return MGlobal::executeCommand(MString("launch -dir ") + melStringLiteral(MString(forward.c_str())), false, false);
}

MStatus marloxProductionRender(const MArgDatabase& args) {
  // A request during a running production succeeds without doing anything. The test comes before
  // -wft, so the wait cannot be armed during one either.
  if (productionActive) return MS::kSuccess;
  if (args.isFlagSet("-wft")) {
    waitArmed = true;
    return MS::kSuccess;
  }
  std::uint32_t width = 0, height = 0;
  MStatus status = MarloxCmd::getResolution(args, width, height);
  if (!status) return status;
  MDagPath camera;
  status = MarloxCmd::getCamera(args, camera);
  if (!status) return status;
  // Starts as the whole image because getRenderRegion() leaves the region alone when the option is
  // off.
  RenderRegion region = RenderRegion::whole(width, height);
  status = MarloxCmd::getRenderRegion(region);
  if (!status) return status;
  // A marked region of no size renders the whole image; one that leaves the
  // image is refused.
  const bool sized = region.right - region.left + 1 != 0 && region.top - region.bottom + 1 != 0;
  // Only a right edge one below left, or a top one below bottom, counts as no size. Left 10 with
  // right 5 is sized and refused. The bounds are inclusive, so in a 640 x 480 image right may be
  // at most 639 and top at most 479.
  if (sized && (region.left > region.right || region.bottom > region.top || region.right >= width ||
                region.top >= height)) {
    const std::string message = "Invalid render region: left " + std::to_string(region.left) + ", right " +
                                std::to_string(region.right) + ", bottom " + std::to_string(region.bottom) + ", top " +
                                std::to_string(region.top) + " lies outside the " + std::to_string(width) + " x " +
                                std::to_string(height) + " image";
    MGlobal::displayError(message.c_str());
    return MS::kFailure;
  }
  MString previous, target;
  // Comes after the checks so that their early returns have no layer to restore. From here on, the
  // failure branch below or the completion callback must restore it.
  MarloxCmd::switchRenderLayer(args, previous, target);

  // The render before this one may still be ending (its files written, its
  // scene being cleaned): it ends before this one replaces it.
  std::shared_ptr<MarloxProduction>& global = globalProduction();
  if (global && global->isActive()) global->waitForCompletion();
  auto production = std::make_shared<MarloxProduction>();
  // The new production is in the global before this function lets go of the old one, so anything
  // that runs while the old one is destroyed already finds the new one there.
  global.swap(production);
  production.reset();

  MarloxProduction& render = *global;
  render.setCamera(camera);
  render.setResolution(width, height);
  render.setRegion(region);
  render.updateRegion();
  // The camera and layer names are captured by value because the callback can run after this
  // function has returned.
  render.setCompletionCallback(
      [camera, previous, target](MarloxAOVs& aovs, const MCommonRenderSettingsData& settings, bool rendered) {
        saveProductionFrame(aovs, settings, rendered, camera, previous, target);
      });
  // Set before the start: if the callback ran before start() returned, setting the flag afterwards
  // would leave it on and block later productions.
  productionActive = true;
  if (!render.start()) {
    // Nothing renders: the session ends here.
    MarloxCmd::restoreRenderLayer(previous, target);
    productionActive = false;
    waitArmed = false;
    return MS::kFailure;
  }
  if (waitArmed || args.isFlagSet("-wfi")) render.waitForCompletion();
  // The armed wait serves one production. A request refused earlier, for its size, camera or
  // region, does not use it up.
  waitArmed = false;
  return MS::kSuccess;
}

// With rendered false only the saving is skipped; the Render View, the layer and the flag are
// still put back.
void saveProductionFrame(MarloxAOVs& aovs, const MCommonRenderSettingsData& settings, bool rendered,
                         const MDagPath& camera, const MString& previousLayer, const MString& targetLayer) {
  if (rendered) {
    const MString cameraName = MarloxCmd::getCameraName(camera);
    // The fraction is cut off: a current time of 12.5 saves as frame 12.
    const int frame = static_cast<int>(MAnimControl::currentTime().value());
    // The name must be built before the layer is restored below, since getFrameImageName() uses
    // the current layer.
    const MString path = MarloxCmd::getFrameImageName(settings, frame, cameraName, true);
    if (path.length() > 0)
      aovs.writeImages(path, static_cast<int>(settings.imageFormat));
    else
      MGlobal::displayError("Unable to save the rendered images: the host gives no image file name.");
  }
  MRenderView::endRender();
  MarloxCmd::restoreRenderLayer(previousLayer, targetLayer);
  // Cleared last, so a production requested while the files are written or the layer is switched
  // back does nothing.
  productionActive = false;
}

bool productionRenderActive() { return productionActive; }

// Resets the two flags only; a production held by globalProduction() is neither stopped nor waited
// for.
void resetRenderCommandState() {
  productionActive = false;
  waitArmed = false;
}
