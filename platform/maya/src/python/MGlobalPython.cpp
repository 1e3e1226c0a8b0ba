// MGlobal's Python services, on the host's embedded interpreter.

#include <string>

#include <maya/MGlobal.h>
#include <mayahost/Session.h>

#include "PythonHost.h"
#include "mel/Interpreter.h"
#include "mel/Value.h"

namespace {

// With a null value, run compiles the text as statements and returns no result; otherwise value is
// filled on success.
MStatus runPython(const MString& command, bool display, mel::Value* value) {
  return mayahost::python::run(command.str(), display, value) ? MS::kSuccess : MS::kFailure;
}

}  // namespace

namespace mayahost {
namespace python {

void registerMelCommand(mel::Interpreter& interp) {
  if (interp.hasCommand("python")) return;
  interp.registerCommand("python", [](mel::CommandCall& call) -> mel::Value {
    // Takes exactly one argument that is not a flag: python "a" "b" ends in a MEL error.
    if (call.args.size() != 1 || call.args[0].isFlag)
      throw mel::CommandError("python: expects one string argument");
    mel::Value value;
    // Display is false: the value goes back to the MEL caller, not into the log as a Result entry.
    if (!run(call.args[0].value.asString(), false, &value))
      throw mel::CommandError("python: an error occurred while running the Python code");
    // Statements and None leave value void, and it stays void instead of becoming a string.
    if (value.isVoid()) return value;
    return mel::Value::fromString(value.isArray() ? value.toDisplayString() : value.asString());
  });
}

}  // namespace python
}  // namespace mayahost

MStatus MGlobal::executePythonCommand(const MString& command, bool displayEnabled, bool) {
  return runPython(command, displayEnabled, nullptr);
}

MStatus MGlobal::executePythonCommand(const MString& command, MString& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = runPython(command, displayEnabled, &v);
  // On failure result keeps what the caller had in it. A list comes back in its display form.
  if (s) result = v.isArray() ? MString(v.toDisplayString()) : MString(v.asString());
  return s;
}

MStatus MGlobal::executePythonCommand(const MString& command, int& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = runPython(command, displayEnabled, &v);
  // A list gives its first element, so [7, 8] yields 7; an empty list yields 0, as there is no
  // element to read.
  if (s) result = v.isArray() ? (v.size() ? v.asIntArray()[0] : 0) : v.asInt();
  return s;
}

MStatus MGlobal::executePythonCommand(const MString& command, double& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = runPython(command, displayEnabled, &v);
  if (s) result = v.isArray() ? (v.size() ? v.asFloatArray()[0] : 0.0) : v.asFloat();
  return s;
}

MStatus MGlobal::executePythonCommand(const MString& command, MStringArray& result, bool displayEnabled,
                                      bool) {
  mel::Value v;
  MStatus s = runPython(command, displayEnabled, &v);
  if (s) {
    // Cleared after success, so a failed command leaves the caller's array as it was; statements
    // or None give an empty array.
    result.clear();
    if (!v.isVoid())
      for (const auto& e : v.asStringArray()) result.append(MString(e));
  }
  return s;
}

MStatus MGlobal::executePythonCommand(const MString& command, MIntArray& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = runPython(command, displayEnabled, &v);
  if (s) {
    result.clear();
    if (!v.isVoid())
      for (int e : v.asIntArray()) result.append(e);
  }
  return s;
}

MStatus MGlobal::executePythonCommand(const MString& command, MDoubleArray& result, bool displayEnabled,
                                      bool) {
  mel::Value v;
  MStatus s = runPython(command, displayEnabled, &v);
  if (s) {
    result.clear();
    if (!v.isVoid())
      for (double e : v.asFloatArray()) result.append(e);
  }
  return s;
}

MString MGlobal::executePythonCommandStringResult(const MString& command, bool displayEnabled,
                                                  bool undoEnabled, MStatus* status) {
  // Stays empty when the command fails, so status is what tells a failure from an empty string.
  MString result;
  MStatus s = executePythonCommand(command, result, displayEnabled, undoEnabled);
  if (status) *status = s;
  return result;
}

MStatus MGlobal::executePythonCommandOnIdle(const MString& command, bool displayEnabled) {
  // The idle queue takes MEL text, so the command it names has to be in the table. The code is
  // quoted to reach it as the single argument it accepts.
  mayahost::python::registerMelCommand(mayahost::Session::current().interpreter());
  return executeCommandOnIdle("python " + MString(mel::quoteString(command.str())), displayEnabled);
}
