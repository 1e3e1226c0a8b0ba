/*
 * Turns a status code into fixed text that starts with the code's name, and prints that text to
 * stderr after a caller's label.
 */
#include <maya/MStatus.h>

#include <cstdio>

#include <maya/MString.h>

// A code without its own case also reads "(kFailure)", but with the text "Unknown status".
MString MStatus::errorString() const {
  switch (code_) {
    case kSuccess: return "(kSuccess): No error";
    case kFailure: return "(kFailure): Unexpected Internal Failure";
    case kInsufficientMemory: return "(kInsufficientMemory): Insufficient memory";
    case kInvalidParameter: return "(kInvalidParameter): Object is incompatible with this method";
    case kLicenseFailure: return "(kLicenseFailure): License failure";
    case kUnknownParameter: return "(kUnknownParameter): Unknown parameter";
    case kNotImplemented: return "(kNotImplemented): Not implemented";
    case kNotFound: return "(kNotFound): Object not found";
    case kEndOfFile: return "(kEndOfFile): End of file";
    default: return "(kFailure): Unknown status";
  }
}

void MStatus::perror(const char* text) const {
  // The temporary MString lives until the call ends, so its character pointer stays valid while
  // printing.
  std::fprintf(stderr, "%s: %s\n", text ? text : "", errorString().asChar());
}

void MStatus::perror(const MString& text) const { perror(text.asChar()); }
