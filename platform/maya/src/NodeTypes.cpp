// The built-in node types and the nodes every scene starts with.
#include <maya/MPxNode.h>

#include "internal/Graph.h"
#include "internal/PlugAccess.h"
#include "internal/ShadingTypes.h"

namespace mayahost {
namespace detail {

namespace {

// Fills a host with its node types, then with the nodes a new scene holds. registerBuiltinTypes
// has to run before Host::createDefaultNodes, because default nodes are made by looking their
// types up by name. Attributes are built first, with defaults and flags set on the shared objects,
// then handed to defineType with the parent type's name. Default nodes are joined through plug
// paths, so the names they are created under matter as much as their types.
AttrPtr boolAttr(const std::string& n, const std::string& s, bool def) {
  return makeNumeric(n, s, MFnNumericData::kBoolean, def ? 1 : 0);
}

AttrPtr color(const std::string& n, const std::string& s, float r, float g, float b) {
  static const char* const rgb[] = {"R", "G", "B"};
  AttrPtr a = makeNumericCompound(n, s, MFnNumericData::k3Float, rgb, MFnNumericData::kFloat);
  a->usedAsColor = true;
  a->children[0]->defaultNum = r;
  a->children[1]->defaultNum = g;
  a->children[2]->defaultNum = b;
  return a;
}

// Sets the flag on the attribute it is given and returns that same object, so pass a freshly made
// attribute, not one that is also used as a single value.
AttrPtr arrayOf(AttrPtr a) {
  a->array = true;
  return a;
}

}  // namespace

// These must match the definitions in the other source files; a changed parameter list there shows
// up only when linking.
void registerDagTypes(Host& h);
void registerRenderingTypes(Host& h);
void registerAnimCurveTypes(Host& h);
void registerPolyTypes(Host& h);
void createRenderingDefaultNodes(Host& h);
void createDefaultCameras(Host& h);

// A base type is defined ahead of the types that extend it: "node" first, "objectSet" before
// "shadingEngine". The loop at the end must stay last: registerRenderingTypes has by then defined
// "displayLayer" and "renderGlobals" with their attributes, so findType finds them and the loop
// adds bare types only for names still free.
void registerBuiltinTypes(Host& h) {
  // Every node.
  AttrPtr message = makeMessage("message", "msg");
  AttrPtr cachingA = boolAttr("caching", "cch", false);
  AttrPtr frozenA = boolAttr("frozen", "fzn", false);
  AttrPtr ihi = makeNumeric("isHistoricallyInteresting", "ihi", MFnNumericData::kByte, 2);
  // Values are spelled out because they are not list positions: each waiting state is its plain
  // state plus 8, so Waiting-Blocking is 2 + 8 = 10.
  AttrPtr nodeState = makeEnum("nodeState", "nds",
                               {{"Normal", 0}, {"HasNoEffect", 1}, {"Blocking", 2}, {"Waiting-Normal", 8},
                                {"Waiting-HasNoEffect", 9}, {"Waiting-Blocking", 10}});
  TypePtr node = defineType(h, "node", MFn::kDependencyNode, "", {message, cachingA, frozenA, ihi, nodeState});
  node->abstractType = true;
  // The static MPxNode handles wrap the very attributes just given to "node", so code using
  // MPxNode::message reaches the attribute that nodes have. Being static, they follow the host
  // registered last.
  MPxNode::message = MObject(message);
  MPxNode::caching = MObject(cachingA);
  MPxNode::frozen = MObject(frozenA);
  MPxNode::isHistoricallyInteresting = MObject(ihi);
  MPxNode::state = MObject(nodeState);

  defineType(h, "network", MFn::kNetwork, "node", {arrayOf(makeMessage("affects", "aff"))});
  defineType(h, "script", MFn::kScript, "node",
             {makeTyped("before", "b", MFnData::kString), makeTyped("after", "a", MFnData::kString),
              makeEnum("scriptType", "st",
                       {{"Demand", 0}, {"Open/Close", 1}, {"GUI Open/Close", 2}, {"UI Configuration", 3},
                        {"Software Render", 4}, {"Software Frame Render", 5}, {"Time Changed", 7}}),
              makeEnum("sourceType", "stp", {{"mel", 0}, {"python", 1}})});
  defineType(h, "unknown", MFn::kUnknown, "node", {});

  // Shading (NodeTypesShading.cpp), then the sets that assign it.
  registerShadingTypes(h);
  TypePtr set = defineType(h, "objectSet", MFn::kSet, "node",
                           {arrayOf(makeMessage("dagSetMembers", "dsm")),
                            arrayOf(makeMessage("dnSetMembers", "dnsm")),
                            makeTyped("annotation", "an", MFnData::kString),
                            makeNumeric("memberWireframeColor", "mwc", MFnNumericData::kShort, -1),
                            makeMessage("partition", "pa"), arrayOf(makeMessage("groupNodes", "gn")),
                            boolAttr("renderableOnlySet", "ro", false), boolAttr("verticesOnlySet", "vo", false),
                            boolAttr("edgesOnlySet", "eo", false), boolAttr("facetsOnlySet", "fo", false),
                            boolAttr("editPointsOnlySet", "ep", false)});
  (void)set;
  // The three shader slots are colours so that a shader's colour output can be connected to them,
  // as createDefaultNodes does with lambert1.outColor.
  defineType(h, "shadingEngine", MFn::kShadingEngine, "objectSet",
             {color("surfaceShader", "ss", 0, 0, 0), color("volumeShader", "vs", 0, 0, 0),
              color("displacementShader", "ds", 0, 0, 0), makeMessage("imageShader", "is")});
  registerDagTypes(h);
  registerRenderingTypes(h);
  registerAnimCurveTypes(h);
  registerPolyTypes(h);

  // Light linking: each element joins a light (or light set) and an object
  // (or set), as "relationship" makes them.
  auto linkArray = [](const char* n, const char* s, const char* light, const char* ls, const char* object,
                      const char* os) {
    // One array element holds both ends of a link, so link[0].light and link[0].object belong
    // together by sharing the index.
    AttrPtr a = makeCompound(n, s, {makeMessage(light, ls), makeMessage(object, os)});
    a->array = true;
    return a;
  };
  // An earlier registration step may have defined this type already; that definition is then kept.
  if (!findType(h, "lightLinker"))
    defineType(h, "lightLinker", MFn::kDependencyNode, "node",
             {linkArray("link", "lnk", "light", "llnk", "object", "olnk"),
              linkArray("shadowLink", "slnk", "shadowLight", "sllk", "shadowObject", "solk"),
              linkArray("ignore", "ign", "lightIgnored", "lign", "objectIgnored", "oign"),
              linkArray("shadowIgnore", "sign", "shadowLightIgnored", "slig", "shadowObjectIgnored", "soig")});
  defineType(h, "reference", MFn::kDependencyNode, "node", {});
  // Nodes of types this host does not define, read from scene files.
  defineType(h, "unknownDag", MFn::kUnknown, "dagNode", {}, true, true);
  defineType(h, "unknownTransform", MFn::kUnknown, "transform", {}, true);
  // Types of the host's bookkeeping nodes that every scene file has; their
  // attributes are kept as read.
  for (const char* t : {"time", "displayLayerManager", "displayLayer", "renderLayerManager", "renderLayer", "partition",
                        "materialInfo", "groupId", "groupParts", "nodeGraphEditorInfo", "shapeEditorManager",
                        "poseInterpolatorManager", "sequenceManager", "sequencer", "hyperGraphInfo", "hyperLayout",
                        "renderGlobals", "renderQuality", "resolution", "hardwareRenderingGlobals",
                        "colorManagementGlobals"})
    if (!findType(h, t)) defineType(h, t, MFn::kDependencyNode, "node", {});
}

namespace {

// Returns null when the node cannot be made, and the error text is dropped, so callers test the
// result before using it.
NodePtr makeDefault(Host& h, const std::string& type, const std::string& name, NodePtr parent = nullptr) {
  std::string error;
  NodePtr n = createNodeOfType(h, findType(h, type), name, &error, parent);
  if (n) n->creationIndex = 0;  // default nodes
  return n;
}

}  // namespace

void Host::createDefaultNodes() {
  createDefaultCameras(*this);
  NodePtr sg = makeDefault(*this, "shadingEngine", "initialShadingGroup");
  NodePtr lambert = makeDefault(*this, "lambert", "lambert1");
  PlugRef src, dst;
  // The nodes are tested first, so no path is parsed unless both exist. The paths repeat the names
  // given above and must change with them.
  if (sg && lambert && parsePlug(*this, "lambert1.outColor", src, nullptr) &&
      parsePlug(*this, "initialShadingGroup.surfaceShader", dst, nullptr))
    connectPlugs(*this, src, dst, true, nullptr);
  createRenderingDefaultNodes(*this);
  // Reset after the last default node, so that creating them leaves no trace in the numbering of
  // the scene's own nodes.
  creationCounter = 0;
}

}  // namespace detail
}  // namespace mayahost
