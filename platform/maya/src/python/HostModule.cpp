/*
 * Serves Python's calls into the host. The functions in hostMethods unpack their arguments, ask
 * the current Session for its log, its MEL runner or its command interpreter, and return a Python
 * object or raise. Command and MEL calls read their arguments under the GIL, let go of it while
 * the host works, and take it back before they build the result. A failure inside that unlocked
 * stretch therefore travels out of it as text and becomes a Python exception afterwards.
 */
#include "HostModule.h"

#include <exception>
#include <string>
#include <vector>

#include <mayahost/Session.h>

#include "ValueConversion.h"
#include "mel/Interpreter.h"

namespace mayahost {
namespace python {

namespace {

// The format must use s#, which gives a length with the pointer, so text with embedded NUL
// characters arrives whole. On false a Python exception is pending and the caller returns null.
bool textArgument(PyObject* args, const char* format, std::string& out) {
  const char* text = nullptr;
  Py_ssize_t size = 0;
  if (!PyArg_ParseTuple(args, format, &text, &size)) return false;
  out.assign(text, static_cast<std::size_t>(size));
  return true;
}

// write(text): Print text of the Script Editor log, as it is.
PyObject* hostWrite(PyObject*, PyObject* args) {
  std::string text;
  if (!textArgument(args, "s#:write", text)) return nullptr;
  Session::current().appendLog(LogKind::Print, text);
  Py_RETURN_NONE;
}

// error(text): one Error entry of the Script Editor log.
PyObject* hostError(PyObject*, PyObject* args) {
  std::string text;
  if (!textArgument(args, "s#:error", text)) return nullptr;
  Session::current().appendLog(LogKind::Error, text);
  Py_RETURN_NONE;
}

// The GIL is let go while host code runs: a command may wait for another
// thread that itself runs Python, and Python threads go on meanwhile.
class WithoutGil {
 public:
  // The destructor takes the GIL back also when host code throws. No Python object may be touched
  // while this lives.
  WithoutGil() : saved_(PyEval_SaveThread()) {}
  ~WithoutGil() { PyEval_RestoreThread(saved_); }
  WithoutGil(const WithoutGil&) = delete;
  WithoutGil& operator=(const WithoutGil&) = delete;

 private:
  PyThreadState* saved_;
};

// call(name, args, flags): runs a command of the command table.
PyObject* hostCall(PyObject*, PyObject* args) {
  const char* name = nullptr;
  PyObject* positional = nullptr;
  PyObject* flags = nullptr;
  if (!PyArg_ParseTuple(args, "sO|O:call", &name, &positional, &flags)) return nullptr;
  mel::Interpreter& interp = Session::current().interpreter();
  std::vector<mel::Argument> arguments;
  // Reads Python objects, so it runs while the GIL is still held; on false the exception is
  // already set.
  if (!argumentsFromPython(interp.commandSyntax(name), positional, flags, arguments)) return nullptr;
  mel::Value result;
  std::string error;
  {
    WithoutGil unlocked;
    try {
      result = interp.call(name, std::move(arguments));
    } catch (const std::exception& e) {
      error = e.what();
      // An empty error means success below, so a blank message gets a text of its own.
      if (error.empty()) error = std::string(name) + ": the command failed";
    } catch (...) {
      // No C++ exception may cross the C frames of the Python interpreter.
      error = std::string(name) + ": the command failed";
    }
  }
  if (!error.empty()) {
    PyErr_SetString(PyExc_RuntimeError, error.c_str());
    return nullptr;
  }
  return toPython(result);
}

// melEval(text): runs MEL, returns its value; a MEL error raises.
PyObject* hostMelEval(PyObject*, PyObject* args) {
  std::string text;
  if (!textArgument(args, "s#:melEval", text)) return nullptr;
  MelResult result;
  {
    WithoutGil unlocked;
    try {
      result = Session::current().runMel(text);
    } catch (const std::exception& e) {
      result.ok = false;
      result.error = e.what();
    }
  }
  // Raised after the block, because setting an exception needs the GIL.
  if (!result.ok) {
    PyErr_SetString(PyExc_RuntimeError, result.error.c_str());
    return nullptr;
  }
  return toPython(result.value);
}

PyObject* hostHasCommand(PyObject*, PyObject* args) {
  const char* name = nullptr;
  if (!PyArg_ParseTuple(args, "s:hasCommand", &name)) return nullptr;
  return PyBool_FromLong(Session::current().interpreter().hasCommand(name));
}

PyObject* hostCommandNames(PyObject*, PyObject*) {
  return toPython(mel::Value::fromStringArray(Session::current().interpreter().commandNames()));
}

// CPython keeps pointers to this table and to hostModule, so both need static lifetime; the null
// row ends the table.
PyMethodDef hostMethods[] = {
    {"write", hostWrite, METH_VARARGS, "write(text): text for the Script Editor log."},
    {"error", hostError, METH_VARARGS, "error(text): an error in the Script Editor log."},
    {"call", hostCall, METH_VARARGS, "call(name, args, flags): runs a host command."},
    {"melEval", hostMelEval, METH_VARARGS, "melEval(text): runs MEL and returns its value."},
    {"hasCommand", hostHasCommand, METH_VARARGS, "hasCommand(name): whether the command exists."},
    {"commandNames", hostCommandNames, METH_NOARGS, "commandNames(): the command table's names."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef hostModule = {
    PyModuleDef_HEAD_INIT, "_mayahost", "The host's built-in services.", -1, hostMethods,
    nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

PyObject* createHostModule() { return PyModule_Create(&hostModule); }

}  // namespace python
}  // namespace mayahost
