/*
 * Asks the system for the host name through a fixed stack buffer.
 */
#include "shell/os/ComputerName.h"

#include <unistd.h>

#include <array>

namespace os {

std::string computerName() {
  std::array<char, 256> name{};
  // The last byte is held back because a truncated name may arrive without a terminator.
  if (gethostname(name.data(), name.size() - 1) != 0) return std::string();
  name.back() = '\0';
  return std::string(name.data());
}

}  // namespace os
