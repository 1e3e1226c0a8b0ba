#pragma once
// Well-known folders and folder creation.

#include <string>

namespace os {

// The folder for temporary files, always ending in the path separator:
// TMPDIR when it is set and not empty, else /tmp/.
std::string tempFolder();

// The user's folder for application data kept on this machine:
// XDG_DATA_HOME when it is set to an absolute path, else ~/.local/share.
// No trailing separator. Empty when no home folder is known.
std::string localDataFolder();

enum class CreateFolderResult {
  Created,        // the folder did not exist and was made
  AlreadyExists,  // something of that name is already there
  Failed,         // see the error code (errno)
};

// Creates one folder level (its parent must exist) with mode 0777 less the
// umask. *errorCode receives errno on failure, 0 otherwise.
CreateFolderResult createFolder(const std::string& path, int* errorCode = nullptr);

}  // namespace os
