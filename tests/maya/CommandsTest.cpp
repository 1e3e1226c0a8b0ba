// The built-in commands and the host's error forms.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MSceneMessage.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include "HostFixture.h"

namespace fs = std::filesystem;

using CommandsTest = HostTest;

// Each failure must show up twice with the same text: as the error returned for the script, and in
// the session log wrapped as a MEL comment.
TEST_F(CommandsTest, HostErrorForms) {
  struct Case {
    const char* mel;
    const char* error;
  } cases[] = {
      {"noSuchCommand 1", "Cannot find procedure \"noSuchCommand\"."},
      {"createNode network -bogus 1", "Invalid flag '-bogus'"},
      {"getAttr nobody.tx", "No object matches name: nobody.tx"},
      {"createNode notAType", "Unknown object type: notAType"},
      {"select -r nobody", "No object matches name: nobody"},
      {"delete nobody", "No object matches name: nobody"},
  };
  for (const auto& c : cases) {
    std::string e = melError(c.mel);
    // Every script here is a single line, so the prefix is the same for all of them.
    EXPECT_EQ(e, std::string("line 1: ") + c.error) << c.mel;
    EXPECT_TRUE(session().logContains(std::string("// Error: line 1: ") + c.error + " //")) << session().logText();
  }
}

// The rows run in order on one node and build on each other: setting posY to 5 expects the 1 and 3
// left by the row before it. The table also pins conversions, with 7.9 cut to 7 for a long, 3
// clamped to the maximum of 1 for ratio, and 4 read back as the enum name b.
TEST_F(CommandsTest, SetAndGetAttrByType) {
  mel("createNode network -n n;"
      "addAttr -ln flag -at bool n; addAttr -ln count -at long n; addAttr -ln ratio -at double -min 0 -max 1 n;"
      "addAttr -ln label -dt \"string\" n; addAttr -ln names -dt stringArray n; addAttr -ln pos -at double3 n;"
      "addAttr -ln xf -at matrix n; addAttr -ln mode -at enum -en \"a:b=4:c\" n;");
  struct Case {
    const char* set;
    const char* get;
    mel::Value expected;
    const char* type;
  } cases[] = {
      {"setAttr n.flag true", "getAttr n.flag", mel::Value::fromInt(1), "bool"},
      {"setAttr n.count 7.9", "getAttr n.count", mel::Value::fromInt(7), "long"},
      {"setAttr n.ratio 3", "getAttr n.ratio", mel::Value::fromFloat(1), "double"},
      {"setAttr n.label -type \"string\" \"hi there\"", "getAttr n.label", mel::Value::fromString("hi there"),
       "string"},
      {"setAttr n.names -type stringArray 2 \"x\" \"y\"", "getAttr n.names", mel::Value::fromStringArray({"x", "y"}),
       "stringArray"},
      {"setAttr n.pos -type double3 1 2 3", "getAttr n.pos", mel::Value::fromFloatArray({1, 2, 3}), "double3"},
      {"setAttr n.posY 5", "getAttr n.pos", mel::Value::fromFloatArray({1, 5, 3}), "double3"},
      {"setAttr n.mode 4", "getAttr -asString n.mode", mel::Value::fromString("b"), "enum"},
  };
  for (const auto& c : cases) {
    mel(c.set);
    EXPECT_EQ(mel(c.get), c.expected) << c.set << " -> " << mel(c.get).toDisplayString();
    std::string g = c.get;
    // The plug is whatever follows the last space, so a query with a flag, such as getAttr
    // -asString n.mode, still yields n.mode.
    std::string plug = g.substr(g.rfind(' ') + 1);
    EXPECT_EQ(mel("getAttr -type " + plug).asString(), c.type) << plug;
  }
  mel("setAttr n.xf -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 4 5 6 1");
  auto m = mel("getAttr n.xf").asFloatArray();
  ASSERT_EQ(m.size(), 16u);
  // Matrices are stored row by row with the translation in the last row, so element 12 is the x
  // translation.
  EXPECT_EQ(m[12], 4);

  // A string needs its type spelled out, and the error has to name the missing flag. These checks
  // look for a fragment only, leaving the rest of the wording free.
  EXPECT_NE(melError("setAttr n.label \"no type\"").find("-type \"string\""), std::string::npos);
  // The count announces three strings but only one follows.
  EXPECT_NE(melError("setAttr n.names -type stringArray 3 \"x\"").find("count"), std::string::npos);
  mel("setAttr -lock true n.count");
  // A locked plug and a connected one are refused with the same message, which the flag check
  // below relies on too.
  EXPECT_NE(melError("setAttr n.count 1").find("locked or connected"), std::string::npos);
  EXPECT_EQ(mel("getAttr -lock n.count").asInt(), 1);
  mel("createNode network -n m; addAttr -ln src -at long m; connectAttr m.src n.flag");
  EXPECT_NE(melError("setAttr n.flag 0").find("locked or connected"), std::string::npos);
  // The flag was set to 1 earlier; reading 0 shows that the value now comes through the connection
  // from m.src.
  EXPECT_EQ(mel("getAttr n.flag").asInt(), 0);  // the source's value
}

