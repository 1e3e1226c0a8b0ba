#pragma once
// The host's built-in module "_mayahost", on which the maya package is
// built: command calls, MEL, the Script Editor log.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace mayahost {
namespace python {

// A new module object (new reference), null with a Python error on failure.
PyObject* createHostModule();

}  // namespace python
}  // namespace mayahost
