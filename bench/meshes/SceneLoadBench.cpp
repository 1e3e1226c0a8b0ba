// Opening a scene file that holds a 1,000,000-triangle mesh, against reading
// the same file's bytes, in one run. The goal: at most 3 times as long.
//
// The file is the benchmark plane saved by the host (file -s). BM_ReadBytes
// reads the file into memory (one read into a buffer of its size);
// BM_OpenScene opens it into a new scene and asks the shape for its mesh
// (the host builds the mesh from the components it read when first asked),
// so that the time covers what a renderer needs before it can extract. The
// second run reports ratio_to_read: its time over the first run's.

#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include <maya/MFnMesh.h>
#include <maya/MSelectionList.h>
#include <mayahost/Session.h>

#include "MeshBenchScene.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

double readSeconds = 0;

// Saves the benchmark scene once and gives its path.
const std::string& sceneFile(const BenchHost& host) {
  static std::string path;
  if (!path.empty()) return path;
  makeBenchmarkMesh();
  path = host.folder() + "/plane.ma";
  session().runMel("file -rename \"" + path + "\"; file -f -s -type \"mayaAscii\"");
  return path;
}

void BM_ReadBytes(benchmark::State& state) {
  static BenchHost host;
  const std::string& path = sceneFile(host);
  std::size_t size = 0;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

void BM_OpenScene(benchmark::State& state) {
  static BenchHost host;
  const std::string& path = sceneFile(host);
  int polygons = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session().newScene();
    state.ResumeTiming();
    session().openScene(path);
    MSelectionList list;
    list.add("planeShape");
    MObject shape;
    list.getDependNode(0, shape);
    polygons = MFnMesh(shape).numPolygons();
  }
  state.counters["polygons"] = polygons;
}

}  // namespace

BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reports the open's time as a ratio to the read's, from the runs' figures.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      Run copy = run;
      if (run.benchmark_name().find("BM_ReadBytes") == 0) readSeconds = run.GetAdjustedRealTime();
      if (run.benchmark_name().find("BM_OpenScene") == 0 && readSeconds > 0)
        copy.counters["ratio_to_read"] = run.GetAdjustedRealTime() / readSeconds;
      ConsoleReporter::ReportRuns({copy});
    }
  }
};

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
