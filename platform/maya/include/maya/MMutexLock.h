#pragma once
// A mutual-exclusion lock. The same thread may take it again (it counts).

#include <mutex>

#include <maya/MTypes.h>

class OPENMAYA_EXPORT MMutexLock {
 public:
  MMutexLock() = default;
  ~MMutexLock() = default;
  MMutexLock(const MMutexLock&) = delete;
  MMutexLock& operator=(const MMutexLock&) = delete;

  bool lock();
  bool unlock();
  bool tryLock();

 private:
  std::recursive_mutex m_;
};
