// The render globals as renderers read them: the shared settings
// (MRenderUtil::getCommonRenderSettings) from "defaultRenderGlobals" and
// "defaultResolution", the image file names they give
// (MCommonRenderSettingsData::getImageName and the renderSettings command),
// and the current render layer (MFnRenderLayer, editRenderLayerGlobals).
//
// Image files go into the workspace's "images" folder (its file rule),
// files of renders that are only looked at into its "tmp" folder. A name is
// the prefix, or the scene's name when there is no prefix, with its tokens
// expanded: <Scene> the scene file's name without extension ("untitled"),
// <Camera> the camera (path separators and namespaces as '_'),
// <RenderLayer> the layer ("masterLayer" for the default one), <Version>
// nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <maya/MCommonRenderSettingsData.h>
#include <maya/MCommonSystemUtils.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnRenderLayer.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MPlug.h>
#include <maya/MRenderUtil.h>
#include <maya/MSelectionList.h>

#include "internal/Builtins.h"
#include "internal/Host.h"

namespace fs = std::filesystem;

using mayahost::detail::host;

namespace {

// Gives the first node the name finds, or a null MObject when it finds none. A missing node is not
// reported here: callers test isNull or hand the result to plugOf, which accepts a null node.
MObject nodeNamed(const char* name) {
  MSelectionList list;
  MObject node;
  if (list.add(name) && list.length() > 0) list.getDependNode(0, node);
  return node;
}

// The plug of a node by attribute name; a null plug when either is missing.
MPlug plugOf(const MObject& node, const char* attribute) {
  // Stopping at a null node lets callers pass the result of nodeNamed straight in and make one
  // isNull test on the plug for both failures.
  if (node.isNull()) return MPlug();
  MFnDependencyNode fn(node);
  MStatus status;
  MPlug plug = fn.findPlug(attribute, true, &status);
  return status ? plug : MPlug();
}

// The extension the host gives an image format code; custom formats (51)
// take the plug-in key or the custom extension.
std::string formatExtension(unsigned int code, const MString& pluginKey, const MString& customExt) {
  // Code 7, which getCommonRenderSettings falls back to when the attribute is missing, has no case
  // here and so ends as "iff", like any other code not listed.
  switch (code) {
    case 0: return "gif";
    case 1: return "si";
    case 2: return "rla";
    case 3: case 4: return "tif";
    case 5: case 13: return "sgi";
    case 6: return "als";
    case 8: return "jpg";
    case 9: return "eps";
    case 11: return "cin";
    case 12: return "yuv";
    case 19: return "tga";
    case 20: return "bmp";
    case 23: return "avi";
    case 31: case 36: return "psd";
    case 32: return "png";
    case 35: return "dds";
    case 40: return "exr";
    case 51:
      // The plug-in key wins over the custom extension when both are set; with neither, a custom
      // format ends as "iff".
      if (pluginKey.length() > 0) return pluginKey.str();
      if (customExt.length() > 0) return customExt.str();
      return "iff";
    case 60: return "swf";
    case 61: return "ai";
    case 62: return "svg";
    default: return "iff";
  }
}

// Replaces each occurrence of the token. The token must not be empty, since find would then match
// at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string& token, const std::string& value) {
  // The search goes on behind the inserted value, so a value that contains its own token is not
  // expanded again. With an empty value, "a<Version>b" becomes "ab" and the search resumes at
  // index 1.
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}

std::string sceneBaseName() {
  const std::string scene = host().sceneName;
  // The stem drops the folder and the last extension only: "shots/a.v2.ma" gives "a.v2".
  return scene.empty() ? std::string("untitled") : fs::path(scene).stem().string();
}

std::string layerName(const MObject& layer) {
  // A null layer counts as the default layer, so a layer name that finds no node still yields a
  // usable file name.
  if (layer.isNull()) return "masterLayer";
  const std::string name = MFnDependencyNode(layer).name().str();
  return name == "defaultRenderLayer" ? std::string("masterLayer") : name;
}

