#pragma once
// The host's embedded Python: one CPython interpreter for the whole process,
// started on first use, never finalised (a finalised CPython cannot be
// started again, and loaded modules may still hold Python objects).
//
// The interpreter's __main__ namespace persists between runs, as in the
// Script Editor. sys.stdout and sys.stderr write into the Script Editor log.
// Before each run, sys.path gets the session's script folders and the
// process's PYTHONPATH in front when they are missing, and os.environ is
// made what the process's environment is then (host code may have changed it).

#include <string>

#include "mel/Value.h"

namespace mel {
class Interpreter;
}

namespace mayahost {
namespace python {

// Runs source in __main__. With value non-null the source may be a single
// expression whose value is returned there (Void for statements or None).
// An uncaught exception is reported in the log (traceback lines, then an
// Error entry with the exception's text) and gives false; so does an
// interpreter that could not start.
bool run(const std::string& source, bool display, mel::Value* value);

// Registers the MEL command "python" (python "code"): runs the code and
// returns the value of an expression as a string; a Python error is a MEL
// error. Does nothing when the table has one. The host's built-ins register
// it up front; queuing an idle Python command registers it again when a
// test's table lost it.
void registerMelCommand(mel::Interpreter& interp);

// Whether the interpreter has been started.
bool isStarted();

}  // namespace python
}  // namespace mayahost
