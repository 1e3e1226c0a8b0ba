#include "NodesFixture.h"

#include <cstdio>
#include <set>

#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MTypeId.h>
#include <mayahost/Session.h>

#include "NodeTypeFromTable.h"
#include "PluginTestState.h"
#include "ScratchFolder.h"
#include "context/ShadingNode.h"
#include "mel/Value.h"
#include "shell/Log.h"
#include "shell/MarloxGlobals.h"
#include "shell/MayaUtils.h"
#include "shell/Registrations.h"
#include "wrapper/Value.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

std::vector<std::string> linesOf(mayahost::LogKind kind) {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

class TestValue : public Galvor::ValueNode {
 public:
  static void* creator() { return new TestValue; }
  static MStatus initialize() {
    MFnNumericAttribute fn;
    nodeType = fn.create("nodeType", "nt", MFnNumericData::kInt, 0);
    addAttribute(nodeType);
    outColor = fn.createColor("outColor", "oc");
    // The setters act on the attribute created last, so outColor alone becomes read-only and
    // unstored, while nodeType keeps its defaults.
    fn.setWritable(false);
    fn.setStorable(false);
    addAttribute(outColor);
    return MS::kSuccess;
  }
  mxo::Value getValue(Galvor::Scope& scope) override {
    const int type = MPlug(thisMObject(), nodeType).asInt();
    // Stopping at zero and below also keeps a negative int from becoming a huge unsigned type in
    // the cast.
    if (type <= 0) return mxo::Value();
    return mxo::Value(mxo::ValueNode(scope.getMaterialSystem(), static_cast<unsigned>(type)));
  }
  static MObject nodeType, outColor;
};

// Null objects until initialize() fills them, which the host calls when the type is registered.
MObject TestValue::nodeType, TestValue::outColor;

// The render-settings node (which scenes build from), the plug-in's shading
// rows and the test type, under the stand-in module.
bool registerNodeTypes() {
  if (!registerNodeTypeFromTable("TolvanePelorinGlobals", NODES_HOST_PLUGIN, false)) return false;
  for (const NodeTypeRegistration& row : nodeTypeRegistrations())
    if (row.phase == RegistrationPhase::ShadingNodes && !registerNodeTypeFromTable(row.typeName, NODES_HOST_PLUGIN, false))
      return false;
  MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin plugin(pluginObject);
  const MString utility("utility/general");
  return plugin.registerNode("testValue", MTypeId(0x7f301), &TestValue::creator, &TestValue::initialize,
                             MPxNode::kDependNode, &utility);
}

}  // namespace

void NodesTest::SetUp() {
  resetPluginTestState();
  session().setMode(MGlobal::kInteractive);
  addLogSink(&logToDisplayInfo, kLogLevelInfo);
  // A fatal failure here leaves SetUp at once and the test body is skipped, but TearDown still
  // runs, so it has to cope with a half-built fixture.
  ASSERT_TRUE(registerNodeTypes());
  mel(MarloxGlobals::kCreateNodeCommand);
  ASSERT_TRUE(context->initialize());
  scope = context->scope();
  ASSERT_TRUE(scope.isValid());
}

void NodesTest::TearDown() {
  // The scope came from the context, so it is dropped first; the scene is then cleaned while the
  // context still exists.
  scope.reset();
  if (context) context->cleanScene();
  context.reset();
  clearPluginTestState();
  resetLogSinks();
  if (!scratch_.empty()) {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of TearDown.
    std::filesystem::remove_all(scratch_, ec);
  }
}

std::string NodesTest::mel(const std::string& source) {
  mayahost::MelResult result = session().runMel(source);
  // A failure is recorded but does not stop the test; the caller then goes on with whatever value
  // came back.
  EXPECT_TRUE(result.ok) << source << ": " << result.error;
  return result.value.isVoid() ? std::string() : result.value.asString();
}

MObject NodesTest::node(const std::string& name) const { return getNodeByName(name.c_str()); }

MDagPath NodesTest::path(const std::string& name) const {
  MSelectionList list;
  MDagPath p;
  // An unknown name makes add() fail, and the default, invalid path is returned.
  if (list.add(name.c_str()) && list.length() > 0) list.getDagPath(0, p);
  return p;
}

MPlug NodesTest::plug(const std::string& name) const {
  MSelectionList list;
  MPlug p;
  if (list.add(name.c_str()) && list.length() > 0) list.getPlug(0, p);
  return p;
}

std::vector<std::string> NodesTest::errors() const { return linesOf(mayahost::LogKind::Error); }
std::vector<std::string> NodesTest::infos() const { return linesOf(mayahost::LogKind::Info); }

// Counts log entries of any kind; an entry holding the text twice still counts once.
std::size_t NodesTest::linesWith(const std::string& text) const {
  std::size_t n = 0;
  for (const auto& e : session().log())
    if (e.text.find(text) != std::string::npos) ++n;
  return n;
}

std::string NodesTest::scratchFile(const std::string& name) {
  if (scratch_.empty()) scratch_ = makeScratchFolder("nodes_test_");
  return (scratch_ / name).string();
}

qeltest::Object rendererObject(const void* handle) {
  qeltest::Object o;
  qeltest::object(handle, &o);
  return o;
}

std::string parameterOf(const mxo::Shader& shader, unsigned key) {
  const qeltest::Object o = rendererObject(shader.data()->supportMaterial);
  const std::string name = std::to_string(key);
  auto link = o.links.find("param." + name);
  // A link is looked up before a constant, so a key that has both reads as its linked node.
  if (link != o.links.end()) return "n " + std::to_string(rendererObject(link->second).type);
  auto it = o.params.find(name);
  if (it == o.params.end()) return std::string();
  const qeltest::Param& p = it->second;
  if (p.type == "uint") return "u " + std::to_string(p.u);
  std::string text = "f";
  char number[32];
  for (float v : p.f) {
    // %g drops trailing zeros: 0.5 and 1 come out as "f 0.5 1".
    std::snprintf(number, sizeof number, " %g", v);
    text += number;
  }
  return text;
}

std::vector<unsigned> keysOf(const mxo::Shader& shader) {
  const qeltest::Object o = rendererObject(shader.data()->supportMaterial);
  // The set merges a key found in both maps and sorts by number, so 9 comes before 10, unlike the
  // names as text.
  std::set<unsigned> keys;
  for (const auto& [name, param] : o.params) keys.insert(static_cast<unsigned>(std::stoul(name)));
  for (const auto& [name, link] : o.links)
    if (name.rfind("param.", 0) == 0) keys.insert(static_cast<unsigned>(std::stoul(name.substr(6))));
  return std::vector<unsigned>(keys.begin(), keys.end());
}
