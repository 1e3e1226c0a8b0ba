#include <maya/MSpinLock.h>

#include <thread>

// Test and test-and-set: waiters read the flag until it looks free, so that
// only the attempt to take it writes the shared cache line.
void MSpinLock::lock() {
  for (;;) {
    if (!held_.exchange(true, std::memory_order_acquire)) return;
    while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
}

void MSpinLock::unlock() { held_.store(false, std::memory_order_release); }

bool MSpinLock::tryLock() {
  return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire);
}
