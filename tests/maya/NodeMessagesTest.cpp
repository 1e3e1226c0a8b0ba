// Node, graph and DAG messages fire on the edits that cause them.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <maya/MAnimControl.h>
#include <maya/MCommonSystemUtils.h>
#include <maya/MDGMessage.h>
#include <maya/MFileIO.h>
#include <maya/MDagMessage.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include "HostFixture.h"

namespace {

// Registers node, graph and DAG callbacks, edits the scene through MEL and compares the text the
// callbacks recorded with the exact strings expected, so order counts as well as content. The
// callbacks all append to this one vector, which outlives a test. Each test therefore clears it
// first, and clears it again between steps that are checked separately.
std::vector<std::string> events;

MObject nodeNamed(const char* name) {
  MSelectionList l;
  l.add(name);
  MObject o;
  l.getDependNode(0, o);
  return o;
}

// The message is a bit mask, so one call can add several words: an incoming connection gives "made
// in". Each word brings its own trailing space, which keeps the text well formed for any
// combination.
void onAttr(MNodeMessage::AttributeMessage msg, MPlug& plug, MPlug& other, void*) {
  std::string s = "attr ";
  if (msg & MNodeMessage::kAttributeSet) s += "set ";
  if (msg & MNodeMessage::kConnectionMade) s += "made ";
  if (msg & MNodeMessage::kConnectionBroken) s += "broken ";
  if (msg & MNodeMessage::kIncomingDirection) s += "in ";
  s += plug.name().asChar();
  // The second plug is the far end of a connection. A plain setAttr has none, so its record stops
  // at the first name, as in "attr set b.y".
  if (!other.isNull()) s += std::string(" <> ") + other.name().asChar();
  events.push_back(s);
}

void onDirty(MObject& node, void*) { events.push_back("dirty " + std::string(MFnDependencyNode(node).name().asChar())); }
void onAdded(MObject& node, void*) { events.push_back("added " + std::string(MFnDependencyNode(node).name().asChar())); }
// The reading state has to be sampled inside the callback: by the time the open call returns, it
// is false again.
void onAddedReading(MObject& node, void*) {
  events.push_back(std::string(MFnDependencyNode(node).name().asChar()) + (MFileIO::isReadingFile() ? " read" : " made"));
}
void onRemoved(MObject& node, void*) { events.push_back("removed " + std::string(MFnDependencyNode(node).name().asChar())); }
void onRenamed(MObject& node, const MString& old, void*) {
  events.push_back("renamed " + std::string(old.asChar()) + " " + MFnDependencyNode(node).name().asChar());
}
void onMatrix(MObject& transform, MDagMessage::MatrixModifiedFlags& flags, void*) {
  // The test for kAll has to come first. Its mask includes the translateY bit, so with the order
  // reversed a reparent would be recorded as " ty". Other changes, such as a rotation, get no
  // suffix.
  events.push_back("matrix " + std::string(MFnDependencyNode(transform).name().asChar()) +
                   (flags == MDagMessage::kAll ? " all" : (flags & MDagMessage::kTranslateY) ? " ty" : ""));
}

}  // namespace

using NodeMessagesTest = HostTest;

TEST_F(NodeMessagesTest, AttributesConnectionsAndDirtiness) {
  events.clear();
  mel("createNode network -n a; createNode network -n b; addAttr -ln x -at double a; addAttr -ln y -at double b;");
  MObject a = nodeNamed("a"), b = nodeNamed("b");
  // This id is kept so that the attribute callback can be removed alone later, while the dirty
  // callback stays registered on the same node.
  MCallbackId attrId = MNodeMessage::addAttributeChangedCallback(b, onAttr);
  MNodeMessage::addNodeDirtyCallback(b, onDirty);
  mel("setAttr b.y 2");
  EXPECT_EQ(events, (std::vector<std::string>{"attr set b.y", "dirty b"}));
  events.clear();
  mel("connectAttr a.x b.y");
  EXPECT_EQ(events, (std::vector<std::string>{"attr made in b.y <> a.x", "dirty b"}));
  events.clear();
  mel("setAttr a.x 5");  // b is downstream
  // A new value arriving through the connection only dirties b. The attribute callback stays
  // silent because nothing was set or connected on b itself.
  EXPECT_EQ(events, (std::vector<std::string>{"dirty b"}));
  events.clear();
  mel("disconnectAttr a.x b.y");
  EXPECT_EQ(events.front(), "attr broken in b.y <> a.x");
  MMessage::removeCallback(attrId);
  events.clear();
  mel("setAttr b.y 3");
  // The dirty record still arrives, which shows that removal by id took away one callback and not
  // both.
  EXPECT_EQ(events, (std::vector<std::string>{"dirty b"}));
}