TEST_F(CommandsTest, ConnectAttrRules) {
  mel("createNode network -n a; createNode network -n b; addAttr -ln x -at double a; addAttr -ln y -at double b;"
      "addAttr -ln z -at double b;");
  EXPECT_EQ(mel("connectAttr a.x b.y").asString(), "Connected a.x to b.y.");
  // b.y is already fed by a.x at this point, and without -f a second source is refused.
  EXPECT_NE(melError("connectAttr a.x b.y; connectAttr b.z b.y").find("already has an incoming connection"),
            std::string::npos);
  // With -f the old source is dropped, so the query lists b.z alone.
  mel("connectAttr -f b.z b.y");
  EXPECT_EQ(mel("listConnections -s true -d false -p true b.y").asStringArray(), (std::vector<std::string>{"b.z"}));
  // A message plug carries no value that a double could take.
  EXPECT_NE(melError("connectAttr a.message b.y").find("cannot be connected"), std::string::npos);
  mel("disconnectAttr b.z b.y");
  EXPECT_TRUE(mel("listConnections b.y").asStringArray().empty());
  EXPECT_NE(melError("disconnectAttr b.z b.y").find("no connection"), std::string::npos);
  // With -na each connection takes the next free element of the multi, so the same source may be
  // connected twice and fills two elements.
  mel("addAttr -ln many -at message -m b; connectAttr -na a.message b.many; connectAttr -na a.message b.many");
  EXPECT_EQ(mel("listConnections -p true b.many").asStringArray(), (std::vector<std::string>{"a.message", "a.message"}));
  EXPECT_EQ(mel("getAttr -size b.many").asInt(), 2);
}

TEST_F(CommandsTest, LsAndSelect) {
  mel("createNode network -n netA; createNode network -n netB; createNode script -n sc1;");
  EXPECT_EQ(mel("ls \"net*\"").asStringArray(), (std::vector<std::string>{"netA", "netB"}));
  EXPECT_EQ(mel("ls -type script").asStringArray(), (std::vector<std::string>{"sc1"}));
  // Several -type flags widen the filter, and a node has to match both a listed type and one of
  // the names: *B brings in netB, sc1 is named outright, and netA matches no name.
  EXPECT_EQ(mel("ls -type network -type script \"*B\" sc1").asStringArray(),
            (std::vector<std::string>{"netB", "sc1"}));
  // The pattern also fits perspShape, which the type filter drops. The -l flag turns the name into
  // a full path.
  EXPECT_EQ(mel("ls -type transform -l \"per*\"").asStringArray(), (std::vector<std::string>{"|persp"}));
  mel("select -r netA sc1");
  EXPECT_EQ(mel("ls -sl").asStringArray(), (std::vector<std::string>{"netA", "sc1"}));
  mel("select -add netB; select -d netA");
  // Selection order is kept: netA leaves the front and netB joins at the end, after sc1.
  EXPECT_EQ(mel("ls -sl").asStringArray(), (std::vector<std::string>{"sc1", "netB"}));
  MSelectionList active;
  MGlobal::getActiveSelectionList(active);
  // The API reads the same selection that the commands changed.
  EXPECT_EQ(active.length(), 2u);
  mel("select -cl");
  EXPECT_TRUE(mel("ls -sl").asStringArray().empty());
  MGlobal::selectByName("net*", MGlobal::kReplaceList);
  EXPECT_EQ(mel("ls -sl").asStringArray().size(), 2u);
  // objExists accepts a plug as well as a node, and answers 0 for a missing attribute instead of
  // raising an error.
  EXPECT_EQ(mel("objExists netA.message").asInt(), 1);
  EXPECT_EQ(mel("objExists netA.nothing").asInt(), 0);
  // A name already in use is made unique with a number, and the command returns the name actually
  // given.
  EXPECT_EQ(mel("rename netA netB").asString(), "netB1");
}

