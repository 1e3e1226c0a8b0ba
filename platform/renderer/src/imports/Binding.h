#pragma once
// The entry points of the late-bound renderer libraries. The generated stubs
// hold one Entry per function and ask resolve for its address.

#include <atomic>
#include <cstddef>

namespace qelimports {

struct Entry {
  const char* name;
  bool support;                 // in the material-support library
  std::atomic<void*> address;   // resolved entry point, null until resolved
  std::atomic<bool> reported;   // the missing function was reported
};

// Defined by the generated stubs.
Entry* entries();
std::size_t entryCount();

// The function's address in the bound library, or null (reported once on
// stderr) when no library is bound or the function is missing.
void* resolve(Entry& entry);

}  // namespace qelimports