// The workspace's images folder, with the "tmp" folder inside it for
// temporary files; "" for relative names.
std::string imageFolder(MCommonRenderSettingsData::MpathType pathType) {
  // Relative names need neither the file rule nor the workspace, and the empty string lets
  // renderImageName put the result in front of the file name without a test.
  if (pathType == MCommonRenderSettingsData::kRelativePath) return std::string();
  auto& h = host();
  std::string rule = "images";
  auto it = h.fileRules.find("images");
  if (it != h.fileRules.end()) rule = it->second;
  std::error_code ec;
  // Without a workspace the current directory is the root. The overload with an error code is used
  // so that a failed lookup leaves an empty path instead of throwing.
  fs::path root = h.workspaceRoot.empty() ? fs::current_path(ec) : fs::path(h.workspaceRoot);
  // An absolute rule replaces the workspace root, a relative one goes below it. With root "/proj"
  // and rule "images", kFullPathTmp gives "/proj/images/tmp/".
  fs::path folder = fs::path(rule).is_absolute() ? fs::path(rule) : root / rule;
  if (pathType == MCommonRenderSettingsData::kFullPathTmp) folder /= "tmp";
  // The path is normalized as text only, so the folder need not exist yet. The slash at the end is
  // needed because the file name is appended directly.
  return folder.lexically_normal().string() + "/";
}

