// Binding of the late-bound renderer libraries: the core library that the
// shell loaded, and the material-support library opened on first use.

#include "imports/Binding.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>

#include "wrapper/RendererImports.h"

namespace qelimports {

namespace {

constexpr const char* kSupportLibrary = "libQelSupport64.so";

// Guards the two library handles and supportTried, and serialises lookups that miss the cached
// address.
std::mutex bindingMutex;
void* coreLibrary = nullptr;
void* supportLibrary = nullptr;
// Remembers a failed search, so that later calls do not walk PATH again.
bool supportTried = false;

// Uses the path the dynamic loader recorded: /a/lib/core.so gives /a/lib. The result is empty when
// no library is set or its path is unknown.
std::string coreFolder() {
  struct link_map* map = nullptr;
  if (coreLibrary && dlinfo(coreLibrary, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
    return std::filesystem::path(map->l_name).parent_path().string();
  return std::string();
}

// From the folders of PATH first (the shell puts the module's bin folder in
// front), then beside the core library.
void* openSupport() {
  // RTLD_NOW makes unresolved symbols fail here, at load, instead of at a later call.
  const int mode = RTLD_NOW | RTLD_LOCAL;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
      if (folder.empty()) continue;
      std::error_code ec;
      std::filesystem::path candidate = std::filesystem::path(folder) / kSupportLibrary;
      // The error_code overload reports an unreadable folder as false instead of throwing.
      if (!std::filesystem::is_regular_file(candidate, ec)) continue;
      // A file that fails to load does not end the search; the next folder is tried.
      if (void* lib = dlopen(candidate.c_str(), mode)) return lib;
    }
  }
  std::string beside = coreFolder();
  if (!beside.empty()) {
    std::filesystem::path candidate = std::filesystem::path(beside) / kSupportLibrary;
    if (void* lib = dlopen(candidate.c_str(), mode)) return lib;
  }
  return nullptr;
}

void report(Entry& entry, const char* why) {
  // exchange returns the old flag, so only the first caller prints until a new core library resets
  // it.
  if (entry.reported.exchange(true)) return;
  std::fprintf(stderr, "Renderer function %s is not available: %s\n", entry.name, why);
}

}  // namespace

// The first load needs no lock once an address is cached; its acquire pairs with the release store
// below. Failures are not cached in the entry, so a later call looks again.
void* resolve(Entry& entry) {
  if (void* address = entry.address.load(std::memory_order_acquire)) return address;
  std::lock_guard<std::mutex> lock(bindingMutex);
  // Another thread may have resolved the entry while this one waited for the lock.
  if (void* address = entry.address.load(std::memory_order_acquire)) return address;
  if (!coreLibrary) {
    report(entry, "no renderer library is loaded");
    return nullptr;
  }
  void* library = coreLibrary;
  if (entry.support) {
    if (!supportLibrary && !supportTried) {
      supportTried = true;
      supportLibrary = openSupport();
    }
    if (!supportLibrary) {
      report(entry, "libQelSupport64.so cannot be loaded");
      return nullptr;
    }
    library = supportLibrary;
  }
  void* address = dlsym(library, entry.name);
  if (!address) {
    report(entry, "the renderer library does not export it");
    return nullptr;
  }
  entry.address.store(address, std::memory_order_release);
  return address;
}

}  // namespace qelimports

namespace mxo {

void setRendererCoreLibrary(void* handle) {
  using namespace qelimports;
  std::lock_guard<std::mutex> lock(bindingMutex);
  Entry* table = entries();
  // Cached addresses belong to the old libraries, so they are cleared before the support library
  // is closed. Clearing reported lets a function missing from the new library be reported again.
  for (std::size_t i = 0; i < entryCount(); ++i) {
    table[i].address.store(nullptr, std::memory_order_release);
    table[i].reported.store(false);
  }
  if (supportLibrary) dlclose(supportLibrary);
  supportLibrary = nullptr;
  supportTried = false;
  // The handle is only stored, never closed here; closing it stays with the caller. Null unbinds
  // the library.
  coreLibrary = handle;
}

}  // namespace mxo
