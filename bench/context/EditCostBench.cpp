// One attribute edit and the scene update that follows, as an IPR sees
// every change the user makes: in a scene of 10 objects and in a scene of
// 10,000. The cost must follow what the edit dirtied, not the scene: the
// goal is at most twice the small scene's time in the large one.
//
// BM_EditAndUpdate/<objects> times one edit (a transform moved through the
// host's API) and the update on the main thread. The scene is half lights,
// half meshes assigned to the default shading group, each under a
// transform of its own. The second run reports ratio_to_10: its time per
// edit over the first run's.

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <mayahost/Session.h>

#include "BenchHost.h"
#include "context/MarloxContext.h"
#include "shell/MayaUtils.h"
#include "shell/RenderDevices.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

// Seconds per edit of the 10-object run, for the ratio of the next run.
double smallSceneSeconds = 0.0;

// n objects: lights and meshes in turn, each under its own transform.
void makeScene(int objects) {
  std::string script;
  for (int i = 0; i < objects; ++i) {
    const std::string t = "t" + std::to_string(i);
    script += "createNode transform -n " + t + ";";
    if (i % 2 == 0) {
      script += "createNode pointLight -n s" + std::to_string(i) + " -p " + t + ";";
    } else {
      script += "createNode mesh -n s" + std::to_string(i) + " -p " + t + ";";
      script += "sets -e -forceElement initialShadingGroup s" + std::to_string(i) + ";";
    }
  }
  session().runMel(script);
}

void BM_EditAndUpdate(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  BenchHost host;
  makeScene(objects);
  MarloxContext context;
  if (!context.buildScene(false, false, true)) {
    state.SkipWithError("no render context");
    return;
  }
  // The edits move a few transforms in turn.
  std::vector<MPlug> plugs;
  for (int i = 0; i < 4 && i < objects; ++i)
    plugs.push_back(MFnDependencyNode(getNodeByName(("t" + std::to_string(i)).c_str())).findPlug("translateX", true));
  const auto never = [] { return false; };
  double value = 0.0;
  std::size_t k = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    plugs[k++ % plugs.size()].setValue(value += 1.0);
    benchmark::DoNotOptimize(context.updateScene(true, never));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(context.objectCount());
  if (objects <= 10) {
    smallSceneSeconds = seconds;
  } else if (smallSceneSeconds > 0) {
    state.counters["ratio_to_10"] = seconds / smallSceneSeconds;
  }
  context.cleanScene();
}

BENCHMARK(BM_EditAndUpdate)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
