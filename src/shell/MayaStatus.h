#pragma once
// Host statuses tested in the host's own way: a failed status writes
// "\nAPI error detected in <source> at line <n>" to the error stream, then
// the status itself, and the caller goes on.

#include <maya/MStatus.h>

// Reports a failed status (nothing for success); returns whether it succeeded.
bool checkMayaStatus(const MStatus& status, const char* source, int line);

// Tests the status and goes on; source names the reporting file.
#define MARLOX_CHECK_MSTATUS(status, source) checkMayaStatus((status), (source), __LINE__)
