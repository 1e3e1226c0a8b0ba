/*
 * Formats a message once and passes it to the registered sinks that accept its level. logPrint
 * copies the registry under its lock and then calls the sinks without it, so a sink may itself log
 * or register another without a deadlock. A sink added meanwhile gets the next message.
 */
#include "shell/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <maya/MGlobal.h>
#include <maya/MString.h>

#include "shell/os/DebugOutput.h"
#include "shell/os/Thread.h"

namespace {

// The sinks and their minimum levels, ordered by sink. Written while the
// plug-in starts and read by any thread that logs; the lock is only held to
// read or change the map, never while a sink runs.
struct SinkRegistry {
  std::mutex mutex;
  std::map<LogSink, int> sinks;
};

// Built on first use, so it is ready even for a caller that runs during static initialization.
SinkRegistry& logSinks() {
  static SinkRegistry registry;
  return registry;
}

}  // namespace

void addLogSink(LogSink sink, int minimumLevel) {
  if (!sink) return;
  SinkRegistry& registry = logSinks();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.sinks[sink] = minimumLevel;
}

void logPrint(int level, const char* format, ...) {
  if (!format) return;
  std::vector<std::pair<LogSink, int>> sinks;
  {
    SinkRegistry& registry = logSinks();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.sinks.empty()) return;
    sinks.assign(registry.sinks.begin(), registry.sinks.end());
  }

  // Zeroed, so it holds a terminated string even if the formatting fails. On the heap, it spares
  // the calling thread's stack 64 KiB.
  std::unique_ptr<char[]> buffer(new char[kLogBufferSize]());
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer.get(), kLogBufferSize, format, args);
  va_end(args);
  buffer[kLogBufferSize - 1] = '\0';

  for (const auto& entry : sinks) {
    // A message at level 1 reaches sinks registered with 0 or 1 and skips one registered with 3.
    if (entry.second <= level) entry.first(buffer.get());
  }
}

void logToDisplayInfo(const char* message) { MGlobal::displayInfo(MString(message ? message : "")); }

std::string debugOutputLine(std::uint32_t threadId, const char* message) {
  // Eight hexadecimal digits, the colon, the space and the terminator need 11 bytes. Id 0x1a2
  // gives " 1a2: ".
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%4x: ", threadId);
  std::string line(prefix);
  line += message ? message : "";
  line += '\n';
  return line;
}

void logToDebugOutput(const char* message) {
  std::string line = debugOutputLine(os::currentThreadId(), message);
  os::debugOutput(line.data(), line.size());
}

void resetLogSinks() {
  SinkRegistry& registry = logSinks();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.sinks.clear();
}

int logSinkLevel(LogSink sink) {
  SinkRegistry& registry = logSinks();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto found = registry.sinks.find(sink);
  return found == registry.sinks.end() ? -1 : found->second;
}
