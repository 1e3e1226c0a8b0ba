// Loading and unloading the module in one host session, as a user who
// reloads the plug-in while developing does. Unload must give back what load
// took: the process holds after 1,000 cycles what it held after 10.
//
// BM_LoadUnloadMemory runs 1,000 cycles once and reports, after the 10th and
// after the 1,000th cycle, the resident set (VmRSS) and the bytes the heap
// has handed out (mallinfo2), with the growth per cycle between the two.
// BM_LoadUnloadCycle times one cycle.

#include <malloc.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include <maya/MGlobal.h>
#include <mayahost/Session.h>

namespace {

const std::string kModule = std::string(BENCH_MODULE_DIR) + "/plug-ins/TolvanePelorin.so";

// The resident set of this process in bytes.
double residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  return 0.0;
}

// Bytes in use on the heap.
double heapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// A session of its own: batch mode, the update check off, and a local data
// folder that is removed afterwards.
class Host {
 public:
  Host() {
    char pattern[] = "/tmp/marlox-bench-XXXXXX";
    if (::mkdtemp(pattern)) folder_ = pattern;
    ::setenv("QEL_UPDATE_CHECK_URL", "", 1);
    ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    ::unsetenv("MX_SHADER_CACHE_PATH");
    session().reset();
    session().setMode(MGlobal::kBatch);
  }
  ~Host() {
    session().reset();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }

  static mayahost::Session& session() { return mayahost::Session::current(); }

  // One load and unload; false when either fails.
  bool cycle() {
    std::string error;
    if (!session().loadPlugin(kModule, &error)) return fail("load: " + error);
    session().runMel("delete TolvanePelorinGlobals");
    if (!session().unloadPlugin("TolvanePelorin", false, &error)) return fail("unload: " + error);
    // The Script Editor keeps every line; the lines are the host's, not ours.
    session().clearLog();
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what) {
    error_ = what;
    return false;
  }
  std::string folder_;
  std::string error_;
};

void BM_LoadUnloadMemory(benchmark::State& state) {
  Host host;
  for (auto _ : state) {
    int cycles = 0;
    for (; cycles < 10; ++cycles)
      if (!host.cycle()) return state.SkipWithError(host.error().c_str());
    const double rss10 = residentBytes(), heap10 = heapBytes();
    for (; cycles < 1000; ++cycles)
      if (!host.cycle()) return state.SkipWithError(host.error().c_str());
    const double rss1000 = residentBytes(), heap1000 = heapBytes();
    state.counters["rss_KiB_after_10"] = rss10 / 1024.0;
    state.counters["rss_KiB_after_1000"] = rss1000 / 1024.0;
    state.counters["rss_B_per_cycle"] = (rss1000 - rss10) / 990.0;
    state.counters["heap_KiB_after_10"] = heap10 / 1024.0;
    state.counters["heap_KiB_after_1000"] = heap1000 / 1024.0;
    state.counters["heap_B_per_cycle"] = (heap1000 - heap10) / 990.0;
  }
}
BENCHMARK(BM_LoadUnloadMemory)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LoadUnloadCycle(benchmark::State& state) {
  Host host;
  for (auto _ : state)
    if (!host.cycle()) return state.SkipWithError(host.error().c_str());
}
BENCHMARK(BM_LoadUnloadCycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
