#pragma once
// The debugger output: what a developer watching the process sees, as the
// system debugger output is seen only in a debugger. On this system it is
// the standard error stream, written only while a debugger traces the
// process or while MX_DEBUG_OUTPUT is set to a non-empty value; otherwise
// the text goes nowhere, so that the host's console does not show every
// log line a second time beside the host's own display of it.

#include <cstddef>

namespace os {

// Writes the text to the debugger output as it is (no line end is added),
// in one write where the system allows, so that lines of different threads
// do not interleave. Async-signal-safe.
void debugOutput(const char* text);
void debugOutput(const char* text, std::size_t length);

// Whether the debugger output is shown now: a debugger traces the process
// (TracerPid in /proc/self/status) or MX_DEBUG_OUTPUT is set and not empty.
// Async-signal-safe in practice (the environment is only read).
bool debugOutputShown();

// Writes all bytes to a file descriptor, retrying short and interrupted
// writes. False when the descriptor refuses. Async-signal-safe.
bool writeAll(int fd, const char* data, std::size_t length);

}  // namespace os
