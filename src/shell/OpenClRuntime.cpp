/*
 * Chooses the library name to probe, then tests it with a load and an immediate free, so no handle
 * outlives the call.
 */
#include "shell/OpenClRuntime.h"

#include <optional>

#include "shell/os/Environment.h"
#include "shell/os/Library.h"

std::string openClLibraryName() {
  const std::optional<std::string> name = os::getEnv("QEL_OPENCL_LIBRARY");
  if (name && !name->empty() && name->find('/') == std::string::npos) return *name;
  return kOpenClLibrary;
}

bool isOpenClRuntimeAvailable() {
  os::LibraryHandle library = os::loadLibrary(openClLibraryName());
  if (!library) return false;
  os::freeLibrary(library);
  return true;
}
