/*
 * Reports a fatal signal, writes a dump and passes the signal on. installCrashHandler prepares the
 * dump path, the backtrace support and the alternate stack in advance, so that writeCrashDump only
 * has to use them. previousActions joins the two halves: install fills it, handOver calls from it
 * and uninstall puts it back. The reporting flag lets one crash write its report, while every
 * signal is still handed over.
 */
#include "shell/CrashHandler.h"

#include <unistd.h>
#include <ucontext.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "shell/os/CrashDump.h"
#include "shell/os/DebugOutput.h"
#include "shell/os/Folders.h"
#include "shell/os/SignalSafeText.h"
#include "shell/os/Thread.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr std::size_t kMaxPath = 4096;
constexpr int kMaxFrames = 64;
constexpr std::size_t kAltStackSize = 64 * 1024;

// Runs parallel to kFatalSignals: entry 0 holds the former SIGSEGV action. handOver finds the
// entry through signalIndex.
struct sigaction previousActions[kSignalCount];
std::atomic<bool> installed{false};
// Set by the first crash report, so that a handler that returns and faults
// again (or a second crashing thread) does not write the dump twice.
std::atomic<bool> reporting{false};
// A plain buffer, filled before any crash: a signal handler must not allocate, since the crash may
// have hit inside malloc while its lock was held.
char dumpPath[kMaxPath] = "";

alignas(16) char altStack[kAltStackSize];
bool ownsAltStack = false;

int signalIndex(int signal) {
  for (int i = 0; i < kSignalCount; ++i)
    if (kFatalSignals[i] == signal) return i;
  return -1;
}

void writeStdout(const char* text, std::size_t length) { os::writeAll(STDOUT_FILENO, text, length); }

const void* instructionPointer(void* context) {
  if (!context) return nullptr;
  const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return nullptr;
#endif
}

void reportAndDump(int signal, siginfo_t* info, void* context) {
  os::SignalSafeText<64> code;
  // SIGSEGV is 11 on Linux, so it prints as b.
  code.add("Exception code: ").addHex(static_cast<unsigned>(signal)).add('\n');
  writeStdout(code.text(), code.length());

  void* frames[kMaxFrames];
  os::CrashRecord record;
  record.signal = signal;
  record.code = info ? info->si_code : 0;
  // For these four signals the kernel puts the fault address in si_addr. For SIGABRT the same
  // bytes of the union can hold the sender's process id, so the record gets no address.
  if (info && (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE))
    record.address = info->si_addr;
  record.pc = instructionPointer(context);
  record.pid = ::getpid();
  record.threadId = os::currentThreadId();
  record.frameCount = os::captureBacktrace(frames, kMaxFrames);
  record.frames = frames;

  int error = 0;
  if (os::writeCrashDumpFile(dumpPath, record, &error)) {
    // The 32 extra bytes cover the fixed text: 19 characters, a path of at most 4095 and the line
    // feed make 4115 of 4128.
    os::SignalSafeText<kMaxPath + 32> line;
    line.add("Mini-dump created: ").add(dumpPath).add('\n');
    writeStdout(line.text(), line.length());
  } else {
    os::SignalSafeText<64> line;
    line.add("Failed to create mini-dump: ").addDecimal(static_cast<unsigned>(error));
    os::debugOutput(line.text(), line.length());
    os::debugOutput("\n", 1);
    line.add('\n');
    writeStdout(line.text(), line.length());
  }
}

// Hands the signal to the handler we replaced; with none (or an ignoring
// one, which cannot recover a fault) the default action ends the process
// once this handler returns: the re-raised signal stays blocked until then.
void handOver(int signal, siginfo_t* info, void* context) {
  int index = signalIndex(signal);
  const struct sigaction* previous = index >= 0 ? &previousActions[index] : nullptr;
  // The two handler pointers share storage, and SA_SIGINFO tells which of them was set and so
  // which arguments it takes.
  if (previous && (previous->sa_flags & SA_SIGINFO) && previous->sa_sigaction) {
    previous->sa_sigaction(signal, info, context);
    return;
  }
  if (previous && previous->sa_handler != SIG_DFL && previous->sa_handler != SIG_IGN) {
    previous->sa_handler(signal);
    return;
  }
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  ::sigaction(signal, &defaults, nullptr);
  ::raise(signal);
}

void removeAltStack() {
  if (!ownsAltStack) return;
  stack_t current{};
  // sigaltstack works per thread, so the stack is switched off only when the calling thread is the
  // one that uses altStack. The system refuses the change while the thread is running on it.
  if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == altStack && !(current.ss_flags & SS_ONSTACK)) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }
  ownsAltStack = false;
}

bool isOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == &writeCrashDump;
}

}  // namespace

void writeCrashDump(int signal, siginfo_t* info, void* context) {
  // The report makes system calls that can change errno; the former handler gets the value of the
  // moment of the crash.
  int savedErrno = errno;
  // exchange sets the flag and returns the old value in one step, so of two threads that crash
  // together just one sees false.
  if (!reporting.exchange(true)) reportAndDump(signal, info, context);
  errno = savedErrno;
  handOver(signal, info, context);
}

bool installCrashHandler() {
  if (installed.load()) return true;

  std::string path = os::tempFolder() + "Maya.dmp";
  // Strictly less, to leave room for the terminator: 4095 characters fit, 4096 don't.
  if (path.size() < kMaxPath) {
    std::memcpy(dumpPath, path.c_str(), path.size() + 1);
  } else {
    dumpPath[0] = '\0';  // too long: the handler reports the failure
  }
  os::prepareBacktrace();
  reporting.store(false);

  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours{};
    ours.ss_sp = altStack;
    ours.ss_size = sizeof altStack;
    ours.ss_flags = 0;
    ownsAltStack = ::sigaltstack(&ours, nullptr) == 0;
  }

  struct sigaction action {};
  action.sa_sigaction = &writeCrashDump;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    if (::sigaction(kFatalSignals[i], &action, &previousActions[i]) != 0) {
      // Undoes the handlers already set: when the third signal is refused, i is 2 and entries 0
      // and 1 go back.
      for (int j = 0; j < i; ++j) ::sigaction(kFatalSignals[j], &previousActions[j], nullptr);
      removeAltStack();
      return false;
    }
  }
  installed.store(true);
  return true;
}

void uninstallCrashHandler() {
  if (!installed.exchange(false)) return;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    if (::sigaction(kFatalSignals[i], nullptr, &current) == 0 && isOurs(current))
      ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
  }
  // Comes after the loop, because until then a signal could still start our handler on this stack.
  removeAltStack();
}

bool isCrashHandlerInstalled() { return installed.load(); }

namespace {

// The handler and the alternate stack live in this library: when it is
// unloaded without an uninstall (a refused load), they go with it.
struct UnloadGuard {
  ~UnloadGuard() { uninstallCrashHandler(); }
} unloadGuard;

}  // namespace

const char* crashDumpPath() { return dumpPath; }
