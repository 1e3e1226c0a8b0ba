/*
 * Works out the temporary and per-user data folders from environment variables, with fixed or
 * account-based fallbacks, and creates single folder levels. The two lookups only build text:
 * neither checks that its folder exists.
 */
#include "shell/os/Folders.h"

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

#include "shell/os/Environment.h"

namespace os {

std::string tempFolder() {
  std::string folder = getEnv("TMPDIR").value_or(std::string());
  if (folder.empty()) folder = "/tmp";
  // "/var/tmp" becomes "/var/tmp/", so callers can append a file name directly.
  if (folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

namespace {

std::string homeFolder() {
  std::string home = getEnv("HOME").value_or(std::string());
  if (!home.empty()) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit; 16384 bytes serve then. The strings of entry
  // point into this buffer, so it must live until pw_dir has been copied.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return std::string();
}

}  // namespace

std::string localDataFolder() {
  // Relative values are to be ignored, as the base-directory rules say.
  std::string xdg = getEnv("XDG_DATA_HOME").value_or(std::string());
  if (!xdg.empty() && xdg.front() == kPathSeparator) {
    while (xdg.size() > 1 && xdg.back() == kPathSeparator) xdg.pop_back();
    return xdg;
  }
  std::string home = homeFolder();
  if (home.empty()) return std::string();
  while (home.size() > 1 && home.back() == kPathSeparator) home.pop_back();
  // A home of "/" gives "/.local/share", without a doubled separator.
  if (home != "/") home += kPathSeparator;
  return home + ".local/share";
}

CreateFolderResult createFolder(const std::string& path, int* errorCode) {
  if (errorCode) *errorCode = 0;
  if (path.empty()) {
    if (errorCode) *errorCode = ENOENT;
    return CreateFolderResult::Failed;
  }
  if (::mkdir(path.c_str(), 0777) == 0) return CreateFolderResult::Created;
  int error = errno;
  // A plain file of that name also ends here, with *errorCode left at 0.
  if (error == EEXIST) return CreateFolderResult::AlreadyExists;
  if (errorCode) *errorCode = error;
  return CreateFolderResult::Failed;
}

}  // namespace os
