// Plug-in modules: loading, registrations, commands, nodes, unloading, leaks.
#include <maya/MFnDependencyNode.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include "HostFixture.h"

namespace {

// Loads test plug-in modules into the host session and checks what they register, how their nodes
// and commands behave, and what remains once they are unloaded. The fixture only adds the search
// path; each test loads its own module, so that loading itself can be checked. Later steps build
// on earlier ones within a test: nodes decide whether an unforced unload is allowed, and the leak
// list is read after the module has gone.
class PluginTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    session().addPluginSearchPath(MAYA_TEST_PLUGIN_DIR);
  }
};

}  // namespace

TEST_F(PluginTest, LoadsByNameAndRegisters) {
  // The bare name resolves to a full path through the search folder added in SetUp, before
  // anything has been loaded.
  EXPECT_EQ(session().findPluginFile("testPlugin"), std::string(MAYA_TEST_PLUGIN_DIR) + "/testPlugin.so");
  EXPECT_EQ(mel("loadPlugin testPlugin").asStringArray(), (std::vector<std::string>{"testPlugin"}));
  EXPECT_TRUE(session().isPluginLoaded("testPlugin"));
  EXPECT_EQ(mel("pluginInfo -q -loaded testPlugin").asInt(), 1);
  EXPECT_EQ(mel("pluginInfo -q -vendor testPlugin").asString(), "Test Vendor");
  EXPECT_EQ(mel("pluginInfo -q -version testPlugin").asString(), "1.2.3");
  EXPECT_EQ(mel("pluginInfo -q -path testPlugin").asString(), std::string(MAYA_TEST_PLUGIN_DIR) + "/testPlugin.so");
  EXPECT_EQ(mel("pluginInfo -q -listPlugins").asStringArray(), (std::vector<std::string>{"testPlugin"}));
  EXPECT_EQ(mel("pluginInfo -q -dependNode testPlugin").asStringArray(), (std::vector<std::string>{"testNode"}));
  MObject pluginObject = MFnPlugin::findPlugin("testPlugin");
  MFnPlugin fn(pluginObject);
  EXPECT_EQ(fn.name(), "testPlugin");
  EXPECT_EQ(fn.loadPath(), MAYA_TEST_PLUGIN_DIR);
  EXPECT_TRUE(MFnPlugin::isNodeRegistered("testNode"));

  // The module's scripts folder joins the script path: its procedures load on first call.
  auto folders = session().scriptFolders();
  EXPECT_NE(std::find(folders.begin(), folders.end(), std::string(MAYA_TEST_SCRIPTS_DIR)), folders.end());
  EXPECT_EQ(mel("testAutoProc()").asString(), "auto");

  // Its scene callback runs.
  session().newScene();
  EXPECT_EQ(MGlobal::optionVarIntValue("testPluginAfterNew"), 1);

  EXPECT_NE(melError("loadPlugin noSuchPlugin").find("was not found"), std::string::npos);
}

