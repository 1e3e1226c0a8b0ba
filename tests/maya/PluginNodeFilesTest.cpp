// Plug-in nodes and scene files: postConstructor sees whether a file is
// being read, saving asks each node's shouldSave per plug, a plug copies a
// compound through a data handle, and a modifier refuses a connection into
// a driven destination.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <maya/MDGModifier.h>
#include <maya/MDataHandle.h>
#include <maya/MFileIO.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>
#include <maya/MSelectionList.h>
#include <mayahost/Testing.h>

#include "HostFixture.h"

namespace fs = std::filesystem;

namespace {

// A node type that records what its postConstructor saw and answers
// shouldSave by plug: "stamp" is set to 7 when asked (and then left to the
// host), "scratch" is never saved, "always" is saved even at its default.
class SavingNode : public MPxNode {
 public:
  static void* creator() { return new SavingNode; }
  static MStatus initialize() {
    MFnNumericAttribute n;
    stamp = n.create("stamp", "st", MFnNumericData::kInt, 1);
    scratch = n.create("scratch", "sc", MFnNumericData::kFloat, 0.0);
    always = n.create("always", "al", MFnNumericData::kFloat, 0.5);
    tint = n.createColor("tint", "ti");
    spot = n.createPoint("spot", "sp");
    for (const MObject& a : {stamp, scratch, always, tint, spot}) addAttribute(a);
    return MS::kSuccess;
  }
  void postConstructor() override {
    ++constructed;
    if (MFileIO::isReadingFile()) ++constructedWhileReading;
  }
  MStatus shouldSave(const MPlug& plug, bool& isSaving) override {
    asked += MPlug(plug).partialName().asChar() + std::string(" ");
    if (plug == stamp) MPlug(thisMObject(), stamp).setValue(7);
    if (plug == scratch) {
      isSaving = false;
      return MS::kSuccess;
    }
    if (plug == always) {
      isSaving = true;
      return MS::kSuccess;
    }
    return MPxNode::shouldSave(plug, isSaving);
  }
  static MObject stamp, scratch, always, tint, spot;
  static int constructed, constructedWhileReading;
  static std::string asked;
};

MObject SavingNode::stamp, SavingNode::scratch, SavingNode::always, SavingNode::tint, SavingNode::spot;
int SavingNode::constructed = 0, SavingNode::constructedWhileReading = 0;
std::string SavingNode::asked;

class PluginNodeFilesTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    session().addPluginSearchPath(MAYA_TEST_PLUGIN_DIR);
    ASSERT_TRUE(session().loadPlugin("testPlugin"));
    MObject pluginObject = MFnPlugin::findPlugin("testPlugin");
    MFnPlugin plugin(pluginObject);
    ASSERT_TRUE(plugin.registerNode("savingNode", MTypeId(0x7f201), &SavingNode::creator, &SavingNode::initialize));
    SavingNode::constructed = SavingNode::constructedWhileReading = 0;
    SavingNode::asked.clear();
    std::string t = (fs::temp_directory_path() / "pluginfiles_XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
  }
  void TearDown() override {
    mayahost::testing::setReadingFile(false);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    HostTest::TearDown();
  }
  static MObject node(const char* name) {
    MSelectionList l;
    MObject o;
    if (l.add(name)) l.getDependNode(0, o);
    return o;
  }
  static MPlug plug(const char* name) {
    MSelectionList l;
    MPlug p;
    if (l.add(name)) l.getPlug(0, p);
    return p;
  }
  std::string text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

}  // namespace

TEST_F(PluginNodeFilesTest, PostConstructorSeesWhetherAFileIsRead) {
  mel("createNode savingNode -n made");
  EXPECT_EQ(SavingNode::constructed, 1);
  EXPECT_EQ(SavingNode::constructedWhileReading, 0);
  mayahost::testing::setReadingFile(true);
  EXPECT_TRUE(MFileIO::isReadingFile());
  mel("createNode savingNode -n asIfRead");
  EXPECT_EQ(SavingNode::constructedWhileReading, 1);
  mayahost::testing::setReadingFile(false);

  const fs::path file = dir_ / "nodes.ma";
  mel("file -rename \"" + file.string() + "\"; file -s");
  SavingNode::constructed = SavingNode::constructedWhileReading = 0;
  mel("file -f -o \"" + file.string() + "\"");
  EXPECT_EQ(SavingNode::constructed, 2);
  EXPECT_EQ(SavingNode::constructedWhileReading, 2);
  EXPECT_FALSE(MFileIO::isReadingFile());
}

