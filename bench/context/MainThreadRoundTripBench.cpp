// A render-thread request that runs on the main thread (what a scene
// update does for every host read), timed while the main thread idles in
// the host's event loop. The host's timer serves the main-thread queue every
// 0.01 s, so a request waits at most one timer period: the goal is a round
// trip within one period plus 1 ms.
//
// BM_MainThreadRoundTrip runs 300 requests from a render step, at uneven
// moments, while the main thread runs the host's event loop; it reports the
// mean, the 99th percentile and the longest round trip in milliseconds, and
// within_goal (1 when the longest is within the goal).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <mayahost/Session.h>

#include "shell/MarloxThread.h"

namespace {

using Clock = std::chrono::steady_clock;
using Galvor::MarloxThread;

constexpr int kRequests = 300;
constexpr double kTimerPeriodMs = 10.0;

void BM_MainThreadRoundTrip(benchmark::State& state) {
  mayahost::Session& session = mayahost::Session::current();
  session.reset();
  MarloxThread::reset();
  MarloxThread::setMainThread();
  MarloxThread::setUseThread(true);  // the render thread and the host's timer

  for (auto _ : state) {
    std::vector<double> trips;
    std::atomic<bool> done{false};
    std::mt19937 random(42);
    const auto start = Clock::now();
    MarloxThread::postToRenderThread([&] {
      // An uneven moment, then one request.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 7000));
      const auto asked = Clock::now();
      MarloxThread::runOnMainThread([] {});
      trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
      if (trips.size() < kRequests) return true;
      done = true;
      return false;
    });
    session.runEventLoop([&] { return done.load(); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());

    std::sort(trips.begin(), trips.end());
    double sum = 0;
    for (double t : trips) sum += t;
    state.counters["mean_ms"] = sum / static_cast<double>(trips.size());
    state.counters["p99_ms"] = trips[trips.size() * 99 / 100];
    state.counters["max_ms"] = trips.back();
    state.counters["goal_ms"] = kTimerPeriodMs + 1.0;
    state.counters["within_goal"] = trips.back() <= kTimerPeriodMs + 1.0 ? 1 : 0;
  }
  MarloxThread::setUseThread(false);
  session.reset();
}

BENCHMARK(BM_MainThreadRoundTrip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
