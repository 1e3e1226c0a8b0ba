// Python.h goes first: it sets feature macros that the standard headers read.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "PythonHost.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include <mayahost/Session.h>

#include "Bootstrap.h"
#include "HostModule.h"
#include "QtPanels.h"
#include "ValueConversion.h"

namespace mayahost {
namespace python {

namespace {

enum class State { NotStarted, Running, Failed };

// Guards state and is held through the whole of start(), so a second thread waits for the first
// start to end. It is not recursive: code that runs during start-up must not call run() or
// isStarted() on the same thread.
std::mutex startMutex;
State state = State::NotStarted;

// Owns one reference, null allowed, and drops it on scope exit. That needs the GIL, so in run()
// the Gil object is declared before the Refs and dies after them.
struct Ref {
  PyObject* p = nullptr;
  explicit Ref(PyObject* o) : p(o) {}
  ~Ref() { Py_XDECREF(p); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
};

// Works on a thread that Python has not seen before, and nests when the thread already holds the
// GIL.
class Gil {
 public:
  Gil() : state_(PyGILState_Ensure()) {}
  ~Gil() { PyGILState_Release(state_); }
  Gil(const Gil&) = delete;
  Gil& operator=(const Gil&) = delete;

 private:
  PyGILState_STATE state_;
};

// Makes a module from source and registers it in sys.modules (and as an
// attribute of its parent package, when it has one).
bool installModule(const char* name, const char* source, PyObject* parent) {
  Ref module(PyModule_New(name));
  if (!module.p) return false;
  PyObject* dict = PyModule_GetDict(module.p);  // borrowed
  if (PyDict_SetItemString(dict, "__builtins__", PyEval_GetBuiltins()) < 0) return false;
  PyObject* modules = PyImport_GetModuleDict();  // borrowed
  // Registered before its code runs, as the import system does, so an import of this name from
  // within finds the same module.
  if (PyDict_SetItemString(modules, name, module.p) < 0) return false;
  std::string fileName = std::string("<host ") + name + ">";
  Ref code(Py_CompileString(source, fileName.c_str(), Py_file_input));
  if (!code.p) return false;
  Ref result(PyEval_EvalCode(code.p, dict, dict));
  if (!result.p) return false;
  // An import answered from sys.modules does not set this attribute, so maya.cmds would be missing
  // after a plain "import maya". For "maya.cmds" rfind gives 4 and the leaf is "cmds"; without a
  // dot, npos + 1 wraps to 0 and the leaf is the whole name.
  if (parent) {
    std::string full(name);
    std::string leaf = full.substr(full.rfind('.') + 1);
    if (PyObject_SetAttrString(parent, leaf.c_str(), module.p) < 0) return false;
  }
  return true;
}

// The order matters: maya must exist before its submodules are attached to it, and _mayahost_qt
// before maya.OpenMayaUI, whose text imports it at the top. The first module that fails ends the
// sequence.
bool installHostModules() {
  Ref host(createHostModule());
  if (!host.p) return false;
  if (PyDict_SetItemString(PyImport_GetModuleDict(), "_mayahost", host.p) < 0) return false;
  if (!installModule("_mayahost_helpers", kHostHelpersSource, nullptr)) return false;
  if (!installModule("maya", kMayaPackageSource, nullptr)) return false;
  PyObject* maya = PyDict_GetItemString(PyImport_GetModuleDict(), "maya");  // borrowed
  if (!installModule("maya.cmds", kCmdsSource, maya)) return false;
  if (!installModule("maya.mel", kMelSource, maya)) return false;
  if (!installModule("_mayahost_qt", kQtPanelsSource, nullptr)) return false;
  if (!installModule("maya.OpenMayaUI", kOpenMayaUISource, maya)) return false;
  // The Script Editor receives print() and the error stream.
  const char* redirect =
      "import sys, _mayahost_helpers\n"
      "sys.stdout = _mayahost_helpers.LogStream('stdout')\n"
      "sys.stderr = _mayahost_helpers.LogStream('stderr')\n";
  return PyRun_SimpleString(redirect) == 0;
}

// The text of the pending exception, for when reporting it failed.
std::string pendingErrorText() {
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  PyErr_Fetch(&type, &value, &tb);
  std::string text = "Python error";
  if (value) {
    Ref s(PyObject_Str(value));
    const char* c = s.p ? PyUnicode_AsUTF8(s.p) : nullptr;
    if (c) text = c;
  }
  PyErr_Clear();
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(tb);
  return text;
}

void reportPendingException() {
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  // Fetching also clears the error state, which the import and the call below need.
  PyErr_Fetch(&type, &value, &tb);
  PyErr_NormalizeException(&type, &value, &tb);
  if (tb && value) PyException_SetTraceback(value, tb);
  Ref helpers(PyImport_ImportModule("_mayahost_helpers"));
  Ref report(helpers.p ? PyObject_GetAttrString(helpers.p, "reportException") : nullptr);
  bool reported = false;
  if (report.p) {
    // A null ends this argument list, so a missing type, value or traceback goes as None to keep
    // the count at three.
    Ref r(PyObject_CallFunctionObjArgs(report.p, type ? type : Py_None, value ? value : Py_None,
                                       tb ? tb : Py_None, nullptr));
    reported = r.p != nullptr;
  }
  if (!reported) {
    // By now the pending exception comes from the failed reporting, not from the script.
    std::string why = pendingErrorText();
    Session::current().appendLog(LogKind::Error, "Python error that could not be reported: " + why);
  }
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(tb);
}

void flushStreams() {
  Ref helpers(PyImport_ImportModule("_mayahost_helpers"));
  if (helpers.p) {
    Ref r(PyObject_CallMethod(helpers.p, "flushStreams", nullptr));
  }
  PyErr_Clear();
}

// Empty entries are skipped: "a::b" gives a and b. An empty text makes one pass and adds nothing.
std::vector<std::string> splitPath(const char* text) {
  std::vector<std::string> parts;
  if (!text) return parts;
  std::string s(text);
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(':', start);
    if (end == std::string::npos) end = s.size();
    if (end > start) parts.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Puts the session's script folders, then PYTHONPATH's entries, in front of
// sys.path when they are not on it yet.
void updateSysPath() {
  std::vector<std::string> wanted = Session::current().scriptFolders();
  for (auto& p : splitPath(std::getenv("PYTHONPATH"))) wanted.push_back(p);
  PyObject* path = PySys_GetObject("path");  // borrowed
  if (!path || !PyList_Check(path)) return;
  Py_ssize_t insertAt = 0;
  for (const auto& folder : wanted) {
    Ref item(PyUnicode_DecodeFSDefault(folder.c_str()));
    if (!item.p) {
      PyErr_Clear();
      continue;
    }
    int present = PySequence_Contains(path, item.p);
    // insertAt moves on after an insertion, which keeps the wanted order: with A and B wanted and
    // X on the path the result is A, B, X. A folder already present stays where it is.
    if (present == 0 && PyList_Insert(path, insertAt, item.p) == 0) ++insertAt;
    PyErr_Clear();
  }
}

// os.environ follows the process's environment.
void syncEnvironment() {
  Ref current(PyDict_New());
  if (!current.p) {
    PyErr_Clear();
    return;
  }
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* text = *entry;
    // The first '=' splits, so A=b=c gives the name A and the value b=c; entries without a name
    // are skipped.
    const char* equals = std::strchr(text, '=');
    if (!equals || equals == text) continue;
    Ref key(PyUnicode_DecodeFSDefaultAndSize(text, equals - text));
    Ref value(PyUnicode_DecodeFSDefault(equals + 1));
    if (!key.p || !value.p || PyDict_SetItem(current.p, key.p, value.p) < 0) PyErr_Clear();
  }
  Ref helpers(PyImport_ImportModule("_mayahost_helpers"));
  if (helpers.p) {
    Ref r(PyObject_CallMethod(helpers.p, "syncEnvironment", "O", current.p));
  }
  PyErr_Clear();
}

bool start() {
  std::lock_guard<std::mutex> lock(startMutex);
  if (state != State::NotStarted) return state == State::Running;
  // Set first, so that an early return leaves Failed behind; later calls then answer false without
  // another try.
  state = State::Failed;
  if (!Py_IsInitialized()) {
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.install_signal_handlers = 0;  // the host owns the signals
    config.parse_argv = 0;
    PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
      Session::current().appendLog(
          LogKind::Error, std::string("Python could not start: ") + (status.err_msg ? status.err_msg : "unknown error"));
      return false;
    }
  } else {
    PyGILState_Ensure();  // held until the release below
  }
  bool ok = installHostModules();
  if (!ok) {
    Session::current().appendLog(LogKind::Error, "Python could not start: " + pendingErrorText());
  }
  // The thread that initialised Python still holds the GIL here; without this release, a Gil on
  // another thread would wait for ever.
  PyEval_SaveThread();  // every run takes the GIL for itself
  if (ok) state = State::Running;
  return ok;
}

}  // namespace

bool isStarted() {
  std::lock_guard<std::mutex> lock(startMutex);
  return state == State::Running;
}

bool run(const std::string& source, bool display, mel::Value* value) {
  if (!start()) return false;
  Gil gil;
  syncEnvironment();
  updateSysPath();
  PyObject* main = PyImport_AddModule("__main__");  // borrowed
  if (!main) {
    reportPendingException();
    return false;
  }
  PyObject* globals = PyModule_GetDict(main);  // borrowed
  Ref code(nullptr);
  bool expression = false;
  // Tries the text as an expression first: 1 + 1 compiles and keeps its value. x = 1 does not, so
  // that error is cleared and the text is compiled again as statements. Text that fails both ways
  // is reported with the second error.
  if (value) {
    code.p = Py_CompileString(source.c_str(), "<maya console>", Py_eval_input);
    expression = code.p != nullptr;
    if (!expression) PyErr_Clear();
  }
  if (!code.p) code.p = Py_CompileString(source.c_str(), "<maya console>", Py_file_input);
  if (!code.p) {
    reportPendingException();
    return false;
  }
  // One dict serves as globals and locals, so assignments land in __main__ and functions defined
  // there can see them.
  Ref result(PyEval_EvalCode(code.p, globals, globals));
  if (!result.p) {
    reportPendingException();
    flushStreams();
    return false;
  }
  flushStreams();
  // A failed run has returned before this, leaving the caller's value as it was.
  if (value) *value = expression ? resultFromPython(result.p) : mel::Value();
  if (display && expression && result.p != Py_None) {
    mel::Value shown = resultFromPython(result.p);
    Session::current().appendLog(LogKind::Result, shown.isArray() ? shown.toDisplayString() : shown.asString());
  }
  return true;
}

}  // namespace python
}  // namespace mayahost
