/*
 * Reads and sets thread names: the calling thread is named through pthread, others through their
 * comm entry under /proc/self/task, which is also where names are read.
 */
#include "shell/os/Thread.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace os {

namespace {

// The kernel keeps 16 bytes including the terminating null; pthread_setname_np refuses longer
// names rather than cutting them.
constexpr std::size_t kMaxNameBytes = 15;

std::string taskCommPath(std::uint32_t threadId) {
  return "/proc/self/task/" + std::to_string(threadId) + "/comm";
}

}  // namespace

std::uint32_t currentThreadId() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

bool setThreadName(std::uint32_t threadId, const std::string& name) {
  // The cut counts bytes, so it can split a multi-byte UTF-8 character.
  std::string cut = name.substr(0, kMaxNameBytes);
  if (threadId == currentThreadId()) return ::pthread_setname_np(::pthread_self(), cut.c_str()) == 0;
  // Another thread of this process: through its task entry.
  int fd = ::open(taskCommPath(threadId).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t written;
  do {
    written = ::write(fd, cut.data(), cut.size());
  } while (written < 0 && errno == EINTR);
  ::close(fd);
  // A short write counts as failure.
  return written == static_cast<ssize_t>(cut.size());
}

std::string threadName(std::uint32_t threadId) {
  int fd = ::open(taskCommPath(threadId).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  // Larger than the longest name with its line end, so one read is enough.
  char buffer[64];
  ssize_t count;
  do {
    count = ::read(fd, buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  ::close(fd);
  if (count <= 0) return std::string();
  std::string name(buffer, static_cast<std::size_t>(count));
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

}  // namespace os
