#include "ShadingFixture.h"

#include <cmath>

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <mayahost/Session.h>

#include "PluginTestState.h"
#include "ScratchFolder.h"
#include "ShadingTestNodes.h"
#include "mel/Value.h"
#include "shell/Log.h"
#include "shell/MayaUtils.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

std::vector<std::string> linesOf(mayahost::LogKind kind) {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

}  // namespace

// A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs.
// TearDown must therefore cope with a setup that stopped halfway, such as one without a valid
// scope.
void ShadingTest::SetUp() {
  resetPluginTestState();
  session().setMode(MGlobal::kInteractive);
  addLogSink(&logToDisplayInfo, kLogLevelInfo);
  TestNodes::resetCounts();
  ASSERT_TRUE(registerTestNodeTypes(SHADING_HOST_PLUGIN));
  ASSERT_TRUE(context->initialize());
  scope = context->scope();
  ASSERT_TRUE(scope.isValid());
}

void ShadingTest::TearDown() {
  // The scope came from the context, so it is let go before the context is cleaned and destroyed.
  scope.reset();
  if (context) context->cleanScene();
  context.reset();
  clearPluginTestState();
  resetLogSinks();
  if (!scratch_.empty()) {
    std::error_code ec;
    // The error_code overload does not throw, so a folder that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(scratch_, ec);
  }
}

// A failing script is recorded without stopping the caller, as ASSERT cannot be used in a function
// that returns a value.
std::string ShadingTest::mel(const std::string& source) {
  mayahost::MelResult result = session().runMel(source);
  EXPECT_TRUE(result.ok) << source << ": " << result.error;
  return result.value.isVoid() ? std::string() : result.value.asString();
}

MObject ShadingTest::node(const std::string& name) const { return getNodeByName(name.c_str()); }

// An unknown name gives a null plug and no test failure.
MPlug ShadingTest::plug(const std::string& name) const {
  MSelectionList list;
  MPlug p;
  if (list.add(name.c_str()) && list.length() > 0) list.getPlug(0, p);
  return p;
}

std::vector<std::string> ShadingTest::warnings() const { return linesOf(mayahost::LogKind::Warning); }
std::vector<std::string> ShadingTest::errors() const { return linesOf(mayahost::LogKind::Error); }
std::vector<std::string> ShadingTest::infos() const { return linesOf(mayahost::LogKind::Info); }

// Looks through lines of every kind, and a line that holds the text twice counts once.
std::size_t ShadingTest::linesWith(const std::string& text) const {
  std::size_t n = 0;
  for (const auto& e : session().log())
    if (e.text.find(text) != std::string::npos) ++n;
  return n;
}

mxo::Value ShadingTest::valueOf(const std::string& name, const std::string& output) {
  return scope.parseValue(node(name), output.c_str());
}

// Only the folder is made here, the file is left to the caller. Later calls in the same test share
// that folder.
std::string ShadingTest::scratchFile(const std::string& name) {
  if (scratch_.empty()) scratch_ = makeScratchFolder("shading_test_");
  return (scratch_ / name).string();
}

qeltest::Object rendererObject(const void* handle) {
  qeltest::Object o;
  qeltest::object(handle, &o);
  return o;
}

// An unknown handle has no inputs, so it ends in the same default Input as a name that was never
// set.
qeltest::Input inputOf(const void* node, const std::string& name) {
  qeltest::Object o = rendererObject(node);
  auto it = o.inputs.find(name);
  return it == o.inputs.end() ? qeltest::Input() : it->second;
}

qel_uint nodeTypeOf(const void* handle) {
  qeltest::Object o;
  return qeltest::object(handle, &o) && o.kind == "MaterialNode" ? o.type : 0;
}

std::size_t liveNodesOfType(qel_uint type) {
  std::size_t n = 0;
  for (const auto& o : qeltest::liveObjects("MaterialNode"))
    if (o.type == type) ++n;
  return n;
}

::testing::AssertionResult isConstant(const mxo::Value& value, float x, float y, float z, float w, float tolerance) {
  if (!value.isConstant()) return ::testing::AssertionFailure() << "a node value, not a constant";
  const float got[4] = {value.x, value.y, value.z, value.w}, want[4] = {x, y, z, w};
  // The negated comparison makes a NaN component fail, since NaN compares false with everything.
  // At the default tolerance 0.501 fails against 0.5.
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(got[i] - want[i]) <= tolerance))
      return ::testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3]
                                           << ") instead of (" << x << ", " << y << ", " << z << ", " << w << ")";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult holds(const qeltest::Input& input, float x, float y, float z, float w, float tolerance) {
  if (input.kind != "float4") return ::testing::AssertionFailure() << "an input of kind '" << input.kind << "'";
  const float want[4] = {x, y, z, w};
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(input.f[i] - want[i]) <= tolerance))
      return ::testing::AssertionFailure() << "(" << input.f[0] << ", " << input.f[1] << ", " << input.f[2] << ", "
                                           << input.f[3] << ") instead of (" << x << ", " << y << ", " << z << ", "
                                           << w << ")";
  return ::testing::AssertionSuccess();
}
