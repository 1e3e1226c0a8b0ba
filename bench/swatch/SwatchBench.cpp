// A hundred material swatches of 64 x 64 pixels in a row, as a shading
// editor asks for them one after the other: four materials in turn, four
// passes each, on the shared swatch scene, through the host's swatch loop
// with the render thread, after a first hundred.
//
// Goals: last_ten_over_first_ten, the mean time of swatches 91 to 100 over
// that of swatches 2 to 11, at most 1 (no swatch costs more than the ones
// before it); heap_growth_bytes, the heap after swatch 100 less the heap
// after swatch 1, 0 (flat memory: only the sphere's shader changes between
// swatches).
//
// Every allocation of the process is counted (HeapCounter.h). The
// stand-ins' records that keep every line or call by design (the
// Script Editor history, the journal of executed commands, the renderer
// stand-in's call and deletion logs) are emptied before each reading.

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MSwatchRenderRegister.h>
#include <maya/MTypeId.h>
#include <mayahost/Session.h>
#include <mayahost/Swatches.h>
#include <mayahost/Testing.h>

#include <TolvanePelorin/qel_testing.h>

#include "BenchHost.h"
#include "HeapCounter.h"
#include "render/MarloxMaterialSwatchRender.h"
#include "render/SwatchRenderContext.h"
#include "shell/MarloxThread.h"
#include "shell/Registrations.h"


namespace {

constexpr int kSwatches = 100;
constexpr int kResolution = 64;
const char* const kMaterials[] = {"red", "green", "blue", "grey"};

mayahost::Session& session() { return mayahost::Session::current(); }

long long heapNow() {
  session().clearLog();
  mayahost::testing::clearExecutedCommands();
  qeltest::clearCallLog();
  qeltest::clearDeletionLog();
  return benchheap::liveBytes();
}

// The materials, the swatch renderer and the render thread in an
// interactive session of their own.
class SwatchScene {
 public:
  SwatchScene() {
    session().setMode(MGlobal::kInteractive);
    Galvor::MarloxThread::setUseThread(true);
    MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
    MFnPlugin plugin(pluginObject);
    NodeClassifications classes;
    classes.appendSwatchSuffix();
    const NodeTypeRegistration* row = findNodeTypeRegistration("QELMaterial");
    const MString classification = classes.of(*row);
    ok_ = row && plugin.registerNode(row->typeName, MTypeId(row->typeId), row->creator, row->initialize, row->kind,
                                     &classification) &&
          MSwatchRenderRegister::registerSwatchRender(kSwatchRendererName, &MarloxMaterialSwatchRender::creator);
    const char* colours[] = {"1 0 0", "0 1 0", "0 0 1", "0.5 0.5 0.5"};
    for (int i = 0; i < 4; ++i) {
      const std::string name = kMaterials[i];
      ok_ = ok_ && session().runMel("createNode QELMaterial -n " + name + ";").ok &&
            session().runMel("setAttr " + name + ".color -type double3 " + colours[i] + ";").ok &&
            session().runMel("setAttr " + name + ".swatchIterations 4;").ok;
    }
  }
  ~SwatchScene() {
    for (int id : mayahost::pendingSwatches()) mayahost::discardSwatch(id);
    Galvor::MarloxThread::setUseThread(false);
    resetSwatchRenderContext();
  }
  SwatchScene(const SwatchScene&) = delete;
  SwatchScene& operator=(const SwatchScene&) = delete;

  bool ok() const { return ok_; }

  // One swatch through the host's loop; its seconds, or -1 when it did not
  // finish.
  double swatch(const char* material) {
    const auto start = std::chrono::steady_clock::now();
    const int id = mayahost::requestSwatch(material, kResolution);
    if (id == 0) return -1.0;
    const auto deadline = start + std::chrono::seconds(30);
    while (mayahost::iterateSwatches() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1.0;
      session().processEvents();
      Galvor::MarloxThread::runMainThreadQueue();
      std::this_thread::yield();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool finished = mayahost::swatchState(id) == mayahost::SwatchState::Finished;
    // The editor has taken the image.
    mayahost::forgetSwatch(id);
    return finished ? seconds : -1.0;
  }

 private:
  BenchHost host_;
  bool ok_ = false;
};

void BM_HundredSwatchesInARow(benchmark::State& state) {
  SwatchScene scene;
  if (!scene.ok()) {
    state.SkipWithError("the swatch scene could not be made");
    return;
  }
  double first = 0, mean = 0, early = 0, late = 0, heapFirst = 0, growth = 0;
  long long runs = 0;
  std::vector<double> times(kSwatches);
  // A first hundred lets the engine settle, the shader cache hold the four
  // materials and the host's records reach their working size.
  for (int i = 0; i < kSwatches; ++i) scene.swatch(kMaterials[i % 4]);
  for (auto _ : state) {
    long long afterFirst = 0;
    double total = 0;
    for (int i = 0; i < kSwatches; ++i) {
      times[i] = scene.swatch(kMaterials[i % 4]);
      if (times[i] < 0) {
        state.SkipWithError("a swatch did not finish");
        return;
      }
      total += times[i];
      if (i == 0) afterFirst = heapNow();
    }
    const long long afterLast = heapNow();
    first += times[0];
    for (int i = 1; i < kSwatches; ++i) mean += times[i] / (kSwatches - 1);
    for (int i = 1; i <= 10; ++i) early += times[i] / 10;
    for (int i = kSwatches - 10; i < kSwatches; ++i) late += times[i] / 10;
    heapFirst += static_cast<double>(afterFirst);
    growth += static_cast<double>(afterLast - afterFirst);
    ++runs;
    state.SetIterationTime(total);
  }
  state.counters["first_swatch_ms"] = first / runs * 1e3;
  state.counters["swatch_ms"] = mean / runs * 1e3;
  state.counters["last_ten_over_first_ten"] = late / early;
  state.counters["heap_after_swatch_1_MB"] = heapFirst / runs / 1e6;
  state.counters["heap_growth_bytes"] = growth / runs;
}

}  // namespace

BENCHMARK(BM_HundredSwatchesInARow)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
