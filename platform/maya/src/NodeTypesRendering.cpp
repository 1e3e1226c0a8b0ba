// The built-in node types that renderers read: lights, NURBS and
// subdivision surfaces, display layers, render layers and the render
// globals; the values that display layers compute; and the rendering nodes
// that every scene starts with.
#include "internal/Graph.h"

namespace mayahost {
namespace detail {

namespace {

// Defines the types that renderers read, computes the outputs of display layers, and creates the
// layer managers, default layers and render settings of a new scene. One table, kLayerSettings,
// ties the display layer code together: registration walks it to build each setting and its copy
// under "drawInfo", and renderingCompute uses the same row number to get from a copy back to its
// setting. Nothing is copied at registration; a "drawInfo" child gets its value when it is read.
// The types have to be registered before createRenderingDefaultNodes runs, since it finds them by
// name.
AttrPtr boolAttr(const std::string& n, const std::string& s, bool def) {
  return makeNumeric(n, s, MFnNumericData::kBoolean, def ? 1 : 0);
}

// The value comes before the type, the reverse of makeNumeric, so that double attributes can leave
// the type out.
AttrPtr num(const std::string& n, const std::string& s, double def, int type = MFnNumericData::kDouble) {
  return makeNumeric(n, s, type, def);
}

// The default is set on each channel, since the number lives in the three float children and not
// in the compound.
AttrPtr color(const std::string& n, const std::string& s, float r, float g, float b) {
  static const char* const rgb[] = {"R", "G", "B"};
  AttrPtr a = makeNumericCompound(n, s, MFnNumericData::k3Float, rgb, MFnNumericData::kFloat);
  a->usedAsColor = true;
  a->children[0]->defaultNum = r;
  a->children[1]->defaultNum = g;
  a->children[2]->defaultNum = b;
  return a;
}

// Makes a computed result of the attribute: it cannot be set, and files do not store it. It
// changes the object it is given and returns it, so calls can be nested around a make function.
AttrPtr output(AttrPtr a) {
  a->writable = false;
  a->storable = false;
  return a;
}

// The render statistics of every renderable surface.
std::vector<AttrPtr> renderStats() {
  // Each call builds new attribute objects, so "nurbsSurface" and "subdiv" each own their set and
  // changing a default on one leaves the other alone.
  return {boolAttr("castsShadows", "csh", true), boolAttr("receiveShadows", "rcsh", true),
          boolAttr("primaryVisibility", "vis", true), boolAttr("motionBlur", "mb", true),
          boolAttr("visibleInReflections", "vir", true), boolAttr("visibleInRefractions", "vrf", true),
          boolAttr("doubleSided", "ds", true)};
}

// A display layer's settings, in the order its "drawInfo" output repeats
// them and its members' "drawOverride" takes them.
struct LayerSetting {
  // The setting's name on the layer itself; renderingCompute looks it up on the node with
  // findAttribute.
  const char* name;
  const char* shortName;
  // The name of the copy, a child of "drawInfo". It needs a name of its own because setting and
  // copy are both attributes of the same node type.
  const char* infoName;
  const char* infoShortName;
};
// Row order is a contract: layerSetting picks the attribute's kind by row number, and child i of
// "drawInfo" is row i. Moving or inserting a row means renumbering the cases in layerSetting as
// well.
const LayerSetting kLayerSettings[] = {
    {"displayType", "dt", "layerDisplayType", "ldt"},
    {"levelOfDetail", "lod", "layerLevelOfDetail", "llod"},
    {"shading", "s", "layerShading", "ls"},
    {"texturing", "t", "layerTexturing", "lt"},
    {"playback", "p", "layerPlayback", "lp"},
    {"enabled", "e", "layerEnabled", "le"},
    {"visibility", "v", "layerVisibility", "lv"},
    {"hideOnPlayback", "hop", "layerHideOnPlayback", "lhop"},
    {"overrideRGBColors", "rgbf", "layerOverrideRGBColors", "lrgbf"},
    {"color", "c", "layerColor", "lc"},
    {"overrideColorRGB", "rgb", "layerOverrideColorRGB", "lrgb"},
};

// One of the settings as an attribute under the given names.
AttrPtr layerSetting(size_t i, const std::string& name, const std::string& shortName) {
  // The cases are row numbers of kLayerSettings. Rows 2 to 6 (shading to visibility) are switches
  // that start on, 7 and 8 (hideOnPlayback, overrideRGBColors) start off, and 9 is the colour
  // index. Row 10, overrideColorRGB, takes the default case, so a row added at the end would also
  // become a colour unless it gets a case.
  switch (i) {
    case 0: return makeEnum(name, shortName, {{"Normal", 0}, {"Template", 1}, {"Reference", 2}}, 0);
    case 1: return makeEnum(name, shortName, {{"Full", 0}, {"Bounding Box", 1}}, 0);
    case 2: case 3: case 4: case 5: case 6: return boolAttr(name, shortName, true);
    case 7: case 8: return boolAttr(name, shortName, false);
    case 9: return num(name, shortName, 0, MFnNumericData::kByte);
    default: return color(name, shortName, 0, 0, 0);
  }
}

// Gives null on failure and discards the error text; the callers that go on to connect the node
// check for it.
NodePtr makeDefaultNode(Host& h, const std::string& type, const std::string& name) {
  std::string error;
  NodePtr n = createNodeOfType(h, findType(h, type), name, &error);
  if (n) n->creationIndex = 0;  // default nodes
  return n;
}

}  // namespace

// Parents are defined before the types that name them, so "light" comes first and "pointLight"
// comes before "volumeLight". "shape" is named but not defined here, so it has to be registered
// earlier.
void registerRenderingTypes(Host& h) {
  // Lights: every light has a colour and an intensity.
  TypePtr light = defineType(h, "light", MFn::kLight, "shape",
                             {color("color", "cl", 1, 1, 1), num("intensity", "in", 1, MFnNumericData::kFloat),
                              boolAttr("useRayTraceShadows", "urs", false), color("shadowColor", "sc", 0, 0, 0)},
                             true, true);
  // A base for the lights below, which share its attributes, and not a kind of light to create by
  // itself.
  light->abstractType = true;
  defineType(h, "ambientLight", MFn::kAmbientLight, "light", {num("ambientShade", "as", 0.45, MFnNumericData::kFloat)},
             true, true);
  // Decay and the diffuse and specular switches sit at this level, so "ambientLight", which
  // extends "light" directly, goes without them.
  TypePtr nonAmbient = defineType(h, "nonAmbientLightShapeNode", MFn::kNonAmbientLight, "light",
                                  {makeEnum("decayRate", "de", {{"No Decay", 0}, {"Linear", 1}, {"Quadratic", 2}, {"Cubic", 3}}),
                                   boolAttr("emitDiffuse", "edi", true), boolAttr("emitSpecular", "esp", true)},
                                  true, true);
  nonAmbient->abstractType = true;
  defineType(h, "pointLight", MFn::kPointLight, "nonAmbientLightShapeNode", {}, true, true);
  defineType(h, "directionalLight", MFn::kDirectionalLight, "nonAmbientLightShapeNode", {}, true, true);
  // The cone and its penumbra are angles (radians kept, 40 degrees of cone).
  AttrPtr cone = num("coneAngle", "ca", 40 * 3.14159265358979323846 / 180.0);
  AttrPtr penumbra = num("penumbraAngle", "pa", 0);
  // The unit is what marks these numbers as angles; 40 degrees is kept as about 0.698. The dropoff
  // next to them stays a plain number.
  cone->unit = penumbra->unit = AttrUnit::Angle;
  defineType(h, "spotLight", MFn::kSpotLight, "nonAmbientLightShapeNode", {cone, penumbra, num("dropoff", "dro", 0)},
             true, true);
  defineType(h, "areaLight", MFn::kAreaLight, "nonAmbientLightShapeNode", {}, true, true);
  // Extends "pointLight" and not the common base, so a volume light also counts as a point light
  // in type checks.
  defineType(h, "volumeLight", MFn::kVolumeLight, "pointLight", {}, true, true);

  // Surfaces that renderers tessellate: the surface from "create" when it
  // is connected, else the "cached" one a file stores; the tessellation
  // settings of a NURBS surface.
  std::vector<AttrPtr> nurbs = renderStats();
  // The mode values start at 1, not 0, so the default of 3 is "Per Span # of Isoparms"; with
  // numberU and numberV also 3, a new surface asks for three per span in both directions.
  for (AttrPtr a : {makeTyped("create", "cr", MFnData::kNurbsSurface), makeTyped("cached", "cc", MFnData::kNurbsSurface),
                    makeEnum("modeU", "mu",
                             {{"Per Surf # of Isoparms in 3D", 1}, {"Per Surf # of Isoparms", 2},
                              {"Per Span # of Isoparms", 3}, {"Best Guess Based on Screen Size", 4}},
                             3),
                    num("numberU", "nu", 3, MFnNumericData::kLong),
                    makeEnum("modeV", "mv",
                             {{"Per Surf # of Isoparms in 3D", 1}, {"Per Surf # of Isoparms", 2},
                              {"Per Span # of Isoparms", 3}, {"Best Guess Based on Screen Size", 4}},
                             3),
                    num("numberV", "nv", 3, MFnNumericData::kLong), boolAttr("useChordHeight", "uch", false),
                    num("chordHeight", "cht", 0.2), boolAttr("useChordHeightRatio", "ucr", true),
                    num("chordHeightRatio", "chr", 0.1), boolAttr("useMinScreen", "uns", false),
                    num("minScreen", "mns", 14), boolAttr("smoothEdge", "ues", false),
                    num("smoothEdgeRatio", "ser", 0.99), boolAttr("edgeSwap", "es", false),
                    boolAttr("explicitTessellationAttributes", "ett", true)})
    nurbs.push_back(a);
  // The result side of the surface: read only and left out of files, so what a file holds is the
  // "cached" one.
  AttrPtr local = makeTyped("local", "l", MFnData::kNurbsSurface);
  local->writable = false;
  local->storable = false;
  nurbs.push_back(local);
  defineType(h, "nurbsSurface", MFn::kNurbsSurface, "shape", nurbs, true, true);
  // The stand-in's subdivision surface is its base mesh.
  std::vector<AttrPtr> subdiv = renderStats();
  // The same names as on the NURBS surface, but carrying mesh data.
  subdiv.push_back(makeTyped("create", "cr", MFnData::kMesh));
  subdiv.push_back(makeTyped("cached", "cc", MFnData::kMesh));
  defineType(h, "subdiv", MFn::kSubdiv, "shape", subdiv, true, true);

  // Display layers: "drawInfo" repeats the layer's settings for the
  // "drawOverride" of each member connected to it.
  std::vector<AttrPtr> layerAttrs = {num("identification", "id", 0, MFnNumericData::kShort)};
  std::vector<AttrPtr> info;
  // Builds two separate attributes for every row, the editable setting and its read-only copy. The
  // setting lands at i + 1 in layerAttrs, behind "identification", while the copy lands at i in
  // info, which keeps the children of "drawInfo" in step with the table.
  for (size_t i = 0; i < sizeof kLayerSettings / sizeof kLayerSettings[0]; ++i) {
    layerAttrs.push_back(layerSetting(i, kLayerSettings[i].name, kLayerSettings[i].shortName));
    info.push_back(output(layerSetting(i, kLayerSettings[i].infoName, kLayerSettings[i].infoShortName)));
  }
  // The compound is marked as an output as well as its children, so it cannot be written as a
  // whole either.
  AttrPtr drawInfo = output(makeCompound("drawInfo", "di", info));
  layerAttrs.push_back(drawInfo);
  TypePtr layer = defineType(h, "displayLayer", MFn::kDisplayLayer, "node", layerAttrs);
  // Declares that a change to a setting makes "drawInfo" out of date; without this, members could
  // go on showing old values. The bounds leave out "identification" at the front and "drawInfo"
  // itself at the back: eleven rows give 13 attributes, and i runs from 1 to 11. The pairs are
  // addresses, so they must come from the objects given to defineType.
  for (size_t i = 1; i < layerAttrs.size() - 1; ++i) layer->affects.emplace(layerAttrs[i].get(), drawInfo.get());
  defineType(h, "displayLayerManager", MFn::kDisplayLayerManager, "node",
             {num("currentDisplayLayer", "cdl", 0, MFnNumericData::kShort),
              [] {
                AttrPtr ids = num("displayLayerId", "dli", 0, MFnNumericData::kShort);
                ids->array = true;
                return ids;
              }()});

  // Render layers and the render globals.
  AttrPtr layerIds = num("renderLayerId", "rlmi", 0, MFnNumericData::kShort);
  layerIds->array = true;
  defineType(h, "renderLayerManager", MFn::kRenderLayerManager, "node",
             {num("currentRenderLayer", "crl", 0, MFnNumericData::kShort), layerIds});
  defineType(h, "renderLayer", MFn::kRenderLayer, "node",
             {num("identification", "rlid", 0, MFnNumericData::kShort), boolAttr("renderable", "rndr", true),
              boolAttr("global", "g", false)});
  // The render globals: the renderer, the frames and how image files are
  // named (MCommonRenderSettingsData reads them); the resolution.
  auto text = [](const char* n, const char* sn) { return makeTyped(n, sn, MFnData::kString); };
  // The attribute names are what readers of the settings look up, so renaming one here cuts them
  // off from its value. Frames 1 to 10 by 1 make ten frames, but animation starts switched off.
  defineType(h, "renderGlobals", MFn::kDependencyNode, "node",
             {boolAttr("enableDefaultLight", "edl", true), text("currentRenderer", "ren"), num("startFrame", "fs", 1),
              num("endFrame", "ef", 10), num("byFrameStep", "bfs", 1), boolAttr("animation", "an", false),
              num("imageFormat", "outf", 7, MFnNumericData::kInt), text("imfPluginKey", "imfkey"),
              text("imageFilePrefix", "ifp"), num("outFormatControl", "oft", 0, MFnNumericData::kShort),
              text("outFormatExt", "oe"), boolAttr("putFrameBeforeExt", "pff", true),
              num("periodInExt", "peie", 1, MFnNumericData::kShort),
              num("extensionPadding", "ep", 1, MFnNumericData::kShort), boolAttr("useRenderRegion", "urr", false),
              boolAttr("skipExistingFrames", "sef", false), text("preMel", "pram"), text("postMel", "poam"),
              text("preRenderLayerMel", "prlm"), text("postRenderLayerMel", "polm"), text("preRenderMel", "prm"),
              text("postRenderMel", "pom"), boolAttr("renderAll", "rall", true)});
  // The ratio 1.333 is 640 / 480 with square pixels, rounded. It is a value of its own: nothing
  // here derives it from width and height.
  defineType(h, "resolution", MFn::kDependencyNode, "node",
             {num("width", "w", 640, MFnNumericData::kInt), num("height", "h", 480, MFnNumericData::kInt),
              num("deviceAspectRatio", "dar", 1.333, MFnNumericData::kFloat),
              num("pixelAspect", "pa", 1, MFnNumericData::kFloat), boolAttr("aspectLock", "al", false)});
}

// Returns true only when it has filled out; false means the plug is not one it computes, and out
// is left untouched. The checks run from cheap to dear and guard each other: node, attribute and
// parent must be non-null before the parent's name is read.
bool renderingCompute(Host& h, const PlugRef& p, Datum& out) {
  // A child of a display layer's "drawInfo": the setting it repeats.
  if (!p.node || !p.attr || !p.attr->parent || p.attr->parent->name != "drawInfo" ||
      !nodeIsA(p.node, "displayLayer"))
    return false;
  const AttributeData* info = p.attr->parent;
  for (size_t i = 0; i < info->children.size(); ++i) {
    // Matches by address, not by name, because the position is what counts: "layerVisibility" is
    // child 6, and row 6 of kLayerSettings names "visibility".
    if (info->children[i].get() != p.attr) continue;
    AttrPtr setting = p.node->findAttribute(kLayerSettings[i].name);
    if (!setting) return false;
    // Points at the layer's own setting on the same node and reads it like any other plug, so the
    // copy gives the layer's present value and not the default.
    PlugRef s;
    s.node = p.node;
    s.attr = setting.get();
    out = readDatum(h, s);
    return true;
  }
  return false;
}

// Needs the types from registerRenderingTypes. The managers are joined to their default layers
// here, while the globals and the resolution stand alone.
void createRenderingDefaultNodes(Host& h) {
  NodePtr manager = makeDefaultNode(h, "renderLayerManager", "renderLayerManager");
  NodePtr layer = makeDefaultNode(h, "renderLayer", "defaultRenderLayer");
  PlugRef src, dst;
  // The manager's id is the source and the layer's "identification" the destination, so the layer
  // takes its number from the manager; element 0 has the default value 0. If either node is
  // missing, the paths are not parsed and no connection is made.
  if (manager && layer && parsePlug(h, "renderLayerManager.renderLayerId[0]", src, nullptr) &&
      parsePlug(h, "defaultRenderLayer.identification", dst, nullptr))
    connectPlugs(h, src, dst, true, nullptr);
  makeDefaultNode(h, "renderGlobals", "defaultRenderGlobals");
  makeDefaultNode(h, "resolution", "defaultResolution");
  // The node's name differs from its type here, and the path below uses the name: "layerManager",
  // not "displayLayerManager".
  NodePtr layers = makeDefaultNode(h, "displayLayerManager", "layerManager");
  NodePtr defaultLayer = makeDefaultNode(h, "displayLayer", "defaultLayer");
  // src and dst are used again; connectPlugs is reached only when both parses have succeeded, so
  // the render layer's plugs are not connected a second time.
  if (layers && defaultLayer && parsePlug(h, "layerManager.displayLayerId[0]", src, nullptr) &&
      parsePlug(h, "defaultLayer.identification", dst, nullptr))
    connectPlugs(h, src, dst, true, nullptr);
}

}  // namespace detail
}  // namespace mayahost
