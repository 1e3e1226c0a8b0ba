// The peak memory of extracting a 1,000,000-triangle mesh against the
// bytes it hands the renderer. The goal: at most 1.25 times those bytes.
//
// Every allocation of the process is counted (malloc and its kin are
// wrapped here, so operator new and the libraries' allocations count too).
// For one translateMeshShapes call: peak_over_output is the highest heap
// above its level before the call, over the output bytes; retained is what
// stays after it (the renderer's own copy of the mesh); own_over_output is
// the peak less that copy: the extraction's working memory (its buffers and
// what it read from the host). As in the timing benchmark, a first
// extraction lets the host work out the mesh's normals and triangles.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

#include <benchmark/benchmark.h>

#include <maya/MSelectionList.h>

#include "MeshBenchScene.h"
#include "context/MarloxContext.h"
#include "context/MeshTranslator.h"

// ---- Counting every allocation ---------------------------------------------------------------

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void added(void* pointer) {
  if (!pointer) return;
  const long long now = liveBytes += static_cast<long long>(malloc_usable_size(pointer));
  long long peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

void removed(void* pointer) {
  if (pointer) liveBytes -= static_cast<long long>(malloc_usable_size(pointer));
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
  void* p = __libc_malloc(size);
  added(p);
  return p;
}
void* calloc(std::size_t count, std::size_t size) {
  void* p = __libc_calloc(count, size);
  added(p);
  return p;
}
void* realloc(void* pointer, std::size_t size) {
  removed(pointer);
  void* p = __libc_realloc(pointer, size);
  if (p) added(p);
  else if (pointer && size != 0) added(pointer);  // the old block stays
  return p;
}
void* memalign(std::size_t alignment, std::size_t size) {
  void* p = __libc_memalign(alignment, size);
  added(p);
  return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* pointer) {
  removed(pointer);
  __libc_free(pointer);
}
}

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
    const long long before = liveBytes.load();
    peakBytes = before;
    {
      std::vector<mxo::Shape> shapes = translateMeshShapes(context.getContext(), shape);
      retained = static_cast<double>(liveBytes.load() - before);
      benchmark::DoNotOptimize(shapes);
    }
    peak = static_cast<double>(peakBytes.load() - before);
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
