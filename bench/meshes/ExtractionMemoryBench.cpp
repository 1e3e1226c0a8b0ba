// The peak memory of extracting a 1,000,000-triangle mesh against the
// bytes it hands the renderer. The goal: at most 1.25 times those bytes.
//
// Every allocation of the process is counted (HeapCounter.h), so operator
// new and the libraries' allocations count too.
// For one translateMeshShapes call: peak_over_output is the highest heap
// above its level before the call, over the output bytes; retained is what
// stays after it (the renderer's own copy of the mesh); own_over_output is
// the peak less that copy: the extraction's working memory (its buffers and
// what it read from the host). As in the timing benchmark, a first
// extraction lets the host work out the mesh's normals and triangles.

#include <algorithm>
#include <cstddef>

#include <benchmark/benchmark.h>

#include <maya/MSelectionList.h>

#include "HeapCounter.h"
#include "MeshBenchScene.h"
#include "context/MarloxContext.h"
#include "context/MeshTranslator.h"


namespace {

void BM_ExtractionPeakMemory(benchmark::State& state) {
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
  translateMeshShapes(context.getContext(), shape);
  const double output = static_cast<double>(extractionOutputBytes(triangles, 1));
  double peak = 0, retained = 0;
  for (auto _ : state) {
    const long long before = benchheap::liveBytes();
    benchheap::resetPeak();
    {
      std::vector<mxo::Shape> shapes = translateMeshShapes(context.getContext(), shape);
      retained = static_cast<double>(benchheap::liveBytes() - before);
      benchmark::DoNotOptimize(shapes);
    }
    peak = static_cast<double>(benchheap::peakBytes() - before);
  }
  state.counters["output_MB"] = output / 1e6;
  state.counters["peak_over_output"] = peak / output;
  state.counters["retained_over_output"] = retained / output;
  state.counters["own_over_output"] = (peak - retained) / output;
  context.cleanScene();
}

}  // namespace

BENCHMARK(BM_ExtractionPeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
