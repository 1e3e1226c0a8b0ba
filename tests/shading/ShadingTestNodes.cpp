/*
 * Defines small node classes with fixed, easily checked answers to the translation virtuals, and
 * registers them with the host plug-in. Registration has to succeed before a test's MEL can create
 * any of them. After that Maya makes the instances through the creators, and the overrides read
 * their own plugs and hand back values, shaders or a source node. The call counters are static, so
 * all instances share them and they must be reset between tests.
 */
#include "ShadingTestNodes.h"

#include <string>

#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MPlug.h>
#include <maya/MTypeId.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>

#include "NodeTypeFromTable.h"
#include "context/Scope.h"
#include "context/ShadingNode.h"

int TestNodes::valueCalls = 0;
int TestNodes::fileLoadedCalls = 0;

namespace {

// Has to run inside a type's initialize function, because addAttribute adds to the type being
// registered at that moment. createColor also makes the three children, so "outColor" brings
// outColorR, outColorG and outColorB.
MObject colorAttribute(const char* name, const char* shortName, bool output) {
  MFnNumericAttribute fn;
  MObject a = fn.createColor(name, shortName);
  if (output) {
    // An output can be neither set nor saved with the scene.
    fn.setWritable(false);
    fn.setStorable(false);
  }
  MPxNode::addAttribute(a);
  return a;
}

MPlug plugOf(const MObject& node, const char* name) { return MFnDependencyNode(node).findPlug(name, true); }

class TestValue : public Galvor::ValueNode {
 public:
  static void* creator() { return new TestValue; }
  static MStatus initialize() {
    colorAttribute("input", "in", false);
    colorAttribute("outColor", "oc", true);
    return MS::kSuccess;
  }
  // The override is not told which output was asked for, so an input of 0.1 0.2 0.3 gives that
  // same colour for each of them. Picking a single channel, such as outColorB, is left to the
  // caller.
  mxo::Value getValue(Galvor::Scope& scope) override {
    ++TestNodes::valueCalls;
    return scope.getValue(plugOf(thisMObject(), "input"));
  }
};

class TestShadowCatcher : public Galvor::ShaderNode {
 public:
  static void* creator() { return new TestShadowCatcher; }
  static MStatus initialize() {
    colorAttribute("outColor", "oc", true);
    return MS::kSuccess;
  }
  mxo::Shader getShader(Galvor::Scope& scope) override {
    mxo::Shader shader(scope.getMaterialSystem(), scope.getContext(), 1);
    shader.data()->shadowCatcher = true;
    return shader;
  }
};

class TestLayer : public Galvor::ShaderNode {
 public:
  static void* creator() { return new TestLayer; }
  static MStatus initialize() {
    colorAttribute("inShader", "ins", false);
    colorAttribute("displacement", "dsp", false);
    colorAttribute("outColor", "oc", true);
    return MS::kSuccess;
  }
  // The incoming shader is translated through the scope before this node's own diffuse is made.
  // The blend weight is fixed at 0.5.
  mxo::Shader getShader(Galvor::Scope& scope) override {
    const mxo::MaterialSystem ms = scope.getMaterialSystem();
    const mxo::Shader below = scope.getConnectedShader(plugOf(thisMObject(), "inShader"));
    return ms.shaderBlend(mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_DIFFUSE), below, mxo::Value(0.5f));
  }
  mxo::Shader getVolumeShader(Galvor::Scope& scope) override {
    return mxo::Shader::createPlain(scope.getMaterialSystem(), QEL_MATERIAL_NODE_VOLUME);
  }
  // Returns the source node itself, untranslated.
  MObject getDisplacementNode() override { return getConnectedSourceNode(plugOf(thisMObject(), "displacement")); }
};

class TestHook : public Galvor::Node {
 public:
  static void* creator() { return new TestHook; }
  static MStatus initialize() { return MS::kSuccess; }
  void onFileLoaded() override { ++TestNodes::fileLoadedCalls; }
};

}  // namespace

bool registerTestNodeTypes(const char* hostPlugin) {
  // A plug-in that is already loaded is kept, but the types below are registered on every call.
  if (MFnPlugin::findPlugin("TolvanePelorin").isNull()) {
    std::string error;
    if (!mayahost::Session::current().loadPlugin(hostPlugin, &error)) {
      ADD_FAILURE() << "cannot load the host plug-in: " << error;
      return false;
    }
  }
  // Looked up afresh, since the plug-in may have been loaded only just now.
  MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin plugin(pluginObject);
  const MString shader("shader/surface");
  const MString texture("utility/general");
  struct Row {
    const char* name;
    unsigned int id;
    MCreatorFunction creator;
    MInitializeFunction initialize;
    const MString* classification;
  };
  // The ids must differ from one another, and they lie in the range Maya leaves for internal use,
  // up to 0x7ffff.
  const Row rows[] = {
      {"testValue", 0x7f001, &TestValue::creator, &TestValue::initialize, &texture},
      {"testShadowCatcher", 0x7f002, &TestShadowCatcher::creator, &TestShadowCatcher::initialize, &shader},
      {"testLayer", 0x7f003, &TestLayer::creator, &TestLayer::initialize, &shader},
      {"testHook", 0x7f004, &TestHook::creator, &TestHook::initialize, &texture},
  };
  for (const Row& row : rows) {
    // The first refused type ends the function, and the rows before it stay registered.
    // ADD_FAILURE does not stop the test, so the false result is what lets the caller's ASSERT do
    // it.
    if (!plugin.registerNode(row.name, MTypeId(row.id), row.creator, row.initialize, MPxNode::kDependNode,
                             row.classification)) {
      ADD_FAILURE() << "cannot register " << row.name;
      return false;
    }
  }
  // The plug-in's own displacement node type, from its registration row.
  return registerNodeTypeFromTable("QELDisplacement", hostPlugin, false);
}
