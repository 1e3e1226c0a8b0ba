// The node types renderers read (lights, surfaces, display and render
// layers, render globals), deletion below a transform, dynamic attributes
// going, the raw layouts of handles, the recursive mutex and the real-time
// event loop.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <maya/MDGMessage.h>
#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MMutexLock.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MTimerMessage.h>

#include "HostFixture.h"

namespace {

// The callbacks below append here and the tests compare the whole list. It is cleared after the
// set-up commands, so only the messages of the step under test are in it.
std::vector<std::string> events;

MObject nodeNamed(const char* name) {
  MSelectionList l;
  l.add(name);
  MObject o;
  l.getDependNode(0, o);
  return o;
}

// Gives one path only. A node with several parents needs MDagPath::getAllPathsTo, as in the
// deletion test.
MDagPath pathNamed(const char* name) {
  MSelectionList l;
  l.add(name);
  MDagPath p;
  l.getDagPath(0, p);
  return p;
}

std::string name(MObject& node) { return MFnDependencyNode(node).name().asChar(); }

// Turns a message into text: the plug's short name, what happened, and the other plug if there is
// one, as in "di made <> t.drawOverride". The message is a set of bits, so each kind is tested by
// itself.
void onAttr(MNodeMessage::AttributeMessage msg, MPlug& plug, MPlug& other, void*) {
  std::string s = plug.partialName().asChar();
  if (msg & MNodeMessage::kAttributeSet) s += " set";
  if (msg & MNodeMessage::kConnectionMade) s += " made";
  if (msg & MNodeMessage::kConnectionBroken) s += " broken";
  if (!other.isNull()) s += std::string(" <> ") + other.name().asChar();
  events.push_back(s);
}

void onAddedOrRemoved(MNodeMessage::AttributeMessage msg, MPlug& plug, void*) {
  events.push_back(std::string(msg & MNodeMessage::kAttributeAdded ? "added " : "removed ") +
                   plug.partialName().asChar());
}

// The name can still be read at this point, so a deletion shows up as a list of names in the order
// of removal.
void onRemoved(MObject& node, void*) { events.push_back("removed " + name(node)); }

}  // namespace

using RenderingNodesTest = HostTest;

TEST_F(RenderingNodesTest, LightsAndSurfacesAnswerTheirFunctionSets) {
  struct Case {
    const char* type;
    MFn::Type fn;
    bool light;
  };
  const Case cases[] = {
      {"pointLight", MFn::kPointLight, true},        {"spotLight", MFn::kSpotLight, true},
      {"directionalLight", MFn::kDirectionalLight, true}, {"areaLight", MFn::kAreaLight, true},
      {"volumeLight", MFn::kVolumeLight, true},      {"ambientLight", MFn::kAmbientLight, true},
      {"nurbsSurface", MFn::kNurbsSurface, false},   {"subdiv", MFn::kSubdiv, false},
  };
  for (const Case& c : cases) {
    // For a shape type createNode answers with the shape's name and not that of the transform made
    // above it, so the checks look at the shape.
    std::string shape = mel(std::string("createNode ") + c.type).asString();
    MObject node = nodeNamed(shape.c_str());
    EXPECT_TRUE(node.hasFn(c.fn)) << c.type;
    EXPECT_EQ(node.hasFn(MFn::kLight), c.light) << c.type;
    EXPECT_TRUE(node.hasFn(MFn::kShape)) << c.type;
    // The ambient light is the one light outside this group: it answers kLight but not
    // kNonAmbientLight.
    EXPECT_EQ(node.hasFn(MFn::kNonAmbientLight), c.light && c.fn != MFn::kAmbientLight) << c.type;
    EXPECT_EQ(MFnDependencyNode(node).typeName(), c.type);
  }
  // The first round of the loop made this shape, under its default name.
  EXPECT_EQ(mel("getAttr pointLightShape1.intensity").asFloat(), 1.0);
  EXPECT_EQ(mel("getAttr nurbsSurfaceShape1.castsShadows").asInt(), 1);
}

