/*
 * Keeps one process-wide handle to the core library. Loading derives the bin folder from the
 * module path, puts it at the head of PATH, opens the library and passes the handle to the
 * entry-point bindings. Unloading undoes the last two steps in reverse and leaves PATH extended.
 * The handle has no lock, so load and unload calls must not overlap.
 */
#include "shell/RendererLibrary.h"

#include <maya/MGlobal.h>
#include <maya/MString.h>

#include "shell/PluginVersion.h"
#include "shell/os/Environment.h"
#include "shell/os/Library.h"
#include "wrapper/RendererImports.h"

namespace {

os::LibraryHandle rendererLibrary = nullptr;

}  // namespace

std::string rendererBinFolder(const std::string& modulePath) {
  const std::string marker = "plug-ins";
  // The last match counts: "/a/plug-ins/b/plug-ins/c.so" gives "/a/plug-ins/b/bin/" where the
  // separator is a slash.
  std::size_t found = modulePath.rfind(marker);
  if (modulePath.empty() || found == std::string::npos) return std::string();
  return modulePath.substr(0, found) + "bin" + os::kPathSeparator;
}

std::optional<std::string> rendererSearchPath(const std::string& binFolder,
                                              const std::optional<std::string>& oldPath) {
  if (!oldPath) return std::nullopt;
  if (binFolder.empty()) return oldPath;
  if (oldPath->empty()) return binFolder;
  // Loaded again in the same process: the bin folder already leads, and
  // PATH must not grow by one entry at every load.
  const std::string lead = binFolder + os::kPathListSeparator;
  // Comparing with the list separator included keeps a longer first entry, such as a folder below
  // the bin folder, from passing as the bin folder itself.
  if (*oldPath == binFolder || oldPath->compare(0, lead.size(), lead) == 0) return oldPath;
  return lead + *oldPath;
}

bool loadRendererLibraryFrom(const std::string& modulePath) {
  if (rendererLibrary) return true;

  const std::string binFolder = rendererBinFolder(modulePath);
  const std::optional<std::string> path = os::getEnv("PATH");
  const std::optional<std::string> newPath = rendererSearchPath(binFolder, path);
  // PATH stays extended even if the load below fails; a second attempt then finds the entry in
  // front and adds nothing.
  if (newPath && newPath != path) os::setEnv("PATH", *newPath);

  const std::string library = binFolder + kRendererCoreLibrary;
  std::string error;
  rendererLibrary = os::loadLibrary(library, &error);
  if (!rendererLibrary) {
    MGlobal::displayError(MString(marlox::kProductName) + " plugin was unable to load the renderer library \"" +
                          MString(library) + "\": " + MString(error));
    return false;
  }
  mxo::setRendererCoreLibrary(rendererLibrary);
  return true;
}

bool loadRendererLibrary() { return loadRendererLibraryFrom(os::modulePath()); }

void unloadRendererLibrary() {
  if (!rendererLibrary) return;
  // Unbinding comes first, so that the bindings never hold a handle that has already been
  // released.
  mxo::setRendererCoreLibrary(nullptr);
  os::freeLibrary(rendererLibrary);
  rendererLibrary = nullptr;
}

void* rendererLibraryHandle() { return rendererLibrary; }