TEST_F(NodeMessagesTest, NodesAddedRemovedRenamed) {
  events.clear();
  // Only this registration is filtered by type; the removal callback below names none.
  MDGMessage::addNodeAddedCallback(onAdded, "network");
  MCallbackId removed = MDGMessage::addNodeRemovedCallback(onRemoved);
  mel("createNode script -n s1; createNode network -n n1");
  EXPECT_EQ(events, (std::vector<std::string>{"added n1"}));  // only networks
  MObject n1 = nodeNamed("n1");
  MNodeMessage::addNameChangedCallback(n1, onRenamed);
  mel("rename n1 n2; delete n2");
  // The events were not cleared after the first check, so "added n1" still leads the list.
  EXPECT_EQ(events, (std::vector<std::string>{"added n1", "renamed n1 n2", "removed n2"}));
  // Callbacks on a deleted node go with it.
  EXPECT_TRUE(MMessage::removeCallback(removed));
  MCallbackIdArray left;
  // Either outcome is accepted for the deleted node: the query fails, or it succeeds with an empty
  // list. Only surviving ids fail the test.
  EXPECT_FALSE(MMessage::nodeCallbacks(n1, left) && left.length() > 0);
}

TEST_F(NodeMessagesTest, WorldMatrixOfAnInstance) {
  events.clear();
  mel("createNode transform -n top; createNode transform -n mid -p top; createNode locator -n loc -p mid;"
      "createNode transform -n other");
  MSelectionList l;
  l.add("|top|mid|loc");
  MDagPath path;
  ASSERT_TRUE(l.getDagPath(0, path));
  MStatus s;
  MDagMessage::addWorldMatrixModifiedCallback(path, onMatrix, nullptr, &s);
  ASSERT_TRUE(s);
  mel("setAttr top.translateY 1; setAttr other.translateY 1; setAttr mid.rotateX 10");
  // Three attributes were set but two events are expected, because "other" is not above loc in the
  // watched path. The assert also guards the two index reads below.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "matrix top ty");
  EXPECT_EQ(events[1], "matrix mid");
  events.clear();
  mel("parent mid other");
  // Moving mid under another parent is reported once, for mid, with the full mask.
  EXPECT_EQ(events, (std::vector<std::string>{"matrix mid all"}));
}

TEST_F(NodeMessagesTest, NodesKnowWhetherTheyComeFromAFile) {
  events.clear();
  // The process id keeps parallel runs apart, and the nested a/b makes the call create several
  // levels at once.
  std::string dir = testing::TempDir() + "mayahost_file_" + std::to_string(::getpid()) + "/a/b";
  ASSERT_TRUE(MCommonSystemUtils::makeDirectory(MString(dir)));
  EXPECT_TRUE(MCommonSystemUtils::makeDirectory(MString(dir)));  // already there
  std::string scene = dir + "/s.ma";
  FILE* f = std::fopen(scene.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("createNode network -n fromFile;\n", f);
  std::fclose(f);
  MDGMessage::addNodeAddedCallback(onAddedReading, "network");
  mel("createNode network -n byHand");
  ASSERT_TRUE(MFileIO::open(MString(scene)));
  EXPECT_EQ(events, (std::vector<std::string>{"byHand made", "fromFile read"}));
  EXPECT_FALSE(MFileIO::isReadingFile());
  EXPECT_EQ(MFileIO::currentFile(), MString(scene));

  MAnimControl::setCurrentTime(MTime(2.0, MTime::kSeconds));
  // Film time runs at 24 frames a second, so 2 seconds is frame 48, and below 12 frames equal half
  // a second.
  EXPECT_DOUBLE_EQ(MAnimControl::currentTime().as(MTime::kFilm), 48.0);
  EXPECT_EQ(mel("currentTime -q").asFloat(), 48.0);
  EXPECT_TRUE(MTime(12, MTime::kFilm) == MTime(0.5, MTime::kSeconds));
  std::filesystem::remove_all(testing::TempDir() + "mayahost_file_" + std::to_string(::getpid()));
}