TEST_F(PluginTest, NodesComputeAndCommandsParse) {
  ASSERT_TRUE(session().loadPlugin("testPlugin"));
  // No name is given, so the host builds one from the type name and a number.
  EXPECT_EQ(mel("createNode testNode").asString(), "testNode1");
  MSelectionList l;
  l.add("testNode1");
  MObject node;
  l.getDependNode(0, node);
  MFnDependencyNode fn(node);
  EXPECT_EQ(fn.typeName(), "testNode");
  EXPECT_EQ(fn.typeId().id(), 0x0012345u);
  EXPECT_TRUE(node.hasFn(MFn::kPluginDependNode));
  EXPECT_TRUE(node.hasFn(MFn::kDependencyNode));
  ASSERT_NE(fn.userNode(), nullptr);
  EXPECT_EQ(fn.userNode()->name(), "testNode1");
  // Checks the link both ways: the function set leads to the plug-in's own object, and that object
  // leads back to the same node.
  EXPECT_EQ(fn.userNode()->thisMObject(), node);

  // output = input * 2, also through a connection into input.
  mel("setAttr testNode1.input 3");
  EXPECT_EQ(mel("getAttr testNode1.output").asFloat(), 6.0);
  mel("setAttr testNode1.input 50");  // limited to 10
  // The input is limited before it is doubled, so 50 becomes 10 and the output is 20, not 100.
  EXPECT_FLOAT_EQ(fn.findPlug("output", true).asFloat(), 20.0f);
  mel("createNode network -n drv; addAttr -ln v -at double drv; setAttr drv.v 1.5; connectAttr drv.v testNode1.input");
  // The connected 1.5 replaces the 50 set earlier, giving 3. The plug is looked up as "out" here
  // and as "output" above, so both names must resolve.
  EXPECT_FLOAT_EQ(fn.findPlug("out", true).asFloat(), 3.0f);

  EXPECT_EQ(mel("testCmd -number 21").asInt(), 42);
  EXPECT_EQ(mel("testCmd -n 1").asInt(), 2);
  // A number an int cannot hold is refused, not wrapped (the command then reads 0).
  EXPECT_EQ(mel("testCmd -n 3000000000").asInt(), 0);
  // Values given with flags come back first, in the order given, followed by the object.
  EXPECT_EQ(mel("testCmd -s a -str b obj1").asStringArray(), (std::vector<std::string>{"a", "b", "obj1"}));
  EXPECT_EQ(mel("testCmd -q").asString(), "query");
  EXPECT_EQ(melError("testCmd -nope"), "line 1: Invalid flag '-nope'");
  EXPECT_NE(melError("testCmd -number").find("must be passed an int argument"), std::string::npos);
  EXPECT_NE(melError("testCmd a b c").find("Too many objects"), std::string::npos);
  std::string e = melError("testCmd -number -4");
  // The command's own message is looked for in the log, while the error text returned to the
  // caller only has to name the command.
  EXPECT_TRUE(session().logContains("testCmd: negative number"));
  EXPECT_NE(e.find("testCmd"), std::string::npos);
  // The short and long names reach the command table's syntax.
  const mel::CommandSyntax* syntax = session().interpreter().commandSyntax("testCmd");
  ASSERT_NE(syntax, nullptr);
  // The syntax table holds an entry under each spelling of a flag, with the number of arguments it
  // takes: one for number, none for query.
  EXPECT_EQ(syntax->flagArgCount.at("number"), 1);
  EXPECT_EQ(syntax->flagArgCount.at("n"), 1);
  EXPECT_EQ(syntax->flagArgCount.at("query"), 0);
  int result = 0;
  EXPECT_TRUE(MGlobal::executeCommand("testCmd -n 5", result));
  EXPECT_EQ(result, 10);
}

