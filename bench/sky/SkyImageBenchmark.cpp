// The sky image against a plain evaluation of the same model, in one run.
//
// SkyImage/threads:N computes the 1024 x 1024 sky image of the plug-in with
// N OpenMP threads; DirectModel evaluates, one thread, the same model for
// the same grid of directions straight from the band states (hosekSolarRadiance for
// each of the nine bands, and nothing else: no colour conversion, no
// image). Both count one sample per sky pixel (the upper half; the ground
// is a flat colour and costs nothing). After the table the run prints the
// image's cost per sample relative to the direct evaluation (ImageOverDirect
// times the two in turns, so that both see the machine alike), and the
// image's speed-up per thread, from the best of the repetitions: on a
// shared machine run it as sky_benchmark --benchmark_repetitions=5.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <omp.h>

#include "lights/HosekSky.h"
#include "lights/SkyBands.h"
#include "lights/SkyBuilder.h"

namespace {

constexpr unsigned kWidth = 1024;
constexpr unsigned kHeight = 1024;
constexpr double kPi = 3.141592653589793;
constexpr double kWavelengths[kSkyBands] = {630.0, 680.0, 710.0, 500.0, 530.0, 560.0, 460.0, 480.0, 490.0};

// The node's default sky: turbidity 0.1, sun disk 1, altitude 45, albedo 0.5.
SkyParameters defaultSky() {
  SkyParameters p;
  for (int i = 0; i < 3; ++i) {
    p.groundColor[i] = 0.4;
    p.groundAlbedo[i] = 0.5;
  }
  p.sunSize = 1.0;
  p.turbidity = 1.0f + 0.18f * 0.1f;
  p.elevation = 45.0f * 0.017453292f;
  p.sunDirection = MFloatVector(0.0f, std::sin(p.elevation), std::cos(p.elevation));
  return p;
}

// Sky pixels of the image: the rows whose zenith angle is at most pi/2.
std::size_t skySamples() {
  std::size_t rows = 0;
  for (unsigned i = 0; i < kHeight; ++i)
    if (static_cast<double>(static_cast<float>((i + 0.5) / kHeight * kPi)) <= kPi / 2.0) ++rows;
  return rows * kWidth;
}

void SkyImage(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const SkyParameters p = defaultSky();
  std::vector<float> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
  const int saved = omp_get_max_threads();
  omp_set_num_threads(threads);
  p.evaluate(kWidth, kHeight, pixels.data());  // the spectral tables are built once, before timing
  for (auto _ : state) {
    p.evaluate(kWidth, kHeight, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  omp_set_num_threads(saved);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * skySamples()));
}

// The model for every sky direction of the image, one thread: the nine
// bands' radiance from their states and nothing else.
class DirectEvaluation {
 public:
  explicit DirectEvaluation(const SkyParameters& p) : p_(p) {
    const SkySpectrumValues albedo = rgbToSpectrum(0.5f, 0.5f, 0.5f);
    for (int k = 0; k < kSkyBands; ++k)
      states_[k].reset(createHosekSkyState(p.elevation, p.sunSize, 5778.0, p.turbidity, albedo[k]));
  }

  double run() const {
    const std::size_t rows = skySamples() / kWidth;
    double sum = 0.0;
    for (std::size_t i = 0; i < rows; ++i) {
      const double theta = (i + 0.5) / kHeight * kPi;
      for (unsigned j = 0; j < kWidth; ++j) {
        const double phi = (j + 0.5) / kWidth * 2.0 * kPi;
        const double cosGamma = std::cos(phi) * std::sin(theta) * p_.sunDirection.x +
                                std::cos(theta) * p_.sunDirection.y +
                                std::sin(phi) * std::sin(theta) * p_.sunDirection.z;
        const double gamma = std::acos(std::clamp(cosGamma, -1.0, 1.0));
        for (int k = 0; k < kSkyBands; ++k) sum += hosekSolarRadiance(*states_[k], theta, gamma, kWavelengths[k]);
      }
    }
    return sum;
  }

 private:
  SkyParameters p_;
  std::unique_ptr<HosekSkyState> states_[kSkyBands];
};

void DirectModel(benchmark::State& state) {
  const DirectEvaluation direct(defaultSky());
  for (auto _ : state) benchmark::DoNotOptimize(direct.run());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * skySamples()));
}

// The image on one thread and the direct evaluation, taken in turns so that
// both see the machine alike; the counter is the ratio of their best times
// (the image's cost per sample in units of the direct evaluation's).
void ImageOverDirect(benchmark::State& state) {
  const SkyParameters p = defaultSky();
  const DirectEvaluation direct(p);
  std::vector<float> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
  const int saved = omp_get_max_threads();
  omp_set_num_threads(1);
  p.evaluate(kWidth, kHeight, pixels.data());
  double bestImage = 1e300, bestDirect = 1e300;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    p.evaluate(kWidth, kHeight, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(direct.run());
    const auto t2 = std::chrono::steady_clock::now();
    bestImage = std::min(bestImage, std::chrono::duration<double>(t1 - t0).count());
    bestDirect = std::min(bestDirect, std::chrono::duration<double>(t2 - t1).count());
  }
  omp_set_num_threads(saved);
  state.counters["ratio"] = bestImage / bestDirect;
}

// The console table, and the samples per second of every run by name.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      // With repetitions the best run counts: other work on the machine only
      // ever slows a run down.
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rates_[run.benchmark_name()] = std::max(rates_[run.benchmark_name()], it->second.value);
      const auto ratio = run.counters.find("ratio");
      if (ratio != run.counters.end()) ratio_ = ratio_ > 0.0 ? std::min(ratio_, ratio->second.value) : ratio->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printSummary() const {
    const double direct = rate("DirectModel/real_time");
    const double single = rate("SkyImage/threads:1/real_time");
    if (direct > 0.0 && single > 0.0)
      std::printf("\nper sample: sky image %.1f ns on one thread, direct evaluation %.1f ns\n", 1e9 / single,
                  1e9 / direct);
    if (ratio_ > 0.0)
      std::printf("the image costs %.2fx the direct evaluation a sample, taken in turns (goal: at most 1.0x)\n", ratio_);
    if (single <= 0.0) return;
    std::printf("speed-up of the sky image (goal: at least 0.8 per thread up to the cores, %u here):\n",
                std::thread::hardware_concurrency());
    std::map<int, double> byThreads;
    for (const auto& [name, samples] : rates_) {
      const auto at = name.find("threads:");
      if (name.rfind("SkyImage/", 0) == 0 && at != std::string::npos) byThreads[std::stoi(name.substr(at + 8))] = samples;
    }
    for (const auto& [threads, samples] : byThreads)
      std::printf("  %2d threads: %5.2fx, %.2f per thread\n", threads, samples / single, samples / single / threads);
  }

 private:
  double rate(const std::string& name) const {
    const auto it = rates_.find(name);
    return it == rates_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> rates_;
  double ratio_ = 0.0;
};

void threadCounts(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<int> counts = {1, 2, 4, 8, 12, cores};
  for (int n = 1; n <= cores; n *= 2) counts.push_back(n);
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  for (int n : counts)
    if (n <= cores) b->Arg(n);
}

}  // namespace

BENCHMARK(DirectModel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImageOverDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(SkyImage)->ArgName("threads")->Apply(threadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();
  return 0;
}
