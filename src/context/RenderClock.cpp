/*
 * Reads a millisecond clock, real or set by a test, cuts it to 32 bits and measures elapsed time
 * from such readings.
 */
#include "context/RenderClock.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<RenderClock::Source> testSource{nullptr};

std::int64_t steadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::int32_t RenderClock::now() {
  const Source source = testSource.load();
  const std::int64_t ms = source ? source() : steadyMilliseconds();
  // The low 32 bits, as the two's-complement count they are.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

double RenderClock::secondsSince(std::int32_t start) {
  // Unsigned subtraction wraps: from a start of -500 to a reading of 1500 it gives 2000, which is
  // 2.0 seconds.
  const std::uint32_t elapsed = static_cast<std::uint32_t>(now()) - static_cast<std::uint32_t>(start);
  return static_cast<double>(elapsed) / 1000.0;
}

void RenderClock::setSourceForTests(Source source) { testSource.store(source); }
