/*
 * Turns a failed host status into messages on the error stream and false.
 */
#include "shell/MayaStatus.h"

#include <cstdio>

bool checkMayaStatus(const MStatus& status, const char* source, int line) {
  if (status) return true;
  std::fprintf(stderr, "\nAPI error detected in %s at line %d\n", source ? source : "", line);
  status.perror("");
  return false;
}
