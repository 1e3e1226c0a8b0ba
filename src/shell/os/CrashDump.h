#pragma once
// The crash dump: a small text file written from a fatal-signal handler.
//
// Format (version 1). ASCII lines ending in '\n', in this order; numbers
// in lowercase hexadecimal with "0x" unless said otherwise:
//
//   MXDUMP 1
//   signal: 0xb                the signal number
//   code: 0x1                  si_code (decimal meaning as in <signal.h>)
//   address: 0x10              si_addr: the faulting address (SIGSEGV,
//                              SIGBUS, SIGILL, SIGFPE), else 0x0
//   pc: 0x55d4c2a1f3b0         the instruction pointer when it is known, else 0x0
//   pid: 4242                  the process id, decimal
//   thread: 0x1092             the kernel id of the crashing thread
//   time: 1735178400           seconds since 1970 (UTC), decimal
//   frames: 7                  decimal: the count of frame lines that follow
//   frame: 0x7f3a6c8b1234      return addresses, innermost first (the
//   ...                        handler's own frames come first)
//   maps:                      the process's memory map (/proc/self/maps)
//   <lines of /proc/self/maps> as it was at the crash, for symbolising
//   end                        the frames; the file is complete only
//                              when this line is present
//
// Readers ignore lines they do not know, so that later versions can add
// lines before "maps:".

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace os {

struct CrashRecord {
  int signal = 0;
  int code = 0;
  const void* address = nullptr;
  const void* pc = nullptr;
  pid_t pid = 0;
  std::uint32_t threadId = 0;
  void* const* frames = nullptr;
  int frameCount = 0;
};

// Writes the dump to path, replacing a file of that name only once the new
// dump is complete: it is written to path + ".part" first and then renamed.
// The file is readable by its owner only. Async-signal-safe. On failure
// returns false with the errno value in *error (and removes the part file).
bool writeCrashDumpFile(const char* path, const CrashRecord& record, int* error);

// Fills frames with the calling thread's return addresses; returns the
// count. Async-signal-safe once prepareBacktrace has run.
int captureBacktrace(void** frames, int capacity);

// Loads what the backtrace needs (the unwinder library) ahead of a crash;
// call it outside any signal handler.
void prepareBacktrace();

}  // namespace os
