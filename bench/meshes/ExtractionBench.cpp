// Mesh extraction of a 1,000,000-triangle mesh against memcpy of the same
// output bytes, in one run. The goal: the extraction fills its output at
// no less than half the bandwidth of memcpy.
//
// - BM_Memcpy/fresh copies the output bytes into a destination allocated
//   for each copy, as the extraction writes into buffers it allocates for
//   each group; BM_Memcpy/resident into one that stays, its pages in place.
// - BM_Extraction/own: translateMeshShapes with the renderer's mesh creation
//   refused (an injected status, caught): the extraction's own work, its
//   queries, buffers and hand-over call.
// - BM_Extraction/handover: translateMeshShapes as the plug-in runs it,
//   the renderer's copy of the mesh included.
// Reported: the output bytes per second, and each extraction's bandwidth
// as a fraction of each memcpy run's (of_memcpy_fresh, of_memcpy_resident). The host works out a mesh's normals and triangles once, when
// they are first asked for (a drawn mesh in the host has them already): a
// first extraction before the timed ones does that.

#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <maya/MSelectionList.h>

#include <TolvanePelorin/qel_testing.h>

#include "MeshBenchScene.h"
#include "context/MarloxContext.h"
#include "context/MeshTranslator.h"
#include "wrapper/MarloxException.h"

namespace {

std::size_t outputBytes() { return extractionOutputBytes(2u * 1000u * 500u, 1); }

void BM_Memcpy(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  const std::size_t bytes = outputBytes();
  std::vector<char> source(bytes, 1);
  std::vector<char> resident(fresh ? 0 : bytes, 0);
  for (auto _ : state) {
    if (fresh) {
      char* destination = static_cast<char*>(std::malloc(bytes));
      std::memcpy(destination, source.data(), bytes);
      benchmark::DoNotOptimize(destination);
      std::free(destination);
    } else {
      std::memcpy(resident.data(), source.data(), bytes);
      benchmark::DoNotOptimize(resident.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(fresh ? "fresh destination" : "resident destination");
}

void BM_Extraction(benchmark::State& state) {
  const bool handover = state.range(0) != 0;
  BenchHost host;
  const std::size_t triangles = makeBenchmarkMesh();
  MarloxContext context;
  context.setCallbacksDisabled(true);
  if (!context.buildScene(false, false, false)) {
    state.SkipWithError("no render context");
    return;
  }
  MSelectionList list;
  list.add("planeShape");
  MObject shape;
  list.getDependNode(0, shape);
  translateMeshShapes(context.getContext(), shape);  // the host's normals and triangles
  if (!handover) qeltest::injectStatus("qelContextCreateMeshEx", QEL_ERROR_UNSPECIFIED, 1, 0);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(translateMeshShapes(context.getContext(), shape));
    } catch (const MarloxException&) {
      // the renderer's creation, refused
    }
  }
  qeltest::clearInjections();
  const std::size_t bytes = extractionOutputBytes(triangles, 1);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(handover ? "the renderer's copy included" : "the extraction's own work");
  context.cleanScene();
}

}  // namespace

BENCHMARK(BM_Memcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Extraction)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Runs the benchmarks and reports each extraction's bandwidth as a fraction
// of each memcpy's, from the runs' own figures.
class FractionReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double seconds = run.GetAdjustedRealTime() / 1e3;  // milliseconds to seconds
      const double bandwidth = seconds > 0 ? static_cast<double>(outputBytes()) / seconds : 0;
      Run copy = run;
      if (run.benchmark_name().find("BM_Memcpy/1") == 0) fresh_ = bandwidth;
      if (run.benchmark_name().find("BM_Memcpy/0") == 0) resident_ = bandwidth;
      if (run.benchmark_name().find("BM_Extraction") == 0) {
        if (fresh_ > 0) copy.counters["of_memcpy_fresh"] = bandwidth / fresh_;
        if (resident_ > 0) copy.counters["of_memcpy_resident"] = bandwidth / resident_;
      }
      ConsoleReporter::ReportRuns({copy});
    }
  }

 private:
  double fresh_ = 0, resident_ = 0;
};

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FractionReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
