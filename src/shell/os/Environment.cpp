/*
 * Wraps the C library's environment calls with std::string values; setting and unsetting refuse
 * bad names before the system is asked.
 */
#include "shell/os/Environment.h"

#include <cstdlib>

namespace os {

std::optional<std::string> getEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  // Copied, since a later change of the variable may invalidate the pointer.
  return std::string(value);
}

bool setEnv(const std::string& name, const std::string& value) {
  if (name.empty() || name.find('=') != std::string::npos) return false;
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool unsetEnv(const std::string& name) {
  if (name.empty() || name.find('=') != std::string::npos) return false;
  return ::unsetenv(name.c_str()) == 0;
}

}  // namespace os