TEST_F(PluginTest, UnloadRefusesWhileNodesExistUnlessForced) {
  ASSERT_TRUE(session().loadPlugin("testPlugin"));
  // The values are set before the unload so that the label can be read back once the node's type
  // is gone.
  mel("createNode testNode -n keep; setAttr keep.input 4; setAttr -type \"string\" keep.label \"kept\"");
  std::string error;
  EXPECT_FALSE(session().unloadPlugin("testPlugin", false, &error));
  // The refusal has to name the node that blocks it, so the user can find it.
  EXPECT_NE(error.find("keep"), std::string::npos) << error;
  EXPECT_TRUE(session().isPluginLoaded("testPlugin"));
  // The pair counts nodes created and nodes destroyed. {1, 0} shows that the refused unload left
  // the node alive and the command usable.
  EXPECT_EQ(mel("testCmd -counts").asIntArray(), (std::vector<int>{1, 0}));

  mel("unloadPlugin -f testPlugin");
  EXPECT_FALSE(session().isPluginLoaded("testPlugin"));
  EXPECT_TRUE(session().leaks().empty()) << session().leaks().front();
  // The node stays as an unknown node with its values.
  EXPECT_EQ(mel("nodeType keep").asString(), "unknown");
  EXPECT_EQ(mel("getAttr keep.label").asString(), "kept");
  EXPECT_EQ(melError("testCmd -n 1"), "line 1: Cannot find procedure \"testCmd\".");
  EXPECT_EQ(melError("createNode testNode"), "line 1: Unknown object type: testNode");
  // Callbacks the module registered must be gone too, or the session would later call into
  // unloaded code.
  EXPECT_EQ(session().callbackCount(), 0u);

  // Loading again gives a fresh module: nothing of the old one survives.
  ASSERT_TRUE(session().loadPlugin(std::string(MAYA_TEST_PLUGIN_DIR) + "/testPlugin.so"));
  mel("createNode testNode -n again");
  // The counts start over: if the old module's state had survived, the node made before the forced
  // unload would be included and the first number would be at least 2.
  EXPECT_EQ(mel("testCmd -counts").asIntArray(), (std::vector<int>{1, 0}));
  mel("delete again");
  EXPECT_EQ(mel("testCmd -counts").asIntArray(), (std::vector<int>{1, 1}));
  // With its node deleted, the module unloads without force, unlike the first attempt above.
  EXPECT_TRUE(session().unloadPlugin("testPlugin"));
}

TEST_F(PluginTest, FailedInitializeUnloadsAndListsLeaks) {
  std::string error;
  EXPECT_FALSE(session().loadPlugin("testPluginFailingInit", &error));
  EXPECT_EQ(error, "initializePlugin function failed (testPluginFailingInit)");
  EXPECT_TRUE(session().logContains("// Error: initializePlugin function failed (testPluginFailingInit) //"));
  EXPECT_FALSE(session().isPluginLoaded("testPluginFailingInit"));
  auto leaks = session().leaks();
  // The module registered these three things before its initialization failed. The size is
  // asserted first because the lines below index the list.
  ASSERT_EQ(leaks.size(), 3u);
  EXPECT_EQ(leaks[0], "command testCmd (testPluginFailingInit)");
  EXPECT_EQ(leaks[1], "node type testNode (testPluginFailingInit)");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the callback's description is left open.
  EXPECT_EQ(leaks[2].rfind("callback ", 0), 0u) << leaks[2];
  // Being listed as a leak does not mean still being registered: the host has removed the command
  // and the callback itself.
  EXPECT_FALSE(session().interpreter().hasCommand("testCmd"));
  EXPECT_EQ(session().callbackCount(), 0u);
  session().newScene();  // the removed callback is not called into an unloaded module
}

TEST_F(PluginTest, UnloadListsWhatThePluginLeftBehind) {
  ASSERT_TRUE(session().loadPlugin("testPluginLeaky"));
  // Leftover registrations do not make the unload fail; they are only reported in the leak list
  // afterwards.
  ASSERT_TRUE(session().unloadPlugin("testPluginLeaky"));
  auto leaks = session().leaks();
  ASSERT_EQ(leaks.size(), 2u);
  EXPECT_EQ(leaks[0], "command testCmd (testPluginLeaky)");
  EXPECT_EQ(leaks[1].rfind("callback ", 0), 0u);
  EXPECT_FALSE(session().interpreter().hasCommand("testCmd"));
  // The list is still filled after being read, so it has to be emptied explicitly.
  session().clearLeaks();
  EXPECT_TRUE(session().leaks().empty());
}

TEST_F(PluginTest, ResetUnloadsEverything) {
  ASSERT_TRUE(session().loadPlugin("testPlugin"));
  mel("createNode testNode");
  // A node of the plug-in's type still exists here, which would block an unforced unload. Reset
  // has to remove the node, the module and its callbacks regardless.
  session().reset();
  EXPECT_TRUE(session().loadedPlugins().empty());
  EXPECT_EQ(mel("objExists testNode1").asInt(), 0);
  EXPECT_EQ(session().callbackCount(), 0u);
}
