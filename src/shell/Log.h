#pragma once
// The plug-in's log: leveled, printf-style lines for information and
// errors that are not reports to the user (those go through MarloxError).
//
// A message is formatted once into a 64 KiB buffer and handed to every
// registered sink whose minimum level it reaches. Levels: 0 debug (the
// debugger output's minimum; nothing is logged at it), 1 information,
// 3 error.

#include <cstddef>
#include <cstdint>
#include <string>

// A sink receives the formatted, NUL-terminated message.
using LogSink = void (*)(const char* message);

inline constexpr int kLogLevelDebug = 0;
inline constexpr int kLogLevelInfo = 1;
inline constexpr int kLogLevelError = 3;
// The formatting buffer: longer messages are cut to one byte less.
inline constexpr std::size_t kLogBufferSize = 0x10000;

// Registers a sink with its minimum level, or changes the level of a sink
// that is already registered.
void addLogSink(LogSink sink, int minimumLevel);

// Formats the message and passes it to each sink whose minimum level is at
// or below level, in the registry's order. Does nothing (no formatting) when
// no sink is registered. Safe from any thread.
void logPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Sink: the host's information line in the Script Editor.
void logToDisplayInfo(const char* message);

// Sink: one line on the debugger output (standard error while a debugger
// watches or MX_DEBUG_OUTPUT is set, see os/DebugOutput.h): the calling
// thread's id, then ": ", the message and a line feed.
void logToDebugOutput(const char* message);

// The debugger-output line: the thread id in lowercase hexadecimal,
// right-aligned in four columns (wider ids in full), ": ", the message, "\n".
std::string debugOutputLine(std::uint32_t threadId, const char* message);

// Tests: forget every registered sink.
void resetLogSinks();
// Tests: the level a sink is registered with, or -1.
int logSinkLevel(LogSink sink);
