#pragma once
// The debugger output: what a developer watching the process sees. On this
// system it is the standard error stream.

#include <cstddef>

namespace os {

// Writes the text to the debugger output as it is (no line end is added),
// in one write where the system allows, so that lines of different threads
// do not interleave. Async-signal-safe.
void debugOutput(const char* text);
void debugOutput(const char* text, std::size_t length);

// Writes all bytes to a file descriptor, retrying short and interrupted
// writes. False when the descriptor refuses. Async-signal-safe.
bool writeAll(int fd, const char* data, std::size_t length);

}  // namespace os
