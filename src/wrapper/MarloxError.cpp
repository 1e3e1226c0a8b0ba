/*
 * Turns renderer status codes and caught exceptions into messages for the user. checkStatus lets
 * zero pass, throws for a critical code and hands other codes to a temporary reporter. The report
 * methods convert their input to an ErrorInfo and end in reportInfo, which takes the process-wide
 * lock, prints the line and may go on to showDialog. The time and kind of the last dialog are
 * shared, so the rate limit holds across reporters, while hadError_ belongs to a single one.
 */
#include "wrapper/MarloxError.h"

#include <atomic>
#include <chrono>

#include <maya/MGlobal.h>
#include <maya/MMutexLock.h>

#include "shell/PluginVersion.h"

namespace {

// Process-wide report state, shared by every reporter: the lock, and the time
// and kind of the last dialog shown (read and written under the lock).
MMutexLock reportLock;
std::int64_t lastDialogTime = 0;
bool lastDialogCritical = false;
// Atomic because setClockForTests stores it without taking the report lock.
std::atomic<MarloxError::Clock> testClock{nullptr};

// The test clock is loaded once, so a reset to null between the test and the call does no harm.
// The steady clock keeps changes of the system time from affecting the dialog interval.
std::int64_t nowNanoseconds() {
  if (MarloxError::Clock clock = testClock.load()) return clock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Releases the lock however the report ends.
class ReportLockScope {
 public:
  ReportLockScope() { reportLock.lock(); }
  ~ReportLockScope() { reportLock.unlock(); }
  ReportLockScope(const ReportLockScope&) = delete;
  ReportLockScope& operator=(const ReportLockScope&) = delete;
};

// Adds the quotes only; the content must already be escaped.
MString quoted(const MString& content) { return MString("\"") + content + "\""; }

// Holds backslash-n pairs, not real line breaks, for MEL to interpret. It must be added after
// escaping, which would double the backslashes.
const char* const kNewParagraph = "\\n\\n";

}  // namespace

// Makes one pass over the input, so a backslash it adds is not escaped again: C:\tmp becomes
// C:\\tmp.
MString escapeMelString(const MString& text) {
  std::string out;
  const std::string& in = text.str();
  out.reserve(in.size());
  for (char c : in) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c; break;
    }
  }
  return MString(out);
}

MString errorCodeText(int code) {
  switch (code) {
    case -1: return "Compute API not supported";
    case -2: return "Out of system memory";
    case -3: return "Out of video memory";
    case -5: return "Invalid light path expression";
    case -6: return "Invalid image";
    case -7: return "Invalid AA method";
    case -8: return "Unsupported image format";
    case -9: return "Invalid GL texture";
    case -10: return "Invalid CL image";
    case -11: return "Invalid object";
    case -12: return "Invalid parameter";
    case -13: return "Invalid tag";
    case -14: return "Invalid light";
    case -15: return "Invalid context";
    case -16: return "Unimplemented";
    case -17: return "Invalid API version";
    case -18: return "Internal error";
    case -19: return "IO error";
    case -20: return "Unsupported shader parameter type";
    case -21: return "Material stack overflow";
    default: return "Unknown error";
  }
}

// Lists the codes that are not critical, so an unlisted one counts as critical: -2, -3, -15, -17
// and -18, and also codes without a text, such as -4.
bool isCriticalError(int code) {
  switch (code) {
    case -1:
    case -5:
    case -6:
    case -7:
    case -8:
    case -9:
    case -10:
    case -11:
    case -12:
    case -13:
    case -14:
    case -16:
    case -19:
    case -20:
    case -21:
      return false;
    default:
      return true;
  }
}

// With -11 the user sees "Invalid object" and the caller gets false. With -18 it throws before
// anything is reported, so reporting is up to whoever catches it and forceDialog has no effect.
bool checkStatus(int code, const MString& message, bool forceDialog) {
  if (code == 0) return true;
  if (isCriticalError(code)) throw MarloxException(code, message);
  MarloxError error;
  error.reportStatus(code, message, forceDialog);
  return false;
}

void checkStatusThrow(int code, const MString& message) {
  if (code != 0) throw MarloxException(code, message);
}

MarloxError::MarloxError() = default;

MarloxError::MarloxError(const MString& message, const MString& details, bool forceDialog, bool critical) {
  report(message, details, forceDialog, critical);
}

