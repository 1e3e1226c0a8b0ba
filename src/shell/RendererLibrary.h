#pragma once
// Loading of the renderer's core library from the host installation's bin
// folder: the folder bin beside the plug-ins folder that holds this module.
// The bin folder is put in front of PATH so that the core library finds the
// renderer's other libraries; the renderer entry points are then bound to
// the loaded library.

#include <optional>
#include <string>

// The core library's file name in the bin folder.
inline constexpr const char* kRendererCoreLibrary = "libTolvanePelorin64.so";

// The bin folder for a module path: the part of the path before the last
// occurrence of "plug-ins" (exact, case-sensitive) followed by "bin" and
// the path separator. Empty when the path is empty or holds no "plug-ins".
std::string rendererBinFolder(const std::string& modulePath);

// PATH after adding the bin folder: the bin folder, the list separator and
// the old value. PATH that is not set stays unset (nullopt). An empty bin
// folder leaves PATH as it is, and an empty old value gives the bin folder
// alone: an empty entry in PATH would mean the current folder. A PATH whose
// first entry is already the bin folder (the module loaded again in the same
// process) is left as it is.
std::optional<std::string> rendererSearchPath(const std::string& binFolder,
                                              const std::optional<std::string>& oldPath);

// Extends PATH and loads the core library from the bin folder of this
// module (by name when there is no bin folder), then binds the renderer
// entry points to it. When the library cannot be loaded, shows an error
// naming its path and returns false: the plug-in cannot work without it.
// True at once when it is already loaded.
bool loadRendererLibrary();
// The same for a given module path (tests; loadRendererLibrary passes the
// path of this module).
bool loadRendererLibraryFrom(const std::string& modulePath);

// Unbinds the renderer entry points, then releases the library. Harmless
// when nothing is loaded.
void unloadRendererLibrary();

// The loaded core library; null when none is loaded.
void* rendererLibraryHandle();
