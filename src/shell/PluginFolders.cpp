/*
 * Works out folders from the host's script commands, the user's local data folder and the file
 * system, creating the trace and cache folders as they are asked for. The trace stamp and the
 * plug-in root are computed once and kept under one mutex until resetPluginFolderCaches clears
 * both; the other paths are worked out anew on each call.
 */
#include "shell/PluginFolders.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <maya/MFileObject.h>
#include <maya/MGlobal.h>

#include "shell/os/Environment.h"
#include "shell/os/Folders.h"

namespace {

// The plug-in as the host knows it.
constexpr const char* kPluginName = "TolvanePelorin";
// Folder levels between the root and the module file: <root>/plug-ins/<module>.
constexpr int kModuleFolderDepth = 1;

std::mutex cacheMutex;
std::string traceStamp;  // empty until the first default trace folder
std::string pluginRoot;  // empty until pluginRootPath first runs

std::string sep() { return std::string(1, os::kPathSeparator); }

std::string melString(const char* command) {
  MString result;
  // Callers cannot tell a failed command from an empty answer; both lead to their fallback.
  if (!MGlobal::executeCommand(command, result)) return std::string();
  return result.str();
}

// Creates the folder with every missing parent; true when a folder is there.
bool makeFolders(const std::string& folder) {
  std::error_code ec;
  // The error is not looked at, because the test below decides.
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec);
}

}  // namespace

std::string traceFolderStamp(const std::tm& t) {
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, so 124, 2, 5, 14 and 7 give "24.03.05-14.07".
  std::snprintf(text, sizeof text, "%02d.%02d.%02d-%02d.%02d", t.tm_year - 100, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min);
  return text;
}

MString getTracePath() {
  std::string fromEnvironment = melString("getenv QEL_MAYA_TRACE_PATH");
  if (!fromEnvironment.empty()) return MString(fromEnvironment);

  const std::string local = os::localDataFolder();
  if (local.empty()) return MString();
  std::string stamp;
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (traceStamp.empty()) {
      std::time_t now = std::time(nullptr);
      std::tm t{};
      localtime_r(&now, &t);
      traceStamp = traceFolderStamp(t);
    }
    stamp = traceStamp;
  }
  const std::string folder = local + sep() + "TolvanePelorin" + sep() + "Maya" + sep() + "Trace" + sep() + stamp;
  // Created on each call, so a folder deleted during the session comes back under the same stamp.
  return makeFolders(folder) ? MString(folder) : MString();
}

MString getShaderCachePath() {
  const std::string local = os::localDataFolder();
  if (!local.empty()) {
    char api[16];
    std::snprintf(api, sizeof api, "%x", kShaderCacheApiVersion);
    const std::string folder =
        local + sep() + "TolvanePelorin" + sep() + "Maya" + sep() + "ShaderCache" + sep() + "API_" + api;
    if (makeFolders(folder)) return MString(folder + sep());
  }
  // Also reached when the folder could not be created; no separator is added to this value.
  return MString(melString("getenv MX_SHADER_CACHE_PATH"));
}

bool hasCachedShaders() {
  // Asking for the path creates the folder, so even this query can leave an empty one behind.
  const std::string folder = getShaderCachePath().str();
  if (folder.empty()) return false;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return false;
  for (const auto& entry : it) {
    std::error_code fileError;
    // Only files directly in the folder count; subfolders are not searched.
    if (entry.is_regular_file(fileError)) return true;
  }
  return false;
}

MString getSourceImagesPath() {
  MString folder = "sourceimages";
  MString rule;
  const MString query = "workspace -q -fileRuleEntry \"sourceImages\"";
  if (MGlobal::executeCommand(query, rule) && rule.length() > 0) {
    MString expanded;
    // The backquotes make MEL run the query first and pass its answer to the expansion. If that
    // fails, the default "sourceimages" stays.
    if (MGlobal::executeCommand("workspace -en `" + query + "`", expanded)) folder = expanded;
  }
  MFileObject file;
  file.setRawFullName(folder);
  return file.resolvedFullName();
}

MString pluginRootPath() {
  // The lock is held during the host query and is not recursive, so nothing that query runs may
  // call back into this function or getTracePath.
  std::lock_guard<std::mutex> lock(cacheMutex);
  if (pluginRoot.empty()) {
    std::string path = melString((std::string("pluginInfo -query -path ") + kPluginName).c_str());
    if (path.empty()) path = ".";
    // The module file, then the plug-ins folder.
    for (int cut = 0; cut <= kModuleFolderDepth; ++cut) {
      // "/opt/x/plug-ins/m.so" becomes "/opt/x/plug-ins" and then "/opt/x"; "." has no slash and
      // stays as it is.
      std::size_t s = path.rfind('/');
      if (s != std::string::npos) path.erase(s);
    }
    pluginRoot = path;
  }
  return MString(pluginRoot);
}

void resetPluginFolderCaches() {
  std::lock_guard<std::mutex> lock(cacheMutex);
  traceStamp.clear();
  pluginRoot.clear();
}
