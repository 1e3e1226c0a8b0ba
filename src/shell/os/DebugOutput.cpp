#include "shell/os/DebugOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

namespace {

// The tracer's process id from /proc/self/status ("TracerPid:\t<n>"), read
// with plain system calls into a buffer on the stack; 0 when none or unknown.
long tracerPid() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[4096];
  std::size_t used = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer + used, sizeof buffer - 1 - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
    if (used == sizeof buffer - 1) break;
  }
  ::close(fd);
  buffer[used] = '\0';
  const char* key = std::strstr(buffer, "TracerPid:");
  if (!key) return 0;
  long pid = 0;
  for (const char* p = key + std::strlen("TracerPid:"); *p; ++p) {
    if (*p == ' ' || *p == '\t') continue;
    if (*p < '0' || *p > '9') break;
    pid = pid * 10 + (*p - '0');
  }
  return pid;
}

}  // namespace

bool debugOutputShown() {
  const char* forced = std::getenv("MX_DEBUG_OUTPUT");
  if (forced && *forced) return true;
  return tracerPid() != 0;
}

void debugOutput(const char* text, std::size_t length) {
  if (!text || length == 0) return;
  // Keep errno: the crash handler prints it after writing here.
  int savedErrno = errno;
  if (debugOutputShown()) writeAll(STDERR_FILENO, text, length);
  errno = savedErrno;
}

void debugOutput(const char* text) {
  if (text) debugOutput(text, std::strlen(text));
}

}  // namespace os
