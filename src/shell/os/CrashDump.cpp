/*
 * Writes a crash record as text to a part file and renames it into place, working with system
 * calls and stack buffers because the heap may be unusable inside a signal handler. The lines go
 * out in a fixed order, the memory map last before the end mark, and the first failed write stops
 * the rest. prepareBacktrace belongs at start-up, before captureBacktrace is needed in a handler.
 */
#include "shell/os/CrashDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "shell/os/DebugOutput.h"
#include "shell/os/SignalSafeText.h"

namespace os {

namespace {

constexpr std::size_t kMaxPath = 4096;

bool writeText(int fd, const char* text, std::size_t length) { return writeAll(fd, text, length); }

// Appends the line break to the caller's buffer, so the caller must clear the line before building
// the next one.
template <std::size_t N>
bool writeLine(int fd, SignalSafeText<N>& line) {
  line.add('\n');
  return writeText(fd, line.text(), line.length());
}

// Copies /proc/self/maps into the dump with plain reads and writes.
bool copyMemoryMap(int fd) {
  int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return true;  // no map to add; the dump stays useful
  char buffer[4096];
  bool ok = true;
  for (;;) {
    ssize_t count = ::read(maps, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    if (!writeText(fd, buffer, static_cast<std::size_t>(count))) {
      ok = false;
      break;
    }
  }
  ::close(maps);
  return ok;
}

bool writeRecord(int fd, const CrashRecord& record) {
  SignalSafeText<128> line;
  bool ok = writeText(fd, "MXDUMP 1\n", 9);
  line.add("signal: 0x").addHex(static_cast<std::uint32_t>(record.signal));
  // Testing ok first skips every later write after a failure, so those writes cannot replace the
  // errno that the caller reads.
  ok = ok && writeLine(fd, line);
  line.clear();
  line.add("code: 0x").addHex(static_cast<std::uint32_t>(record.code));
  ok = ok && writeLine(fd, line);
  line.clear();
  line.add("address: 0x").addHex(reinterpret_cast<std::uintptr_t>(record.address));
  ok = ok && writeLine(fd, line);
  line.clear();
  line.add("pc: 0x").addHex(reinterpret_cast<std::uintptr_t>(record.pc));
  ok = ok && writeLine(fd, line);
  line.clear();
  line.add("pid: ").addSigned(record.pid);
  ok = ok && writeLine(fd, line);
  line.clear();
  line.add("thread: 0x").addHex(record.threadId);
  ok = ok && writeLine(fd, line);
  line.clear();
  line.add("time: ").addSigned(static_cast<std::int64_t>(::time(nullptr)));
  ok = ok && writeLine(fd, line);
  // A null frame list or a negative count is written as 0, which keeps the announced count equal
  // to the frame lines that follow.
  int frameCount = record.frames ? record.frameCount : 0;
  if (frameCount < 0) frameCount = 0;
  line.clear();
  line.add("frames: ").addDecimal(static_cast<std::uint64_t>(frameCount));
  ok = ok && writeLine(fd, line);
  for (int i = 0; ok && i < frameCount; ++i) {
    line.clear();
    line.add("frame: 0x").addHex(reinterpret_cast<std::uintptr_t>(record.frames[i]));
    ok = writeLine(fd, line);
  }
  ok = ok && writeText(fd, "maps:\n", 6);
  ok = ok && copyMemoryMap(fd);
  ok = ok && writeText(fd, "end\n", 4);
  return ok;
}

}  // namespace

bool writeCrashDumpFile(const char* path, const CrashRecord& record, int* error) {
  if (error) *error = 0;
  std::size_t length = path ? std::strlen(path) : 0;
  // The 6 covers ".part" and its terminating zero, so the longest accepted path has 4090 bytes.
  if (length == 0 || length + 6 > kMaxPath) {
    if (error) *error = length == 0 ? ENOENT : ENAMETOOLONG;
    return false;
  }
  char partPath[kMaxPath];
  std::memcpy(partPath, path, length);
  std::memcpy(partPath + length, ".part", 6);

  // Truncation discards what an interrupted earlier dump may have left in the part file.
  int fd = ::open(partPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = errno;
    return false;
  }
  bool ok = writeRecord(fd, record);
  // errno is saved before close, which may overwrite it.
  int failure = ok ? 0 : errno;
  // close can report a write error that surfaced late, so its failure also fails the dump, but an
  // earlier error is the one kept.
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  // Both names lie in the same folder, so the rename replaces the old dump in one step.
  if (ok && ::rename(partPath, path) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(partPath);
    // EIO stands in when errno was 0, so that a failure never reports the value for success.
    if (error) *error = failure != 0 ? failure : EIO;
  }
  return ok;
}

int captureBacktrace(void** frames, int capacity) {
  if (!frames || capacity <= 0) return 0;
  return ::backtrace(frames, capacity);
}

// The first backtrace call may load a library and allocate memory, which a handler must not do;
// the frames gathered here are discarded.
void prepareBacktrace() {
  void* frames[4];
  ::backtrace(frames, 4);
}

}  // namespace os
