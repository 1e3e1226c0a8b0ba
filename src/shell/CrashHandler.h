#pragma once
// The crash handler: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) it reports the signal and writes the crash dump "Maya.dmp" into
// the temporary folder (format: shell/os/CrashDump.h), then hands the
// signal on to the handler that was there before, or to the system's
// default action (the process ends).
//
// Standard output receives
//   Exception code: <signal number, lowercase hexadecimal>
//   Mini-dump created: <path>           or
//   Failed to create mini-dump: <errno> (also on the debugger output).

#include <csignal>

// The signal handler itself (installed with SA_SIGINFO). Async-signal-safe.
void writeCrashDump(int signal, siginfo_t* info, void* context);

// Installs writeCrashDump for the fatal signals and keeps the handlers it
// replaces. The dump path is fixed now, from the temporary folder of this
// moment. The installing thread gets an alternate signal stack when it has
// none, so that a stack overflow can still be reported. Installing twice
// changes nothing. False when the system refused a signal (nothing is then
// left installed).
bool installCrashHandler();

// Puts the kept handlers back (only for signals still served by
// writeCrashDump: a handler installed after ours is left in place) and
// removes the alternate stack installCrashHandler added. Harmless when
// nothing is installed. Also done when the library is unloaded.
void uninstallCrashHandler();

bool isCrashHandlerInstalled();

// The dump path chosen by the last install ("" before the first).
const char* crashDumpPath();
