#pragma once
// Error reporting for renderer statuses and caught exceptions.
//
// A report prints one error line in the Script Editor and, when forced or
// critical, queues a confirm dialog for the next idle moment of the main
// thread; at most one dialog a second, except that a critical report may
// follow a dialog that was not critical. The report lock serialises reports
// from the main thread and the render thread.

#include <cstdint>
#include <exception>

#include <maya/MString.h>

#include "wrapper/MarloxException.h"

class MarloxError {
 public:
  struct ErrorInfo {
    MString message;  // the headline
    MString details;  // may be empty
    bool critical = false;
  };

  // Reports nothing until asked.
  MarloxError();
  // Reports at once.
  MarloxError(const MString& message, const MString& details, bool forceDialog, bool critical);
  MarloxError(std::exception_ptr exception, bool forceDialog);
  virtual ~MarloxError();

  void report(const MString& message, const MString& details, bool forceDialog, bool critical);
  void reportStatus(int code, const MString& details, bool forceDialog);
  // A caught exception: a MarloxException with its code's text and its
  // message; anything else as a critical "Unknown error".
  void reportException(std::exception_ptr exception, bool forceDialog);

  // True once this reporter has reported anything.
  bool hadError() const { return hadError_; }

  static ErrorInfo errorInfoFromCode(int code, const MString& details);
  static ErrorInfo errorInfoFromException(std::exception_ptr exception);
  // The Script Editor line.
  static MString shortMessage(const ErrorInfo& info);
  // The dialog text, as the content of a MEL string literal.
  static MString longMessage(const ErrorInfo& info);
  static MString formatMessage(const ErrorInfo& info, bool longText);

  // For tests: forget the last dialog, and read time from clock (nanoseconds
  // of a monotonic clock) instead of the steady clock; null restores it.
  using Clock = std::int64_t (*)();
  static void resetDialogState();
  static void setClockForTests(Clock clock);

 private:
  void reportInfo(const ErrorInfo& info, bool forceDialog);
  void showDialog(const ErrorInfo& info);

  double minimumDialogInterval_ = 1.0;
  bool hadError_ = false;
};

// Text for the inside of a double-quoted MEL string: backslashes and double
// quotes escaped, line breaks written as \n (and carriage returns as \r).
MString escapeMelString(const MString& text);

// The text of a renderer status code, and whether the code is critical.
MString errorCodeText(int code);
bool isCriticalError(int code);

// True for status 0. A critical code throws MarloxException (code, message);
// any other failure is reported, with message as the details, and gives false.
bool checkStatus(int code, const MString& message = MString(), bool forceDialog = false);
// Returns only for status 0; any other code throws MarloxException.
void checkStatusThrow(int code, const MString& message = MString());