TEST_F(RenderingNodesTest, DisplayLayersDriveTheirMembersVisibility) {
  mel("createNode transform -n t; createNode mesh -n m -p t; createNode displayLayer -n layer1");
  MObject layer = nodeNamed("layer1");
  MNodeMessage::addAttributeChangedCallback(layer, onAttr);
  events.clear();
  mel("connectAttr layer1.drawInfo t.drawOverride");
  EXPECT_EQ(events, (std::vector<std::string>{"di made <> t.drawOverride"}));
  // The mesh has no connection to the layer. What hides it below is its parent t.
  MDagPath shape = pathNamed("m");
  EXPECT_TRUE(shape.isVisible());

  events.clear();
  mel("setAttr layer1.visibility 0");
  // One message only: the change that travels through drawInfo to the transform is not reported on
  // the layer.
  EXPECT_EQ(events, (std::vector<std::string>{"v set"}));
  MPlug info = MFnDependencyNode(layer).findPlug("drawInfo");
  EXPECT_EQ(info.numChildren(), 11u);
  EXPECT_FALSE(info.child(6).asBool());  // the layer's visibility
  EXPECT_FALSE(shape.isVisible());
  EXPECT_EQ(mel("getAttr t.drawOverride.overrideVisibility").asInt(), 0);

  mel("setAttr layer1.enabled 0");  // a disabled layer overrides nothing
  EXPECT_TRUE(shape.isVisible());
  // The transform's own visibility is on, but the layer's override still hides what is below it.
  mel("setAttr layer1.enabled 1; setAttr t.visibility 1");
  EXPECT_FALSE(shape.isVisible());
  events.clear();
  mel("disconnectAttr layer1.drawInfo t.drawOverride");
  EXPECT_EQ(events, (std::vector<std::string>{"di broken <> t.drawOverride"}));
  // The layer still has visibility 0. Breaking the connection is enough to show the shape again.
  EXPECT_TRUE(shape.isVisible());
}

TEST_F(RenderingNodesTest, EveryScenePassesRenderLayersAndGlobals) {
  EXPECT_EQ(mel("getAttr defaultRenderGlobals.enableDefaultLight").asInt(), 1);
  EXPECT_EQ(mel("getAttr renderLayerManager.crl").asInt(), 0);
  EXPECT_EQ(mel("nodeType defaultRenderLayer").asString(), "renderLayer");
  EXPECT_EQ(mel("listConnections defaultRenderLayer.identification").asStringArray(),
            (std::vector<std::string>{"renderLayerManager"}));
  MObject manager = nodeNamed("renderLayerManager");
  MNodeMessage::addAttributeChangedCallback(manager, onAttr);
  events.clear();
  mel("setAttr renderLayerManager.currentRenderLayer 1");
  // The attribute was set by its long name, and the message gives the short one.
  EXPECT_EQ(events, (std::vector<std::string>{"crl set"}));
  session().newScene();
  EXPECT_EQ(mel("getAttr renderLayerManager.crl").asInt(), 0);
}

TEST_F(RenderingNodesTest, DynamicAttributesComeAndGoWithTheirMessages) {
  mel("createNode network -n n");
  MObject n = nodeNamed("n");
  MNodeMessage::addAttributeAddedOrRemovedCallback(n, onAddedOrRemoved);
  events.clear();
  // Both ways of naming the attribute are used: as a plug, and with the -at flag beside the node.
  mel("addAttr -ln extra -at double n; deleteAttr n.extra; addAttr -ln other -at bool n; deleteAttr -at other n");
  EXPECT_EQ(events, (std::vector<std::string>{"added extra", "removed extra", "added other", "removed other"}));
  EXPECT_EQ(mel("attributeQuery -node n -exists extra").asInt(), 0);
  // An attribute that belongs to the node type is refused, with a different message from a name
  // that does not exist.
  EXPECT_NE(melError("deleteAttr n.message").find("not a dynamic attribute"), std::string::npos);
  EXPECT_NE(melError("deleteAttr n.nothing").find("No attribute named nothing"), std::string::npos);
}