MarloxError::MarloxError(std::exception_ptr exception, bool forceDialog) { reportException(exception, forceDialog); }

MarloxError::~MarloxError() = default;

void MarloxError::report(const MString& message, const MString& details, bool forceDialog, bool critical) {
  reportInfo(ErrorInfo{message, details, critical}, forceDialog);
}

void MarloxError::reportStatus(int code, const MString& details, bool forceDialog) {
  reportInfo(errorInfoFromCode(code, details), forceDialog);
}

void MarloxError::reportException(std::exception_ptr exception, bool forceDialog) {
  reportInfo(errorInfoFromException(exception), forceDialog);
}

MarloxError::ErrorInfo MarloxError::errorInfoFromCode(int code, const MString& details) {
  return ErrorInfo{errorCodeText(code), details, isCriticalError(code)};
}

// Rethrowing is the way to learn the type behind an exception_ptr. A null pointer skips the
// rethrow and ends at the same critical result as a foreign exception. For a MarloxException the
// code decides, so a thrown -8 is still not critical.
MarloxError::ErrorInfo MarloxError::errorInfoFromException(std::exception_ptr exception) {
  try {
    if (exception) std::rethrow_exception(exception);
  } catch (const MarloxException& e) {
    return errorInfoFromCode(e.code, e.message);
  } catch (...) {
  }
  return ErrorInfo{"Unknown error", MString(), true};
}

// Code -8 with the details "Unable to create image" ends in ": Unsupported image format - Unable
// to create image". Nothing is escaped, because this text does not pass through MEL.
MString MarloxError::shortMessage(const ErrorInfo& info) {
  MString text(marlox::kProductName);
  text += info.critical ? " (critical): " : ": ";
  text += info.message;
  if (!info.details.isEmpty()) {
    text += " - ";
    text += info.details;
  }
  return text;
}

// Message and details are escaped one by one, because escaping the finished text would also change
// the paragraph breaks.
MString MarloxError::longMessage(const ErrorInfo& info) {
  MString text(marlox::kProductName);
  text += " has encountered a";
  text += info.critical ? " critical error:" : "n error:";
  text += kNewParagraph;
  text += escapeMelString(info.message);
  if (!info.details.isEmpty()) {
    text += kNewParagraph;
    text += escapeMelString(info.details);
  }
  if (info.critical) {
    text += kNewParagraph;
    text += "It is recommended that you save a copy of your work and restart Maya.";
  }
  return text;
}

MString MarloxError::formatMessage(const ErrorInfo& info, bool longText) {
  return longText ? longMessage(info) : shortMessage(info);
}

// One lock spans the line and the dialog, so reports from two threads do not interleave and
// showDialog can use the shared dialog state.
void MarloxError::reportInfo(const ErrorInfo& info, bool forceDialog) {
  hadError_ = true;
  ReportLockScope lock;
  MGlobal::displayError(shortMessage(info));
  if (forceDialog || info.critical) showDialog(info);
}

void MarloxError::showDialog(const ErrorInfo& info) {
  std::int64_t now = nowNanoseconds();
  double elapsed = static_cast<double>(now - lastDialogTime) / 1e9;
  // Say a non-critical dialog was shown at 5.0 s. A critical one at 5.3 s passes, because the last
  // was not critical; another critical one at 5.6 s is dropped, as 0.3 is below 1.0. A dropped
  // dialog returns before the time is stored, so it does not lengthen the wait.
  if (elapsed < minimumDialogInterval_ && !(info.critical && !lastDialogCritical)) return;
  lastDialogTime = now;
  lastDialogCritical = info.critical;

  MString command("confirmDialog");
  command += MString(" -title ") + quoted(MString(marlox::kProductName) + " Error");
  command += MString(" -button ") + quoted("OK");
  command += MString(" -message ") + quoted(longMessage(info));
  // Queued for idle time; run at once, the dialog would keep the report lock held while it was
  // open.
  MGlobal::executeCommandOnIdle(command, false);
}

// A time of 0 counts as a dialog shown at clock zero, so with a test clock below one second a
// forced non-critical dialog is still held back.
void MarloxError::resetDialogState() {
  ReportLockScope lock;
  lastDialogTime = 0;
  lastDialogCritical = false;
}

void MarloxError::setClockForTests(Clock clock) { testClock.store(clock); }
