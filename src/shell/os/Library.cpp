/*
 * Wraps the dynamic loader (dlopen, dlsym, dlclose, dladdr). Loading, lookup, release and pinning
 * clear the pending dlerror text before they call the loader, so that on failure takeError reports
 * that call's message and not an older one.
 */
#include "shell/os/Library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace os {

namespace {

// dlerror hands out its text once and may reuse the storage, so it is copied here; the fallback
// covers a failure without text.
void takeError(std::string* error, const char* fallback) {
  const char* text = ::dlerror();
  if (error) *error = text ? text : fallback;
}

}  // namespace

LibraryHandle loadLibrary(const std::string& pathOrName, std::string* error) {
  if (pathOrName.empty()) {
    if (error) *error = "no library name given";
    return nullptr;
  }
  ::dlerror();
  void* handle = ::dlopen(pathOrName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) takeError(error, "the library could not be loaded");
  return handle;
}

void* librarySymbol(LibraryHandle library, const char* name, std::string* error) {
  if (!library || !name) {
    if (error) *error = "no library or symbol name given";
    return nullptr;
  }
  ::dlerror();
  void* symbol = ::dlsym(library, name);
  // A symbol that exists with a null address is reported as missing too, with the fallback text.
  if (!symbol) takeError(error, "symbol not found");
  return symbol;
}

bool freeLibrary(LibraryHandle library, std::string* error) {
  if (!library) return true;
  ::dlerror();
  if (::dlclose(library) == 0) return true;
  takeError(error, "the library could not be released");
  return false;
}

bool pinLibraryOf(const void* address, std::string* error) {
  Dl_info info{};
  if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) {
    if (error) *error = "the address is in no loaded library";
    return false;
  }
  // Opening it again without loading marks it never to be unloaded; the
  // extra reference is given back at once.
  ::dlerror();
  // RTLD_NOLOAD yields null instead of loading when the name matches no loaded library.
  void* handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  if (!handle) {
    takeError(error, "the library could not be pinned");
    return false;
  }
  ::dlclose(handle);
  return true;
}

std::string modulePath(const void* address) {
  if (!address) address = reinterpret_cast<const void*>(&modulePath);
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return std::string();
  std::error_code ec;
  // A relative name is resolved against the current folder; lexically_normal then folds "." and
  // ".." as text, so symbolic links stay unresolved.
  std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ec);
  if (ec) return std::string();
  return path.lexically_normal().string();
}

}  // namespace os