TEST_F(RenderingNodesTest, DeletingATransformTakesWhatIsBelowAndInvalidatesPaths) {
  // The shape ends up with two parents: mid, below upper, and other. Instance 0 is the path
  // through mid and instance 1 the one through other.
  mel("createNode transform -n upper; createNode transform -n mid -p upper; createNode mesh -n shape -p mid;"
      "createNode transform -n other; parent -add -shape shape other");
  MDagPathArray paths;
  ASSERT_TRUE(MDagPath::getAllPathsTo(nodeNamed("shape"), paths));
  ASSERT_EQ(paths.length(), 2u);
  MDagPath below = paths[0], beside = paths[1];
  EXPECT_EQ(below.instanceNumber(), 0u);
  EXPECT_EQ(beside.instanceNumber(), 1u);
  EXPECT_TRUE(below.isInstanced());

  MDGMessage::addNodeRemovedCallback(onRemoved);
  events.clear();
  MObject upper = nodeNamed("upper");
  ASSERT_TRUE(MGlobal::deleteNode(upper));
  // The instanced shape keeps its other parent.
  EXPECT_EQ(events, (std::vector<std::string>{"removed upper", "removed mid"}));
  EXPECT_FALSE(below.isValid());
  EXPECT_TRUE(beside.isValid());
  ASSERT_TRUE(MDagPath::getAllPathsTo(nodeNamed("shape"), paths));
  EXPECT_EQ(paths.length(), 1u);
  EXPECT_FALSE(paths[0].isInstanced());

  events.clear();
  MObject other = nodeNamed("other");
  ASSERT_TRUE(MGlobal::deleteNode(other));
  // This was the shape's last parent, so now it goes as well.
  EXPECT_EQ(events, (std::vector<std::string>{"removed other", "removed shape"}));
  EXPECT_FALSE(beside.isValid());
  // The handle is not null but its node is gone, so a second deletion fails.
  EXPECT_FALSE(MGlobal::deleteNode(other));
}

TEST_F(RenderingNodesTest, RawLayoutsOfHandlesAreFixed) {
  mel("createNode network -n a; createNode network -n b");
  MObject a1 = nodeNamed("a"), a2 = nodeNamed("a"), b = nodeNamed("b"), none;
  // Two handles fetched separately for one node agree byte for byte, so code that compares raw
  // bytes sees one node.
  EXPECT_EQ(std::memcmp(&a1, &a2, sizeof(MObject)), 0);
  EXPECT_NE(std::memcmp(&a1, &b, sizeof(MObject)), 0);
  const unsigned char zeros[sizeof(MObject)] = {};
  EXPECT_EQ(std::memcmp(&none, zeros, sizeof(MObject)), 0);

  MMatrix m, n;
  m[3][1] = 2.5;
  n[3][1] = 2.5;
  EXPECT_EQ(std::memcmp(&m, &n, sizeof(MMatrix)), 0);
  // Rows lie one after another, so element [3][1] is double 3 * 4 + 1 = 13.
  EXPECT_EQ(reinterpret_cast<const double*>(&m)[13], 2.5);
}

TEST_F(RenderingNodesTest, TheMutexIsRecursiveForItsHolder) {
  MMutexLock lock;
  ASSERT_TRUE(lock.lock());
  ASSERT_TRUE(lock.lock());
  // Starts as true, so the false checked below must have come from the other thread.
  bool taken = true;
  // The try has to be made on another thread, because the holder itself would succeed.
  std::thread([&] { taken = lock.tryLock(); }).join();
  EXPECT_FALSE(taken);
  lock.unlock();
  // Two locks need two unlocks: after the first one the mutex is still held.
  std::thread([&] { taken = lock.tryLock(); }).join();
  EXPECT_FALSE(taken);
  lock.unlock();
  std::thread([&] {
    taken = lock.tryLock();
    // Released on the thread that took it, before that thread ends and the mutex goes out of
    // scope.
    if (taken) lock.unlock();
  }).join();
  EXPECT_TRUE(taken);
}

TEST_F(RenderingNodesTest, TheEventLoopRunsTimersByTheClock) {
  int calls = 0;
  // The function captures nothing, so it can be passed as a plain pointer, and the counter goes in
  // through the data argument. That local must outlive the timer, which is removed below.
  MCallbackId id = MTimerMessage::addTimerCallback(
      0.01f, [](float, float, void* data) { ++*static_cast<int*>(data); }, &calls);
  const auto start = std::chrono::steady_clock::now();
  session().runEventLoop([&] { return calls >= 5; });
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(calls, 5);
  // Five periods of 10 ms take 50 ms by the clock. The limit allows 5 ms less, while the simulated
  // time must be 0.05.
  EXPECT_GE(elapsed, 0.045);
  EXPECT_NEAR(session().simulatedTime(), 0.05, 1e-6);
  MMessage::removeCallback(id);
  // With no timer the loop still looks at its condition.
  int checks = 0;
  // The condition counts its own calls: 1 and 2 keep the loop going and 3 ends it.
  session().runEventLoop([&] { return ++checks > 2; });
  EXPECT_EQ(checks, 3);
}
