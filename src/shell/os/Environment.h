#pragma once
// The process environment: reading and setting variables, and the
// separators of path lists and paths on this system.

#include <optional>
#include <string>

namespace os {

// Separates the entries of PATH-like variables.
inline constexpr char kPathListSeparator = ':';
// Separates the folders of a path.
inline constexpr char kPathSeparator = '/';

// The value of a variable; nullopt when it is not set (an empty value is set).
std::optional<std::string> getEnv(const std::string& name);

// Sets (or replaces) a variable in the process environment. False when the
// name is empty or holds '=' or the system refuses.
bool setEnv(const std::string& name, const std::string& value);

// Removes a variable; true when it is unset afterwards.
bool unsetEnv(const std::string& name);

}  // namespace os