TEST_F(PluginNodeFilesTest, SavingAsksShouldSavePerPlugAndWritesWhatItSays) {
  mel("createNode savingNode -n n; setAttr n.scratch 3; setAttr n.tint 0.5 0.25 0.125");
  const fs::path file = dir_ / "saved.ma";
  mel("file -rename \"" + file.string() + "\"; file -s");
  // Every storable plug, compounds and their children, in attribute order.
  EXPECT_NE(SavingNode::asked.find("st sc al ti tir tig tib sp spx spy spz"), std::string::npos) << SavingNode::asked;
  const std::string written = text(file);
  EXPECT_NE(written.find("setAttr \".st\" 7;"), std::string::npos) << written;  // set while asked
  EXPECT_EQ(written.find(".sc\""), std::string::npos) << written;               // refused
  EXPECT_NE(written.find("setAttr \".al\" 0.5;"), std::string::npos) << written;  // asked for at its default
  EXPECT_NE(written.find("setAttr \".ti\" -type \"float3\" 0.5 0.25 0.125;"), std::string::npos) << written;
  EXPECT_EQ(written.find(".sp"), std::string::npos) << written;  // left to the host, at its default

  mel("file -f -o \"" + file.string() + "\"");
  EXPECT_EQ(plug("n.stamp").asInt(), 7);
  EXPECT_FLOAT_EQ(plug("n.scratch").asFloat(), 0.0f);
  EXPECT_FLOAT_EQ(plug("n.tintB").asFloat(), 0.125f);
}

TEST_F(PluginNodeFilesTest, DataHandlesCopyCompoundsAndRefuseOtherShapes) {
  mel("createNode savingNode -n a; createNode savingNode -n b; setAttr a.spot 1 2 3; setAttr a.scratch 4");
  MPlug spot = plug("a.spot");
  MStatus status;
  MDataHandle copy = spot.asMDataHandle(&status);
  ASSERT_TRUE(status);
  spot.child(0).setFloat(9.0f);  // a copy, not the plug
  EXPECT_FLOAT_EQ(copy.asFloat3()[0], 1.0f);
  // A point into a colour: child by child.
  ASSERT_TRUE(plug("b.tint").setMDataHandle(copy));
  EXPECT_FLOAT_EQ(plug("b.tintR").asFloat(), 1.0f);
  EXPECT_FLOAT_EQ(plug("b.tintB").asFloat(), 3.0f);
  spot.destructHandle(copy);

  // Through a connection; a float into a float.
  mel("connectAttr a.always b.scratch; setAttr a.always 0.25");
  MDataHandle fed = plug("b.scratch").asMDataHandle();
  ASSERT_TRUE(plug("b.always").setMDataHandle(fed));
  EXPECT_FLOAT_EQ(plug("b.always").asFloat(), 0.25f);
  // A compound into a number, and back, is refused and sets nothing.
  EXPECT_EQ(plug("b.stamp").setMDataHandle(plug("a.tint").asMDataHandle()), MS::kInvalidParameter);
  EXPECT_EQ(plug("b.tint").setMDataHandle(fed), MS::kInvalidParameter);
  EXPECT_EQ(plug("b.stamp").asInt(), 1);
  EXPECT_EQ(plug("b.tint").setMDataHandle(MDataHandle()), MS::kInvalidParameter);
}

TEST_F(PluginNodeFilesTest, AModifierRefusesAConnectionIntoADrivenDestination) {
  mel("createNode savingNode -n a; createNode savingNode -n b; createNode savingNode -n c");
  MDGModifier first;
  ASSERT_TRUE(first.connect(plug("a.always"), plug("c.scratch")));
  ASSERT_TRUE(first.doIt());
  MDGModifier second;
  ASSERT_TRUE(second.connect(plug("b.always"), plug("c.scratch")));  // queued
  EXPECT_FALSE(second.doIt());                                        // refused when done
  EXPECT_EQ(plug("c.scratch").source(), plug("a.always"));
  session().clearLog();

  MDGModifier cut;
  ASSERT_TRUE(cut.disconnect(plug("a.always"), plug("c.scratch")));
  ASSERT_TRUE(cut.doIt());
  EXPECT_FALSE(plug("c.scratch").isConnected());
  MDGModifier again;
  again.disconnect(plug("a.always"), plug("c.scratch"));
  EXPECT_FALSE(again.doIt());  // nothing left to disconnect
  ASSERT_TRUE(second.connect(plug("b.always"), plug("c.scratch")));
  EXPECT_TRUE(second.doIt());  // free now
  EXPECT_EQ(plug("c.scratch").source(), plug("b.always"));
}
