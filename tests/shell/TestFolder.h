/*
 * Scoped helpers that leave the machine as a test found it: one owns a uniquely named folder and
 * deletes it with its contents, the other remembers a variable and sets or unsets it again. The
 * destructors do the work, so it also happens when an ASSERT ends a test early.
 */
#pragma once
// Helpers of the shell tests: a scratch folder removed afterwards, and an
// environment variable put back as it was.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/os/Environment.h"

namespace shelltest {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marlox-shell-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class SavedEnv {
 public:
  explicit SavedEnv(std::string name) : name_(std::move(name)), value_(os::getEnv(name_)) {}
  ~SavedEnv() {
    if (value_)
      os::setEnv(name_, *value_);
    else
      os::unsetEnv(name_);
  }
  SavedEnv(const SavedEnv&) = delete;
  SavedEnv& operator=(const SavedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> value_;
};

}  // namespace shelltest
