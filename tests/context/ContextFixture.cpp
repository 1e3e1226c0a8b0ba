#include "ContextFixture.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <mayahost/Session.h>

#include "NodeTypeFromTable.h"
#include "PluginTestState.h"
#include "mel/Value.h"
#include "shell/MarloxGlobals.h"
#include "shell/MayaUtils.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

}  // namespace

void ContextTest::SetUp() {
  resetPluginTestState();
  for (const char* type : {"TolvanePelorinGlobals", "QELIES", "QELIBL", "QELEnvLight", "QELSky"})
    ASSERT_TRUE(registerNodeTypeFromTable(type, CONTEXT_HOST_PLUGIN, false)) << type;
  // Comes after the loop, because the settings node can be created only once its type is
  // registered.
  mel(MarloxGlobals::kCreateNodeCommand);
}

void ContextTest::TearDown() {
  // The context goes before the shared state that it was working with is cleared.
  if (context) context->cleanScene();
  context.reset();
  clearPluginTestState();
}

std::string ContextTest::mel(const std::string& source) {
  mayahost::MelResult result = session().runMel(source);
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value: a failed
  // command is reported and the test goes on.
  EXPECT_TRUE(result.ok) << source << ": " << result.error;
  return result.value.isVoid() ? std::string() : result.value.asString();
}

MObject ContextTest::node(const std::string& name) const { return getNodeByName(name.c_str()); }

MDagPath ContextTest::path(const std::string& name) const {
  MSelectionList list;
  MDagPath p;
  // An unknown name leaves the path default-constructed, which is not a valid path.
  if (list.add(name.c_str()) && list.length() > 0) list.getDagPath(0, p);
  return p;
}

std::string ContextTest::uuidOf(const std::string& name) const { return getNodeUUID(node(name)); }

void ContextTest::build(bool callbacksDisabled) {
  context->setCallbacksDisabled(callbacksDisabled);
  ASSERT_TRUE(context->buildScene(false, false, false));
}

bool ContextTest::update() { return context->updateScene(true, [] { return false; }); }

MarloxObject* ContextTest::objectOf(const std::string& name) const { return context->findObjectByPath(path(name)); }

std::vector<void*> ContextTest::sceneLights() const {
  qeltest::Object scene;
  if (!qeltest::object(context->sceneHandle(), &scene)) return {};
  return scene.lists["lights"];
}

std::vector<void*> ContextTest::sceneShapes() const {
  qeltest::Object scene;
  if (!qeltest::object(context->sceneHandle(), &scene)) return {};
  return scene.lists["shapes"];
}

std::vector<std::string> ContextTest::errors() const {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Error) out.push_back(e.text);
  return out;
}

std::vector<std::string> ContextTest::warnings() const {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Warning) out.push_back(e.text);
  return out;
}
