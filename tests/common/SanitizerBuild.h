#pragma once
// What a test needs to know of the sanitizer build it runs in (tools/test
// --asan or --tsan, which define MARLOX_SANITIZER as "address" or
// "thread"); the plain build has none.

#include <dlfcn.h>

#include <fstream>
#include <set>
#include <string>

namespace sanitizerbuild {

#ifdef MARLOX_SANITIZER
constexpr const char* kName = MARLOX_SANITIZER;
#else
constexpr const char* kName = "";
#endif

// True in a sanitizer build.
constexpr bool active() { return kName[0] != '\0'; }

// Keeps every shared library that is mapped now loaded until the process
// ends. A library that another one loads and unloads again (the GL driver
// that Mesa opens for an X display and closes with it) takes its static
// data along, and the leak checker then counts what that data held as
// leaked: pinned, it stays reachable as it would in a process that keeps
// its display. Only sanitizer builds pin.
inline void pinLoadedLibraries() {
  if (!active()) return;
  static std::set<std::string> pinned;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::string::size_type slash = line.find('/');
    if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (!pinned.insert(path).second) continue;
    // NOLOAD: only what is loaded already; NODELETE: never unmapped.
    dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

}  // namespace sanitizerbuild