TEST_F(CommandsTest, OptionVarsAndEnvironment) {
  mel("optionVar -iv \"ivar\" 3 -fv \"fvar\" 0.5 -sv \"svar\" \"text\"");
  EXPECT_EQ(mel("optionVar -q \"ivar\"").asInt(), 3);
  EXPECT_EQ(mel("optionVar -q \"fvar\"").asFloat(), 0.5);
  EXPECT_EQ(MGlobal::optionVarStringValue("svar"), "text");
  // Each -sva appends one string to the array, even within a single command.
  mel("optionVar -sva \"list\" \"a\" -sva \"list\" \"b\"");
  EXPECT_EQ(mel("optionVar -q \"list\"").asStringArray(), (std::vector<std::string>{"a", "b"}));
  mel("optionVar -ca \"list\"");
  EXPECT_EQ(mel("optionVar -q \"list\"").asStringArray().size(), 0u);
  EXPECT_EQ(mel("optionVar -ex \"ivar\"").asInt(), 1);
  mel("optionVar -rm \"ivar\"");
  EXPECT_FALSE(MGlobal::optionVarExists("ivar"));
  // Querying a removed variable gives 0 and is no error.
  EXPECT_EQ(mel("optionVar -q \"ivar\"").asInt(), 0);
  MGlobal::setOptionVarValue("fromApi", 9);
  EXPECT_EQ(mel("optionVar -q fromApi").asInt(), 9);
  // Starts as true so that the false below can only have been written by the call.
  bool exists = true;
  EXPECT_EQ(MGlobal::optionVarIntValue("missing", &exists), 0);
  EXPECT_FALSE(exists);

  mel("putenv \"MAYAHOST_TEST_VAR\" \"v1\"");
  // The MEL command changes the environment of the process itself, so the C library sees the value
  // as well.
  EXPECT_STREQ(std::getenv("MAYAHOST_TEST_VAR"), "v1");
  EXPECT_EQ(mel("getenv \"MAYAHOST_TEST_VAR\"").asString(), "v1");
  EXPECT_EQ(mel("getenv \"MAYAHOST_SURELY_UNSET\"").asString(), "");
}

// The type of the result argument selects the overload of executeCommand, so one getAttr can be
// read as a double or as text.
TEST_F(CommandsTest, ExecuteCommandResultForms) {
  mel("createNode network -n r1; createNode network -n r2; addAttr -ln v -at double r1; setAttr r1.v 2.5");
  MStringArray names;
  EXPECT_TRUE(MGlobal::executeCommand("ls \"r?\"", names));
  ASSERT_EQ(names.length(), 2u);
  EXPECT_EQ(names[1], "r2");
  double d = 0;
  EXPECT_TRUE(MGlobal::executeCommand("getAttr r1.v", d));
  EXPECT_EQ(d, 2.5);
  MString s;
  EXPECT_TRUE(MGlobal::executeCommand("getAttr r1.v", s));
  EXPECT_EQ(s, "2.5");
  MDoubleArray t;
  EXPECT_TRUE(MGlobal::executeCommand("getAttr persp.translate", t));
  EXPECT_EQ(t.length(), 3u);
  // Emptied first because the log is compared as a whole, down to the last newline.
  session().clearLog();
  EXPECT_TRUE(MGlobal::executeCommand("objExists r1", true));  // echoed with its result
  EXPECT_EQ(session().logText(), "objExists r1\n// Result: 1 //\n");
  EXPECT_FALSE(MGlobal::executeCommand("getAttr r1.nothing", s));
  // Exactly one name is expected, so the session must have had no option variables beforehand.
  EXPECT_EQ(mel("optionVar -iv a 1; optionVar -ls").asStringArray(), (std::vector<std::string>{"a"}));
}

TEST_F(CommandsTest, DialogsAreAnsweredAndRecorded) {
  const char* dialog =
      "confirmDialog -title \"Q\" -message \"Go on?\" -button \"Yes\" -button \"No\" -defaultButton \"Yes\""
      " -cancelButton \"No\" -dismissString \"No\"";
  EXPECT_EQ(mel(dialog).asString(), "Yes");  // the default button
  // A queued answer takes precedence over the default button of the next dialog.
  session().queueDialogAnswer("No");
  EXPECT_EQ(mel(dialog).asString(), "No");
  // With neither a default button nor a dismiss string, the answer is the literal text dismiss.
  EXPECT_EQ(mel("confirmDialog -message \"x\" -button \"OK\"").asString(), "dismiss");
  auto d = session().dialogs();
  // Dialogs are recorded in the order they were raised, so index 1 is the one that took the queued
  // answer.
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[1].title, "Q");
  EXPECT_EQ(d[1].buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(d[1].answer, "No");
}

