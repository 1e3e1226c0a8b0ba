#pragma once
// Thread ids and thread names as the system shows them (debuggers, top,
// /proc/<pid>/task/<tid>/comm).

#include <cstdint>
#include <string>

namespace os {

// The kernel's id of the calling thread (32 bits; the main thread's id is
// the process id). Async-signal-safe.
std::uint32_t currentThreadId();

// Names a thread of this process. Names longer than the system allows
// (15 bytes) are cut. False when the thread is unknown or the system refuses.
bool setThreadName(std::uint32_t threadId, const std::string& name);

// The name of a thread of this process; empty when it cannot be read.
std::string threadName(std::uint32_t threadId);

}  // namespace os
