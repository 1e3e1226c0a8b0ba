#include "shell/os/DebugOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

bool writeAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

void debugOutput(const char* text, std::size_t length) {
  if (!text || length == 0) return;
  // Keep errno: the crash handler prints it after writing here.
  int savedErrno = errno;
  writeAll(STDERR_FILENO, text, length);
  errno = savedErrno;
}

void debugOutput(const char* text) {
  if (text) debugOutput(text, std::strlen(text));
}

}  // namespace os
