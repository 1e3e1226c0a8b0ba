#pragma once
// Every allocation of the process, counted: linking the bench_heap library
// wraps malloc and its kin, so operator new and the libraries' allocations
// count too. Sizes are the allocator's usable sizes.

namespace benchheap {

// The bytes allocated now.
long long liveBytes();
// The highest liveBytes since the last resetPeak (or the start).
long long peakBytes();
// Starts a new peak from the bytes allocated now.
void resetPeak();

}  // namespace benchheap