// The frame as a file name shows it: a whole number padded with zeros.
std::string frameText(const MTime& frame, unsigned int padding) {
  // Rounds to the nearest whole frame, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  const long value = std::lround(frame.as(MTime::uiUnit()));
  std::string digits = std::to_string(std::labs(value));
  // The sign is left out while padding, so the zeros go between it and the digits: -7 with padding
  // 4 gives "-0007". A number longer than the padding is never cut: 12345 stays as it is.
  if (digits.size() < padding) digits.insert(0, padding - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

namespace mayahost {
namespace detail {

// The file name of a frame whose number reads `frame`, under the settings'
// naming scheme and folder; shared by getImageName and renderSettings.
std::string renderImageName(const MCommonRenderSettingsData& data, MCommonRenderSettingsData::MpathType pathType,
                            const std::string& frame, const std::string& sceneName, const std::string& camera,
                            const std::string& fileFormat, const MObject& layer) {
  // The prefix from the settings comes first, then the scene name passed in, then the name of the
  // open scene. The last step keeps the base from being empty before the tokens are expanded.
  std::string base = data.name.length() > 0 ? data.name.str() : sceneName;
  if (base.empty()) base = sceneBaseName();
  // A format passed by the caller is used as the extension unchanged; the image format code counts
  // only when that is empty.
  const std::string ext =
      fileFormat.empty() ? formatExtension(data.imageFormat, data.imfPluginKey, data.customExt) : fileFormat;
  std::string cameraToken = camera;
  for (char& c : cameraToken)
    if (c == '|' || c == ':') c = '_';
  // A full path begins with a separator, which has just become '_'. Dropping it turns "|group|cam"
  // into "group_cam" instead of "_group_cam".
  if (!cameraToken.empty() && cameraToken[0] == '_') cameraToken.erase(0, 1);
  // The replacements run one after another on the same text, so their order matters: a value
  // inserted here is also searched for the tokens that follow.
  base = replaceAll(base, "<Scene>", sceneBaseName());
  base = replaceAll(base, "<Camera>", cameraToken);
  base = replaceAll(base, "<RenderLayer>", layerName(layer));
  base = replaceAll(base, "<Layer>", layerName(layer));
  base = replaceAll(base, "<Version>", "");
  base = replaceAll(base, "<Extension>", ext);
  std::string file;
  // With base "shot", frame "0007" and extension "exr", kNameFrameExt gives "shot.0007.exr",
  // kNameExtFrame "shot.exr.0007", kNameFrameNoDotExt "shot0007.exr" and kNameUnderFrameExt
  // "shot_0007.exr". kName and kNameExt leave the frame out, so every frame gets the same name.
  switch (data.namingScheme) {
    case MCommonRenderSettingsData::kName: file = base; break;
    case MCommonRenderSettingsData::kNameExt: file = base + "." + ext; break;
    case MCommonRenderSettingsData::kNameFrameExt: file = base + "." + frame + "." + ext; break;
    case MCommonRenderSettingsData::kNameExtFrame: file = base + "." + ext + "." + frame; break;
    case MCommonRenderSettingsData::kNameFrame: file = base + "." + frame; break;
    case MCommonRenderSettingsData::kNameFrameNoDotExt: file = base + frame + "." + ext; break;
    case MCommonRenderSettingsData::kNameUnderFrameExt: file = base + "_" + frame + "." + ext; break;
  }
  return imageFolder(pathType) + file;
}

namespace {

mel::Value renderSettings(Args& a) {
  MCommonRenderSettingsData data;
  // The settings are read from the scene on each call, so an edit of the globals shows in the next
  // result.
  MRenderUtil::getCommonRenderSettings(data);
  MCommonRenderSettingsData::MpathType pathType = MCommonRenderSettingsData::kRelativePath;
  if (a.has("fullPath")) pathType = MCommonRenderSettingsData::kFullPathImage;
  // Tested after fullPath, so the temporary folder wins when both flags are given. With neither,
  // the name stays relative.
  if (a.has("fullPathTemp")) pathType = MCommonRenderSettingsData::kFullPathTmp;
  std::string frame;
  if (a.has("genericFrameImageName")) {
    // This text replaces the frame number as given, without padding: "####" can give
    // "shot.####.exr".
    frame = a.str("genericFrameImageName");
  } else {
    // The start frame is used unless lastImageName is given, so a call without a frame flag names
    // the first image.
    frame = frameText(a.has("lastImageName") ? data.frameEnd : data.frameStart, data.framePadding);
  }
  MObject layer = MFnRenderLayer::currentLayer();
  // An unknown layer name raises no error here: it gives a null object, which layerName turns into
  // "masterLayer".
  if (a.has("layer")) layer = nodeNamed(a.str("layer").c_str());
  // The empty scene name and file format make renderImageName fall back to the open scene and to
  // the image format of the settings.
  return strings({renderImageName(data, pathType, frame, std::string(), a.str("camera"), std::string(), layer)});
}

mel::Value editRenderLayerGlobals(Args& a) {
  // Query is handled first and returns, so a call with that flag never changes the current layer.
  // The checks rely on fail not returning.
  if (a.has("query")) {
    if (!a.has("currentRenderLayer")) fail("editRenderLayerGlobals: Nothing to query.");
    return mel::Value::fromString(MFnDependencyNode(MFnRenderLayer::currentLayer()).name().str());
  }
  if (!a.has("currentRenderLayer")) fail("editRenderLayerGlobals: Nothing to do.");
  const std::string name = a.str("currentRenderLayer");
  MObject layer = nodeNamed(name.c_str());
  // The name is checked before anything is written, so a wrong name or a node of another type
  // leaves the current layer as it was.
  if (layer.isNull() || !layer.hasFn(MFn::kRenderLayer)) fail("editRenderLayerGlobals: '" + name + "' is no render layer.");
  MPlug id = plugOf(layer, "identification");
  // The manager stores the current layer as a number, not as a connection or a name. The number
  // copied here is the layer's "identification", which MFnRenderLayer::currentLayer later searches
  // for.
  MPlug current = plugOf(nodeNamed("renderLayerManager"), "currentRenderLayer");
  if (id.isNull() || current.isNull()) fail("editRenderLayerGlobals: The scene has no render layer manager.");
  current.setShort(id.asShort());
  return mel::Value();
}

}  // namespace

void registerRenderGlobalsCommands(Host& h) {
  // Each flag has its short name, its long name and a number; the flags with 1 carry a value that
  // the handler reads with a.str. The handlers ask by long name, so a renamed flag must change
  // there too.
  addBuiltin(h, "renderSettings",
             {{"fp", "fullPath", 0}, {"fpt", "fullPathTemp", 0}, {"gin", "genericFrameImageName", 1},
              {"cam", "camera", 1}, {"fin", "firstImageName", 0}, {"lin", "lastImageName", 0},
              {"lyr", "layer", 1}},
             [](Args& a) { return renderSettings(a); });
  addBuiltin(h, "editRenderLayerGlobals", {{"crl", "currentRenderLayer", 1}, {"q", "query", 0}},
             [](Args& a) { return editRenderLayerGlobals(a); });
}

}  // namespace detail
}  // namespace mayahost

void MRenderUtil::getCommonRenderSettings(MCommonRenderSettingsData& data) {
  // Starting from a fresh object keeps values of an earlier use out of the result.
  data = MCommonRenderSettingsData();
  const MObject globals = nodeNamed("defaultRenderGlobals");
  const MObject resolution = nodeNamed("defaultResolution");
  // These helpers read one attribute each. The fallback applies only when the node or attribute is
  // missing; a stored 0 is returned as 0.
  auto integer = [](const MObject& node, const char* attribute, int fallback) {
    MPlug p = plugOf(node, attribute);
    return p.isNull() ? fallback : p.asInt();
  };
  auto number = [](const MObject& node, const char* attribute, double fallback) {
    MPlug p = plugOf(node, attribute);
    return p.isNull() ? fallback : p.asDouble();
  };
  auto text = [](const MObject& node, const char* attribute) {
    MPlug p = plugOf(node, attribute);
    return p.isNull() ? MString() : p.asString();
  };
  // Sizes below one pixel are what a broken scene file holds: kept as they
  // are, for the renderer to refuse.
  data.width = static_cast<unsigned int>(std::max(0, integer(resolution, "width", 640)));
  // Negative values are raised to 0 before the cast, because -1 would otherwise turn into a huge
  // unsigned size.
  data.height = static_cast<unsigned int>(std::max(0, integer(resolution, "height", 480)));
  data.deviceAspectRatio = static_cast<float>(number(resolution, "deviceAspectRatio", 1.333));
  data.pixelAspectRatio = static_cast<float>(number(resolution, "pixelAspect", 1.0));
  // The attribute is a plain number, taken in the current UI time unit. frameText reads the time
  // back in that unit, so frame 12 is written as 12 while the unit stays the same.
  data.frameStart = MTime(number(globals, "startFrame", 1.0), MTime::uiUnit());
  data.frameEnd = MTime(number(globals, "endFrame", 10.0), MTime::uiUnit());
  data.frameBy = MTime(number(globals, "byFrameStep", 1.0), MTime::uiUnit());
  data.enableDefaultLight = integer(globals, "enableDefaultLight", 1) != 0;
  data.name = text(globals, "imageFilePrefix");
  data.preMel = text(globals, "preMel");
  data.postMel = text(globals, "postMel");
  data.preRenderLayerMel = text(globals, "preRenderLayerMel");
  data.postRenderLayerMel = text(globals, "postRenderLayerMel");
  data.preRenderMel = text(globals, "preRenderMel");
  data.postRenderMel = text(globals, "postRenderMel");
  data.imageFormat = static_cast<unsigned int>(std::max(0, integer(globals, "imageFormat", 7)));
  data.imfPluginKey = text(globals, "imfPluginKey");
  data.customExt = text(globals, "outFormatExt");
  // At least one digit, so a stored 0 or a negative padding counts as 1.
  data.framePadding = static_cast<unsigned int>(std::max(1, integer(globals, "extensionPadding", 1)));
  data.skipExistingFrames = integer(globals, "skipExistingFrames", 0) != 0;
  data.renderAll = integer(globals, "renderAll", 1) != 0;
  const bool animation = integer(globals, "animation", 0) != 0;
  const int control = integer(globals, "outFormatControl", 0);  // 1: no extension
  const int period = integer(globals, "periodInExt", 1);        // 0 none, 1 '.', 2 '_'
  const bool frameFirst = integer(globals, "putFrameBeforeExt", 1) != 0;
  // The order of these tests decides which setting wins. Without animation only the extension
  // control counts, and the period and frame position are ignored.
  if (!animation) {
    data.namingScheme = control == 1 ? MCommonRenderSettingsData::kName : MCommonRenderSettingsData::kNameExt;
  } else if (period == 2) {
    // The underscore is tested before the extension control, so with period 2 the name keeps its
    // extension even when control is 1, as in "shot_0007.exr".
    data.namingScheme = MCommonRenderSettingsData::kNameUnderFrameExt;
  } else if (control == 1) {
    data.namingScheme = MCommonRenderSettingsData::kNameFrame;
  } else if (!frameFirst) {
    data.namingScheme = MCommonRenderSettingsData::kNameExtFrame;
  } else if (period == 0) {
    data.namingScheme = MCommonRenderSettingsData::kNameFrameNoDotExt;
  } else {
    data.namingScheme = MCommonRenderSettingsData::kNameFrameExt;
  }
}

// The same range, 1 to 10 by 1, that getCommonRenderSettings falls back to. The unit is the UI
// unit at the moment of construction.
MCommonRenderSettingsData::MCommonRenderSettingsData()
    : frameStart(1.0, MTime::uiUnit()), frameEnd(10.0, MTime::uiUnit()), frameBy(1.0, MTime::uiUnit()) {}

MCommonRenderSettingsData::~MCommonRenderSettingsData() = default;

// Depends on the order of the enum: kName and kNameExt must stay before kNameFrameExt, and the
// schemes that hold a frame from there on.
bool MCommonRenderSettingsData::isAnimated() const { return namingScheme >= kNameFrameExt; }

MString MCommonRenderSettingsData::getImageName(MpathType pathType, const MTime& frame, const MString& sceneName,
                                                const MString& cameraName, const MString& fileFormat,
                                                const MObject& layer, bool createDirectory, MStatus* status) const {
  const std::string path = mayahost::detail::renderImageName(*this, pathType, frameText(frame, framePadding),
                                                             sceneName.str(), cameraName.str(), fileFormat.str(), layer);
  MStatus result = MS::kSuccess;
  // The name is returned even when the folder cannot be made; only the status tells of the
  // failure, so callers that ask for the folder should pass one.
  if (createDirectory) {
    const std::string folder = fs::path(path).parent_path().string();
    // A bare relative name such as "shot.exr" has no parent folder and creates nothing.
    if (!folder.empty()) result = MCommonSystemUtils::makeDirectory(folder.c_str());
  }
  if (status) *status = result;
  return path.c_str();
}

MObject MFnRenderLayer::defaultRenderLayer(MStatus* status) {
  MObject layer = nodeNamed("defaultRenderLayer");
  if (status) *status = layer.isNull() ? MS::kFailure : MS::kSuccess;
  return layer;
}

// Looks up the layer whose "identification" equals the manager's number, the reverse of what
// editRenderLayerGlobals writes. It scans the render layers and takes the first match.
MObject MFnRenderLayer::currentLayer(MStatus* status) {
  MPlug current = plugOf(nodeNamed("renderLayerManager"), "currentRenderLayer");
  if (!current.isNull()) {
    const short id = current.asShort();
    for (MItDependencyNodes it(MFn::kRenderLayer); !it.isDone(); it.next()) {
      MObject layer = it.thisNode();
      MPlug identification = plugOf(layer, "identification");
      if (!identification.isNull() && identification.asShort() == id) {
        if (status) *status = MS::kSuccess;
        return layer;
      }
    }
  }
  // Reached when there is no manager or no layer has its number. The status then tells only
  // whether the default layer exists, not that the lookup fell back.
  return defaultRenderLayer(status);
}

// Old contents of the array are dropped first. A scene without render layers gives an empty array
// and still success.
MStatus MFnRenderLayer::listAllRenderLayers(MObjectArray& layers) {
  layers.clear();
  for (MItDependencyNodes it(MFn::kRenderLayer); !it.isDone(); it.next()) layers.append(it.thisNode());
  return MS::kSuccess;
}
