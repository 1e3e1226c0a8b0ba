// The IPR's edit latency: the time from a material colour set with setAttr
// to the first Render View update that shows it, at 64 x 64 pixels, in a
// scene of 10 objects and in one of 10,000, both in one run. The edited
// material is the sphere's own, in front of the camera; the cubes behind it
// keep the default material, so the edit dirties one object.
//
// Goal: large_over_small, the 10,000-object scene's median latency over
// the 10-object scene's, at most 2: the update follows the dirty set, not
// the size of the scene. small_median_ms and large_median_ms are the two
// median latencies.
//
// Each edit is made with the IPR idle (its passes complete), as a user
// edits after looking at the image; the host's event loop runs the timers
// at their periods (the render thread's main-thread work) and the idle
// queue (the Render View update) as fast as it can turn.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <mayahost/RenderView.h>
#include <mayahost/Session.h>

#include "BenchHost.h"
#include "render/MarloxCmd.h"
#include "render/MarloxIpr.h"
#include "render/RenderSessions.h"
#include "shell/MarloxGlobals.h"
#include "shell/MarloxThread.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSize = 64;
constexpr int kEdits = 15;

mayahost::Session& session() { return mayahost::Session::current(); }

void mel(const std::string& source) { session().runMel(source); }

// The host's event loop until done, or false after the seconds.
bool serve(const std::function<bool()>& done, double seconds = 120.0) {
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  while (!done()) {
    const Clock::time_point now = Clock::now();
    if (now - start > std::chrono::duration<double>(seconds)) return false;
    session().drainIdle();
    session().pumpTimersFor(std::chrono::duration<double>(now - last).count());
    last = now;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

MarloxIpr* ipr() { return globalIpr().get(); }

bool idle() { return ipr() && !ipr()->updatePending() && session().idleQueueSize() == 0 && ipr()->copiedPassCount() >= 2; }

// The colour shown at the image's centre: 0 red, 1 green.
int shownColour() {
  const std::vector<float> p = mayahost::renderViewPixel(kSize / 2, kSize / 2);
  return p[0] >= p[1] ? 0 : 1;
}

// A scene of `objects` objects: the edited sphere in front of the camera
// and small cubes on a grid behind it. (The host stand-in takes minutes to
// make 10,000 cubes: its set membership grows by a scan per member.)
void makeScene(int objects) {
  session().newScene();
  MGlobal::executeCommand(MarloxGlobals::kCreateNodeCommand);
  mel("setAttr defaultResolution.width " + std::to_string(kSize) + "; setAttr defaultResolution.height " +
      std::to_string(kSize) + ";");
  mel("setAttr TolvanePelorinGlobals.completionCriteriaType 0; setAttr TolvanePelorinGlobals.completionCriteriaIterations 2;");
  mel("polySphere -r 10 -n ball; shadingNode -asShader lambert -n editMat;"
      "sets -renderable true -noSurfaceShader true -empty -name editSG;"
      "connectAttr editMat.outColor editSG.surfaceShader; sets -e -forceElement editSG ball;"
      "setAttr editMat.color -type double3 1 0 0;");
  mel("int $n = " + std::to_string(objects - 1) +
      ";\n"
      "for ($i = 0; $i < $n; $i++) {\n"
      "  string $c[] = `polyCube -w 0.5 -h 0.5 -d 0.5 -n (\"c\" + $i)`;\n"
      "  setAttr ($c[0] + \".translate\") (($i % 100) - 50) (($i / 100) % 100 - 50) -60;\n"
      "}\n");
}

// The median latency of kEdits edits, in milliseconds; meshes: the meshes
// the scene holds.
double measure(int objects, double& meshes) {
  makeScene(objects);
  mayahost::MelResult listed = session().runMel("size(`ls -type mesh`);");
  meshes = listed.ok ? listed.value.asInt() : 0;
  mel("marlox -ipr -s -w " + std::to_string(kSize) + " -h " + std::to_string(kSize) + " -cam persp;");
  if (!ipr() || !serve(idle)) return -1;
  std::vector<double> latencies;
  for (int i = 0; i < kEdits; ++i) {
    const int colour = shownColour() == 0 ? 1 : 0;
    const std::size_t recordsBefore = mayahost::renderViewUpdates().size();
    const Clock::time_point edit = Clock::now();
    mel(colour == 0 ? "setAttr editMat.color -type double3 1 0 0;" : "setAttr editMat.color -type double3 0 1 0;");
    if (!serve([&] { return shownColour() == colour; })) return -1;
    // The first update after the edit that showed it is the last one made.
    const std::vector<mayahost::RenderViewUpdate> records = mayahost::renderViewUpdates();
    Clock::time_point shown = Clock::now();
    for (std::size_t r = records.size(); r-- > recordsBefore;)
      if (records[r].kind == mayahost::RenderViewUpdate::Kind::Pixels && records[r].applied) {
        shown = records[r].shown;
        break;
      }
    latencies.push_back(std::chrono::duration<double, std::milli>(shown - edit).count());
    if (!serve(idle)) return -1;
  }
  mel("marlox -ipr -st;");
  std::sort(latencies.begin(), latencies.end());
  return latencies[latencies.size() / 2];
}

void BM_IprEditLatency(benchmark::State& state) {
  BenchHost host;
  session().setMode(MGlobal::kInteractive);
  MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin plugin(pluginObject);
  plugin.registerCommand(MarloxCmd::kCommandName, &MarloxCmd::creator, &MarloxCmd::newSyntax);
  Galvor::MarloxThread::setUseThread(true);
  double small = 0, large = 0, smallMeshes = 0, largeMeshes = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    small = measure(10, smallMeshes);
    large = measure(10000, largeMeshes);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (small <= 0 || large <= 0) state.SkipWithError("an edit was not shown");
    if (smallMeshes != 10 || largeMeshes != 10000) state.SkipWithError("the scenes do not hold their objects");
  }
  state.counters["small_median_ms"] = small;
  state.counters["large_median_ms"] = large;
  state.counters["large_over_small"] = small > 0 ? large / small : 0;
  state.counters["small_meshes"] = smallMeshes;
  state.counters["large_meshes"] = largeMeshes;
  destroyRenderSessions();
  Galvor::MarloxThread::setUseThread(false);
  plugin.deregisterCommand(MarloxCmd::kCommandName);
}

}  // namespace

BENCHMARK(BM_IprEditLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
