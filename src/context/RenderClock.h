#pragma once
// The clock of render completion and progress: wall time, never processor
// time, so that a time limit means the same whatever the number of threads
// a pass keeps busy. Readings are milliseconds of a monotonic clock as a
// 32-bit count that wraps; elapsed times are taken as the unsigned
// difference of two readings, so they stay right across a wrap for up to
// 49.7 days.
//
// Process-wide: tests replace the source and put the steady clock back.

#include <cstdint>

class RenderClock {
 public:
  // Milliseconds of some monotonic clock; any starting point.
  using Source = std::int64_t (*)();

  // The reading now.
  static std::int32_t now();
  // Seconds from the reading start until now.
  static double secondsSince(std::int32_t start);

  // Tests: read time from source; null restores the steady clock.
  static void setSourceForTests(Source source);
  static void reset() { setSourceForTests(nullptr); }
};
