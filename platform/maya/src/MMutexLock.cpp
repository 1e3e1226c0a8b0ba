/*
 * Forwards locking, unlocking and non-blocking attempts to the wrapped mutex m_.
 */
#include <maya/MMutexLock.h>

bool MMutexLock::lock() {
  m_.lock();
  return true;
}

bool MMutexLock::unlock() {
  m_.unlock();
  return true;
}

bool MMutexLock::tryLock() { return m_.try_lock(); }
