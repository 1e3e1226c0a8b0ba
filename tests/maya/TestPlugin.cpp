// A tiny plug-in module for the host's own tests: a node type with a computed
// output, a command, and a scene callback. Built three ways:
//   TEST_PLUGIN_VARIANT 0: well behaved;
//   1: initializePlugin registers things and then fails;
//   2: uninitializePlugin forgets its command and its callback.
#include <maya/MArgDatabase.h>
#include <maya/MPlug.h>
#include <maya/MDataBlock.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>
#include <maya/MSceneMessage.h>
#include <maya/MSyntax.h>

#ifndef TEST_PLUGIN_VARIANT
#define TEST_PLUGIN_VARIANT 0
#endif

// A small Maya plug-in gives the host's tests something to load, use and unload. The host calls
// initializePlugin first, which registers the node, then the command, then the scene callback, and
// uninitializePlugin takes them out again through the same type id, command name and callback id.
// The node's two static counters are the link to the command: nodes bump them as they are made and
// destroyed, and the command reports them. The callback leaves its trace in an option variable
// instead.
PLUGIN_EXPORT const char* MApiVersion = "201700";

namespace {

class TestNode : public MPxNode {
 public:
  static void* creator() { return new TestNode; }
  // Runs once at registration. The attributes go into static members shared by all nodes of the
  // type, and they must be added before attributeAffects can tie input to output; that tie marks
  // output dirty when input changes, so compute runs again.
  static MStatus initialize() {
    MFnNumericAttribute n;
    input = n.create("input", "in", MFnNumericData::kFloat, 1.0);
    n.setMin(0.0);
    n.setMax(10.0);
    n.setKeyable(true);
    output = n.create("output", "out", MFnNumericData::kFloat, 0.0);
    // The value is derived, so nobody may set or connect into it, and scene files need not store
    // it.
    n.setWritable(false);
    n.setStorable(false);
    MFnTypedAttribute t;
    label = t.create("label", "lb", MFnData::kString);
    CHECK_MSTATUS_AND_RETURN_IT(addAttribute(input));
    CHECK_MSTATUS_AND_RETURN_IT(addAttribute(output));
    CHECK_MSTATUS_AND_RETURN_IT(addAttribute(label));
    return attributeAffects(input, output);
  }
  void postConstructor() override { ++constructed; }
  ~TestNode() override { ++destroyed; }
  MStatus compute(const MPlug& plug, MDataBlock& block) override {
    // Declining other plugs leaves them to the host's default handling.
    if (plug.attribute() != output) return MS::kUnknownParameter;
    float v = block.inputValue(input).asFloat();
    // Doubles the input: 3 gives 6.
    block.outputValue(output).set(v * 2.0f);
    block.setClean(plug);
    return MS::kSuccess;
  }
  static MObject input, output, label;
  static int constructed, destroyed;
};

MObject TestNode::input, TestNode::output, TestNode::label;
int TestNode::constructed = 0, TestNode::destroyed = 0;

class TestCmd : public MPxCommand {
 public:
  static void* creator() { return new TestCmd; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-n", "-number", MSyntax::kLong);
    s.addFlag("-s", "-str", MSyntax::kString);
    s.makeFlagMultiUse("-s");
    s.addFlag("-c", "-counts");
    s.enableQuery(true);
    s.setObjectType(MSyntax::kStringObjects, 0, 2);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    // Tested before query mode and -number, so -counts wins when flags are combined.
    if (db.isFlagSet("-counts")) {
      // Nodes made and destroyed so far.
      appendToResult(TestNode::constructed);
      appendToResult(TestNode::destroyed);
      return MS::kSuccess;
    }
    if (db.isQuery()) {
      setResult(MString("query"));
      return MS::kSuccess;
    }
    if (db.isFlagSet("-number")) {
      int n = db.flagArgumentInt("-number", 0);
      if (n < 0) {
        displayError("testCmd: negative number");
        return MS::kFailure;
      }
      setResult(n * 2);
      return MS::kSuccess;
    }
    // Repeated strings come first in the result, then the objects: "-s a -s b c" yields a, b, c.
    for (unsigned int i = 0; i < db.numberOfFlagUses("-s"); ++i) {
      MArgList use;
      db.getFlagArgumentList("-s", i, use);
      appendToResult(use.asString(0));
    }
    MStringArray objects;
    db.getObjects(objects);
    for (const auto& o : objects) appendToResult(o);
    return MS::kSuccess;
  }
};

// Kept from registration, since removal needs this id.
MCallbackId afterNew = 0;

void onAfterNew(void*) {
  MGlobal::setOptionVarValue("testPluginAfterNew", MGlobal::optionVarIntValue("testPluginAfterNew") + 1);
}

}  // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Test Vendor", "1.2.3", "Any");
  MStatus s = plugin.registerNode("testNode", MTypeId(0x0012345), TestNode::creator, TestNode::initialize,
                                  MPxNode::kDependNode, nullptr);
  CHECK_MSTATUS_AND_RETURN_IT(s);
  s = plugin.registerCommand("testCmd", TestCmd::creator, TestCmd::syntax);
  CHECK_MSTATUS_AND_RETURN_IT(s);
  afterNew = MSceneMessage::addCallback(MSceneMessage::kAfterNew, onAfterNew, nullptr, &s);
  CHECK_MSTATUS_AND_RETURN_IT(s);
#if TEST_PLUGIN_VARIANT == 1
  // Node, command and callback are all registered by now, and nothing here takes them back.
  return MS::kFailure;
#else
  return MS::kSuccess;
#endif
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  MStatus s = plugin.deregisterNode(MTypeId(0x0012345));
  CHECK_MSTATUS_AND_RETURN_IT(s);
#if TEST_PLUGIN_VARIANT != 2
  MMessage::removeCallback(afterNew);
  s = plugin.deregisterCommand("testCmd");
#endif
  return s;
}
