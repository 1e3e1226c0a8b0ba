// A batch render of twenty frames against one frame of the same small scene
// (a sphere on a plane, 64 x 36 pixels, 4 passes, colour and opacity as PNG
// files), both in each iteration of one run.
//
// Goals: twenty_over_one, the twenty frames' time over the one frame's, at
// most 21 (each frame after the first costs no more than a frame alone, the
// scene being translated once); heap_growth_bytes, the heap after frame 20
// less the heap after frame 1, 0: nothing accumulates from frame to frame.
//
// The heap is read by a command that the frames' post-render MEL runs, with
// every allocation of the process counted (HeapCounter.h). The stand-ins' records that keep every line or call they see by
// design (the host's Script Editor history and journal of executed
// commands, the renderer stand-in's call and deletion logs) are emptied
// just before each reading, so that what is compared is the memory of the
// plug-in and of the renderer's scene.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <maya/MArgList.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <mayahost/Session.h>
#include <mayahost/Testing.h>

#include <TolvanePelorin/qel_testing.h>

#include "BenchHost.h"
#include "HeapCounter.h"
#include "render/MarloxCmd.h"
#include "render/RenderSessions.h"


namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

// The heap after each frame of the running batch.
std::vector<long long> heapAfterFrame;

// benchHeapReading: run by the frames' post-render MEL.
class HeapReading : public MPxCommand {
 public:
  MStatus doIt(const MArgList&) override {
    session().clearLog();
    mayahost::testing::clearExecutedCommands();
    qeltest::clearCallLog();
    qeltest::clearDeletionLog();
    heapAfterFrame.push_back(benchheap::liveBytes());
    return MS::kSuccess;
  }
  static void* creator() { return new HeapReading(); }
};

// The scene, the plug-in's command and settings node in a fresh host session
// with a workspace folder of its own.
class BatchScene {
 public:
  BatchScene() {
    MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
    MFnPlugin plugin(pluginObject);
    plugin.registerCommand(MarloxCmd::kCommandName, &MarloxCmd::creator, &MarloxCmd::newSyntax);
    plugin.registerCommand("benchHeapReading", &HeapReading::creator);
    for (const char* mel : {
             "polyPlane -w 40 -h 40 -n ground;",
             "polySphere -r 8 -n ball;",
             "setAttr ball.translateY 8;",
             "setAttr defaultResolution.width 64;",
             "setAttr defaultResolution.height 36;",
             "setAttr defaultRenderGlobals.imageFormat 32;",
             "setAttr defaultRenderGlobals.startFrame 1;",
             "setAttr -type \"string\" defaultRenderGlobals.postRenderMel \"benchHeapReading\";",
             "setAttr TolvanePelorinGlobals.completionCriteriaType 0;",
             "setAttr TolvanePelorinGlobals.completionCriteriaIterations 4;",
         })
      session().runMel(mel);
    session().runMel("workspace -rootDirectory \"" + host_.folder() + "\";");
  }
  ~BatchScene() { destroyRenderSessions(); }
  BatchScene(const BatchScene&) = delete;
  BatchScene& operator=(const BatchScene&) = delete;

  // Renders frames 1 to last in one batch; its seconds.
  double render(int last) {
    session().runMel(std::string("setAttr defaultRenderGlobals.animation ") + (last > 1 ? "1" : "0") + ";");
    session().runMel("setAttr defaultRenderGlobals.endFrame " + std::to_string(last) + ";");
    heapAfterFrame.clear();
    heapAfterFrame.reserve(64);  // the readings themselves allocate nothing
    const auto start = std::chrono::steady_clock::now();
    const bool ok = session().runMel("marlox -batch;").ok;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok ? seconds : -1.0;
  }

 private:
  BenchHost host_;
};

void BM_BatchTwentyFramesAgainstOne(benchmark::State& state) {
  BatchScene scene;
  double one = 0, twenty = 0, growth = 0, first = 0;
  long long runs = 0;
  // A first batch lets the engine, the Python sender and the file writers
  // settle.
  scene.render(1);
  for (auto _ : state) {
    const double oneFrame = scene.render(1);
    const double twentyFrames = scene.render(20);
    if (oneFrame < 0 || twentyFrames < 0 || heapAfterFrame.size() != 20) {
      state.SkipWithError("the batch render failed");
      return;
    }
    one += oneFrame;
    twenty += twentyFrames;
    first += static_cast<double>(heapAfterFrame.front());
    growth += static_cast<double>(heapAfterFrame.back() - heapAfterFrame.front());
    ++runs;
    state.SetIterationTime(twentyFrames);
  }
  state.counters["one_frame_ms"] = one / runs * 1e3;
  state.counters["twenty_frames_ms"] = twenty / runs * 1e3;
  state.counters["twenty_over_one"] = twenty / one;
  state.counters["heap_after_frame_1_MB"] = first / runs / 1e6;
  state.counters["heap_growth_bytes"] = growth / runs;
}

}  // namespace

BENCHMARK(BM_BatchTwentyFramesAgainstOne)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
