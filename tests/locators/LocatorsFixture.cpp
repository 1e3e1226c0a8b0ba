/*
 * Puts the current host session into a fresh interactive state around each locator test, and
 * offers helpers that run MEL through it and report a script error as a test failure. The scratch
 * folder is made by the first file a test writes and removed at tear-down.
 */
#include "LocatorsFixture.h"

#include <filesystem>
#include <fstream>

#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <mayahost/Session.h>

#include "mel/Value.h"
#include "NodeTypeFromTable.h"
#include "ScratchFolder.h"

namespace {
mayahost::Session& session() { return mayahost::Session::current(); }
}  // namespace

void LocatorsTest::SetUp() {
  session().reset();
  session().setMode(MGlobal::kInteractive);
}

void LocatorsTest::TearDown() {
  // Overrides go before the count, so that textures they hold are not reported as leaks.
  mayahost::releaseGeometryOverrides();
  EXPECT_EQ(mayahost::liveTextureCount(), 0) << "a Viewport 2.0 texture was not released";
  session().reset();
  if (!scratch_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
}

bool LocatorsTest::registerType(const char* typeName) {
  return registerNodeTypeFromTable(typeName, LOCATORS_HOST_PLUGIN, true);
}

std::string LocatorsTest::create(const std::string& type) { return mel("createNode " + type); }

MObject LocatorsTest::node(const std::string& name) {
  MSelectionList list;
  MObject n;
  // A name that matches nothing leaves the returned MObject null.
  if (list.add(name.c_str()) && list.length() > 0) list.getDependNode(0, n);
  return n;
}

std::string LocatorsTest::mel(const std::string& source) {
  mayahost::MelResult result = session().runMel(source);
  // A function that returns a value cannot use a fatal ASSERT, so after a failed script the test
  // carries on with whatever value came back.
  EXPECT_TRUE(result.ok) << source << ": " << result.error;
  return result.value.isVoid() ? std::string() : result.value.asString();
}

std::string LocatorsTest::writeFile(const std::string& name, const std::string& contents) {
  if (scratch_.empty()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = makeScratchFolder("locators-" + std::string(info->test_suite_name()) + "-").string();
  }
  const std::string path = scratch_ + "/" + name;
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

std::vector<std::string> LocatorsTest::errors() const {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Error) out.push_back(e.text);
  return out;
}