TEST_F(CommandsTest, ProgressWindowWithScriptedCancel) {
  // The scripted cancel stands in for a user: it is not yet seen after the opening or the first
  // edit, but is seen after the second.
  session().setProgressCancelAfter(2);
  mel("progressWindow -title \"Work\" -progress 0 -status \"start\" -isInterruptable true -maxValue 10");
  EXPECT_TRUE(session().progressWindow().open);
  EXPECT_EQ(mel("progressWindow -q -isCancelled").asInt(), 0);
  mel("progressWindow -e -progress 3");
  EXPECT_EQ(mel("progressWindow -query -isCancelled").asInt(), 0);
  mel("progressWindow -edit -step 20 -status \"more\"");  // clamped to the maximum
  // 3 plus a step of 20 would be 23, which is held at the maximum of 10.
  EXPECT_EQ(mel("progressWindow -q -progress").asInt(), 10);
  EXPECT_EQ(mel("progressWindow -q -ic").asInt(), 1);
  mel("progressWindow -endProgress");
  EXPECT_FALSE(session().progressWindow().open);
  auto h = session().progressHistory();
  // The opening, the two edits and the end each leave a record, while queries leave none; index 2
  // is the second edit.
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[2].status, "more");
  EXPECT_TRUE(h[2].cancelled);
  EXPECT_NE(melError("progressWindow -e -progress 1").find("No progress window"), std::string::npos);
}

TEST_F(CommandsTest, WorkspaceAndSceneFiles) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("mayahost_ws_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  mel("workspace -o \"" + dir.string() + "\"");
  // The root directory is returned with a trailing slash, the full name without one.
  EXPECT_EQ(mel("workspace -q -rd").asString(), dir.string() + "/");
  EXPECT_EQ(mel("workspace -q -fn").asString(), dir.string());
  mel("workspace -fileRule \"images\" \"renders\"");
  EXPECT_EQ(mel("workspace -fileRuleEntry \"images\"").asString(), "renders");
  EXPECT_EQ(mel("workspace -expandName \"renders/a.png\"").asString(), dir.string() + "/renders/a.png");

  // A scene file is MEL, read into a cleared scene between the open messages;
  // a failing statement is reported with its line and the rest still loads.
  fs::path scene = dir / "scene.ma";
  // The temporary stream is destroyed at the end of the statement, which closes the file, so its
  // contents are complete before it is opened as a scene.
  std::ofstream(scene) << "createNode network -n fromFile;\nconnectAttr nobody.x fromFile.y;\n"
                          "createNode network -n afterTheError;\n";
  // The callback is a plain function pointer, so its lambda can capture nothing and needs a static
  // to count in. It is zeroed because a static outlives one run of the test.
  static int opened = 0;
  opened = 0;
  MSceneMessage::addCallback(MSceneMessage::kAfterOpen, [](void*) { ++opened; });
  mel("createNode network -n before");
  // The open succeeds as a whole although the second statement in the file fails; that failure
  // appears only in the log.
  EXPECT_TRUE(session().runMel("file -open -f \"" + scene.string() + "\"").ok);
  EXPECT_TRUE(session().logContains("file: " + scene.string() + " line 2: No object matches name: nobody.x"))
      << session().logText();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(mel("objExists before").asInt(), 0);
  EXPECT_EQ(mel("objExists fromFile").asInt(), 1);
  EXPECT_EQ(mel("objExists afterTheError").asInt(), 1);
  EXPECT_EQ(mel("file -q -sn").asString(), scene.string());
  // Writing again truncates the file, so the second open must find the new node.
  std::ofstream(scene) << "createNode network -n clean;\n";
  mel("file -f -o \"" + scene.string() + "\"");
  EXPECT_EQ(mel("objExists clean").asInt(), 1);
  EXPECT_NE(melError("file -o \"" + (dir / "missing.ma").string() + "\"").find("File not found"), std::string::npos);
  fs::remove_all(dir);
}
