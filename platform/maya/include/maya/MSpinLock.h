#pragma once
// A lock for short critical sections: a waiter spins (yielding the
// processor between tries) instead of sleeping. Not re-entrant: a thread
// that takes it twice waits for itself forever.

#include <atomic>

#include <maya/MTypes.h>

class OPENMAYA_EXPORT MSpinLock {
 public:
  MSpinLock() = default;
  ~MSpinLock() = default;
  MSpinLock(const MSpinLock&) = delete;
  MSpinLock& operator=(const MSpinLock&) = delete;

  // Waits until the lock is free and takes it.
  void lock();
  // Releases the lock (taken by the caller).
  void unlock();
  // Takes the lock when it is free; true when taken.
  bool tryLock();

 private:
  std::atomic<bool> held_{false};
};
