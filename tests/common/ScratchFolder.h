#pragma once
// A scratch folder of a test's own under the temporary folder, made with
// mkdtemp: test processes that run side by side (ctest -j, two builds on one
// machine) never share one, so none removes another's files.

#include <stdlib.h>

#include <filesystem>
#include <string>

// Makes <temporary folder>/<prefix>XXXXXX with a fresh suffix; empty when it
// cannot be made.
inline std::filesystem::path makeScratchFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return std::filesystem::path();
  return pattern;
}
