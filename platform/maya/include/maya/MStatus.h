/*
 * Carries the outcome of a call as one integer, where zero is success. The codes exist twice, in
 * namespace MS and inside MStatus, with equal numbers, and constructors and comparisons take
 * either form. In a condition a status reads as true on success, and the checking macros at the
 * end build on that to report a failure and, in two of them, leave the calling function.
 */
#pragma once
// Status of a host API call.

#include <maya/MTypes.h>

// Declared only, because MString.h includes this header and including it back would make a cycle.
class MString;

namespace MS {
enum MStatusCode {
  kSuccess = 0,
  kFailure,
  kInsufficientMemory,
  kInvalidParameter,
  kLicenseFailure,
  kUnknownParameter,
  kNotImplemented,
  kNotFound,
  kEndOfFile,
};
}  // namespace MS

class OPENMAYA_EXPORT MStatus {
 public:
  // Each value is taken from MS, so the two enums cannot drift apart; a new code has to be added
  // to both.
  enum MStatusCode {
    kSuccess = MS::kSuccess,
    kFailure = MS::kFailure,
    kInsufficientMemory = MS::kInsufficientMemory,
    kInvalidParameter = MS::kInvalidParameter,
    kLicenseFailure = MS::kLicenseFailure,
    kUnknownParameter = MS::kUnknownParameter,
    kNotImplemented = MS::kNotImplemented,
    kNotFound = MS::kNotFound,
    kEndOfFile = MS::kEndOfFile,
  };

  MStatus() = default;
  MStatus(MStatusCode code) : code_(static_cast<int>(code)) {}
  MStatus(MS::MStatusCode code) : code_(static_cast<int>(code)) {}

  bool error() const { return code_ != kSuccess; }
  void clear() { code_ = kSuccess; }
  MStatusCode statusCode() const { return static_cast<MStatusCode>(code_); }
  MString errorString() const;
  void perror(const char* text) const;
  void perror(const MString& text) const;

  // The reverse of the raw code: MStatus(kFailure) is false here, while the bare enumerator
  // kFailure is 1 and would test as true.
  operator bool() const { return code_ == kSuccess; }
  bool operator==(const MStatus& o) const { return code_ == o.code_; }
  // Exact overloads for both enums keep the comparison on the stored code. Without them the
  // conversion to bool would compete, with success as 1 set against kSuccess as 0.
  bool operator==(MStatusCode c) const { return code_ == static_cast<int>(c); }
  bool operator==(MS::MStatusCode c) const { return code_ == static_cast<int>(c); }
  bool operator!=(const MStatus& o) const { return code_ != o.code_; }
  bool operator!=(MStatusCode c) const { return code_ != static_cast<int>(c); }
  bool operator!=(MS::MStatusCode c) const { return code_ != static_cast<int>(c); }

 private:
  int code_ = kSuccess;
};

// The host's status-checking macros.
#define CHECK_MSTATUS_AND_RETURN_IT(_status) \
  do {                                         \
    MStatus _s = (_status);                    \
    if (!_s) {                                 \
      _s.perror(__FILE__);                     \
      return _s;                               \
    }                                          \
  } while (0)

// For functions that do not return MStatus. The argument is evaluated once, into _s, and the
// do/while makes the macro a single statement that fits an unbraced if/else.
#define CHECK_MSTATUS_AND_RETURN(_status, _retVal) \
  do {                                               \
    MStatus _s = (_status);                          \
    if (!_s) {                                       \
      _s.perror(__FILE__);                           \
      return (_retVal);                              \
    }                                                \
  } while (0)

// Only reports: the calling function carries on after a failure.
#define CHECK_MSTATUS(_status) \
  do {                         \
    MStatus _s = (_status);    \
    if (!_s) _s.perror(__FILE__); \
  } while (0)
