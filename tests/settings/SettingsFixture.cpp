/*
 * Gives each settings test a clean plug-in state and a short way into the host session. MEL runs
 * and log reads both go through the one current session. A test that needs the render-settings
 * node calls registerGlobalsNodeType first and createGlobalsNode second, because the node type
 * must be known before a node of it can be made. The scratch folder is made on first use, kept in
 * scratch_ for later calls and deleted in TearDown.
 */
#include "SettingsFixture.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <TolvanePelorin/qel_testing.h>

#include <mayahost/Session.h>

#include "PluginTestState.h"
#include "ScratchFolder.h"
#include "mel/Value.h"
#include "shell/MarloxGlobals.h"

namespace {
mayahost::Session& session() { return mayahost::Session::current(); }
}  // namespace

void SettingsTest::SetUp() {
  resetPluginTestState();
  unsetenv("QEL_MAYA_DISABLE_GPU");
}

void SettingsTest::TearDown() {
  clearPluginTestState();
  if (!scratch_.empty()) {
    // The error_code overload reports a file system failure in ec instead of throwing, so a folder
    // that cannot be removed does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
}

bool SettingsTest::registerGlobalsNodeType() {
  std::string error;
  if (!session().loadPlugin(SETTINGS_HOST_PLUGIN, &error)) {
    ADD_FAILURE() << "cannot load the host plug-in: " << error;
    return false;
  }
  MObject plugin = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin fn(plugin);
  MStatus status = fn.registerNode(MarloxGlobals::kTypeName, MarloxGlobals::id, MarloxGlobals::creator,
                                   MarloxGlobals::initialize);
  if (!status) {
    ADD_FAILURE() << "cannot register the render-settings node: " << status.errorString().asChar();
    return false;
  }
  return true;
}

MObject SettingsTest::createGlobalsNode() {
  mel(MarloxGlobals::kCreateNodeCommand);
  MSelectionList list;
  MObject node;
  // When the name is not found, node stays a null MObject, which callers test with isNull.
  if (list.add("TolvanePelorinGlobals") && list.length() > 0) list.getDependNode(0, node);
  return node;
}

std::string SettingsTest::mel(const std::string& source) {
  mayahost::MelResult result = session().runMel(source);
  EXPECT_TRUE(result.ok) << source << ": " << result.error;
  return result.value.isVoid() ? std::string() : result.value.asString();
}

bool SettingsTest::melOk(const std::string& source) { return session().runMel(source).ok; }

std::vector<std::string> SettingsTest::errors() const {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Error) out.push_back(e.text);
  return out;
}

std::vector<std::string> SettingsTest::warnings() const {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Warning) out.push_back(e.text);
  return out;
}

void SettingsTest::setControllers(const std::vector<os::VideoController>& controllers) {
  os::setVideoControllersForTesting(controllers);
}

std::string SettingsTest::scratchFolder() {
  if (scratch_.empty()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = makeScratchFolder("settings-" + std::string(info->test_suite_name()) + "-").string();
  }
  return scratch_;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // The old value is copied because later setenv calls may invalidate the pointer getenv returned.
  // had_ tells a variable that was unset from one set to an empty string.
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}
