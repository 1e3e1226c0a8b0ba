/*
 * Builds and removes the host state that each render test stands on, and turns that state into
 * plain strings and lists to compare. Setup runs in dependency order: node type, command, settings
 * node, then a scratch workspace, and makeScene later sets attributes on that node. MEL runs
 * through the session, and the log readers all filter that session's one log. While a render
 * thread works, runUntil plays the host's event loop on the calling thread.
 */
#include "RenderFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel_testing.h>

#include "NodeTypeFromTable.h"
#include "PluginTestState.h"
#include "ScratchFolder.h"
#include "context/RenderClock.h"
#include "mel/Value.h"
#include "render/MarloxCmd.h"
#include "render/RenderProgressBars.h"
#include "render/RenderSessions.h"
#include "shell/MarloxGlobals.h"
#include "shell/MarloxThread.h"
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

void RenderTest::SetUp() {
  resetPluginTestState();
  resetRenderCommandState();
  // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body but still calls
  // TearDown. The type has to be known before the settings node is created below.
  ASSERT_TRUE(registerNodeTypeFromTable("TolvanePelorinGlobals", RENDER_HOST_PLUGIN, false));
  MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin plugin(pluginObject);
  ASSERT_TRUE(plugin.registerCommand(MarloxCmd::kCommandName, &MarloxCmd::creator, &MarloxCmd::newSyntax));
  mel(MarloxGlobals::kCreateNodeCommand);
  scratch = makeScratchFolder("render-test-");
  ASSERT_FALSE(scratch.empty());
  mel("workspace -rootDirectory \"" + scratch.string() + "\";");
}

void RenderTest::TearDown() {
  // Sessions go first, while the state, clocks and scratch folder they may use are still there.
  destroyRenderSessions();
  resetRenderCommandState();
  RenderProgressBars::setClockForTests(nullptr);
  RenderClock::reset();
  clearPluginTestState();
  std::error_code ec;
  // The path is empty when SetUp stopped before making the folder. The error code keeps a failed
  // removal from throwing.
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
}

void RenderTest::startInteractive() {
  session().setMode(MGlobal::kInteractive);
  Galvor::MarloxThread::setUseThread(true);
}

std::string RenderTest::mel(const std::string& source) {
  // A failure is recorded but the test goes on, as a fatal ASSERT cannot be used in a function
  // that returns a value. Void results become an empty string.
  mayahost::MelResult result = session().runMel(source);
  EXPECT_TRUE(result.ok) << source << ": " << result.error;
  return result.value.isVoid() ? std::string() : result.value.asString();
}

bool RenderTest::tryMel(const std::string& source) { return session().runMel(source).ok; }

MObject RenderTest::node(const std::string& name) const { return getNodeByName(name.c_str()); }

MDagPath RenderTest::path(const std::string& name) const {
  MSelectionList list;
  MDagPath p;
  // An unknown name leaves the path as constructed, which is not valid.
  if (list.add(name.c_str()) && list.length() > 0) list.getDagPath(0, p);
  return p;
}

void RenderTest::makeScene(int width, int height, int passes) {
  // Large enough to fill much of the default camera's view from where it stands.
  mel("polySphere -r 10 -n ball;");
  mel("setAttr defaultResolution.width " + std::to_string(width) + ";");
  mel("setAttr defaultResolution.height " + std::to_string(height) + ";");
  // For example, makeScene(8, 6, 1) asks for an 8 x 6 image and one iteration.
  mel("setAttr TolvanePelorinGlobals.completionCriteriaType 0;");
  mel("setAttr TolvanePelorinGlobals.completionCriteriaIterations " + std::to_string(passes) + ";");
}

std::vector<std::string> RenderTest::errors() const { return linesOf(mayahost::LogKind::Error); }
std::vector<std::string> RenderTest::infos() const { return linesOf(mayahost::LogKind::Info); }
std::vector<std::string> RenderTest::warnings() const { return linesOf(mayahost::LogKind::Warning); }

bool RenderTest::logHas(const std::string& text) const { return session().logContains(text); }

bool RenderTest::hasErrorStartingWith(const std::string& text) const {
  for (const auto& e : errors())
    if (e.rfind(text, 0) == 0) return true;
  return false;
}

std::vector<std::string> RenderTest::filesBelow(const std::filesystem::path& folder) const {
  std::vector<std::string> out;
  std::error_code ec;
  // A missing folder counts as empty, so tests can check that nothing was written.
  if (!std::filesystem::exists(folder, ec)) return out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file()) out.push_back(std::filesystem::relative(entry.path(), folder).string());
  // Directory iteration has no fixed order; sorting makes the lists comparable.
  std::sort(out.begin(), out.end());
  return out;
}

bool RenderTest::runUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    session().processEvents();
    // Work queued for the main thread runs only when this thread serves it; a render waiting for
    // it would otherwise stall until the deadline.
    Galvor::MarloxThread::runMainThreadQueue();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
