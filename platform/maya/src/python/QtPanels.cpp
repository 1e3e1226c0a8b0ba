// Python.h goes first: it sets feature macros that the standard headers read.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "QtPanels.h"

#include <mayahost/Session.h>

#include "PythonHost.h"

namespace mayahost {
namespace python {

// Widgets are handed to scripts as their C++ addresses (plain ints), which
// shiboken2.wrapInstance turns back into PySide2 objects. An address given
// back to the host is only ever compared with the widgets the host knows: it
// is never dereferenced, so a stale or made-up one finds nothing.
const char* const kQtPanelsSource = R"PY(
"""The host's Qt side: the application on the offscreen platform (the host
shows no windows), the main window and one widget per model panel with its
menu bar. Started by the first MQtUtil call; the host's panel code tells it
of panels added and removed (QtPanels.cpp)."""

import os

MAIN_WINDOW_NAME = "MayaWindow"
# The menus of a model panel's menu bar, as the host's panels have them.
PANEL_MENUS = ("View", "Shading", "Lighting", "Show", "Renderer", "Panels")

_application = None
_mainWindow = None
_panels = {}  # model panel name -> its widget


def started():
    return _mainWindow is not None


def start():
    """Starts Qt once and makes the main window, with a widget for each model
    panel that exists; answers the main window."""
    global _application, _mainWindow
    if _mainWindow is not None:
        return _mainWindow
    # Set by the host, whatever the user's environment says: there is no
    # display to show windows on.
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    from PySide2 import QtWidgets
    application = QtWidgets.QApplication.instance()
    if application is None:
        application = QtWidgets.QApplication(["mayahost"])
    window = QtWidgets.QMainWindow()
    window.setObjectName(MAIN_WINDOW_NAME)
    central = QtWidgets.QWidget(window)
    QtWidgets.QVBoxLayout(central)
    window.setCentralWidget(central)
    _application, _mainWindow = application, window
    import maya.cmds
    for name in maya.cmds.getPanel(type="modelPanel") or []:
        panelAdded(name)
    return window


def address(widget):
    import shiboken2
    return int(shiboken2.getCppPointer(widget)[0])


def _knownWidget(where):
    """The main window or a widget below it at that address; None for any
    other address."""
    if _mainWindow is None:
        return None
    wanted = int(where)
    from PySide2 import QtWidgets
    for widget in [_mainWindow] + _mainWindow.findChildren(QtWidgets.QWidget):
        if address(widget) == wanted:
            return widget
    return None


def findControl(name, parent=None):
    """The address of the widget named name (the last part of a '|' path)
    below parent (an address; the main window when None), or None."""
    window = start()
    root = window if parent is None else _knownWidget(parent)
    leaf = str(name).rsplit("|", 1)[-1]
    if root is None or not leaf:
        return None
    from PySide2 import QtWidgets
    found = root.findChild(QtWidgets.QWidget, leaf)
    return None if found is None else address(found)


def panelAdded(name):
    if _mainWindow is None or name in _panels:
        return
    from PySide2 import QtWidgets
    central = _mainWindow.centralWidget()
    panel = QtWidgets.QWidget(central)
    panel.setObjectName(name)
    layout = QtWidgets.QVBoxLayout(panel)
    bar = QtWidgets.QMenuBar(panel)
    for label in PANEL_MENUS:
        bar.addMenu(label)
    layout.setMenuBar(bar)
    layout.addWidget(QtWidgets.QWidget(panel))  # where the view draws
    central.layout().addWidget(panel)
    _panels[name] = panel


def panelRemoved(name):
    panel = _panels.pop(name, None)
    if panel is None:
        return
    import shiboken2
    if shiboken2.isValid(panel):
        # Deleted by Qt itself, at once: there is no event loop to wait for.
        from PySide2 import QtCore
        panel.setParent(None)
        panel.deleteLater()
        QtCore.QCoreApplication.sendPostedEvents(None, QtCore.QEvent.DeferredDelete)


def reset():
    for name in list(_panels):
        panelRemoved(name)


def panelWidget(name):
    """The model panel's widget (None before Qt starts or for no panel)."""
    return _panels.get(name)


def menuBar(name):
    """The model panel's menu bar, or None."""
    panel = _panels.get(name)
    if panel is None:
        return None
    from PySide2 import QtWidgets
    return panel.findChild(QtWidgets.QMenuBar)
)PY";

// Both methods go to _mayahost_qt, whose start() makes the main window once and then hands back
// the same one. This text imports that module at its top, so it must be in sys.modules before the
// text runs. findControl answers None when parent is neither the main window nor a widget below
// it, or when no widget has the name; a path such as a|b|c is searched by its last part, c.
const char* const kOpenMayaUISource = R"PY(
"""The host's interface API for Python: MQtUtil finds the host's Qt widgets.
A widget is given as its address (an int), which shiboken2.wrapInstance
takes."""

import _mayahost_qt


class MQtUtil(object):
    """The host's Qt widgets. The first call starts Qt."""

    @staticmethod
    def mainWindow():
        """The address of the host's main window."""
        return _mayahost_qt.address(_mayahost_qt.start())

    @staticmethod
    def findControl(controlName, parent=None):
        """The address of the control of that name (a model panel, say)
        below parent (an address; the main window when None), or None."""
        return _mayahost_qt.findControl(controlName, parent)
)PY";

namespace {

// Calls a function of _mayahost_qt with the panel name (or with nothing),
// holding the GIL; a failure goes to the log.
void callQtSide(const char* function, const std::string* name) {
  // Comes before the GIL is asked for, because PyGILState_Ensure needs an initialised interpreter,
  // and keeps these hooks from starting Python themselves. Whether Qt runs is checked on the
  // Python side: panelAdded returns at once while _mainWindow is None.
  if (!isStarted()) return;  // no Python, so no Qt either
  // The caller may or may not hold the GIL already, since this call nests. The matching release
  // has to be reached on every path, so nothing returns between the two.
  PyGILState_STATE gil = PyGILState_Ensure();
  PyObject* result = nullptr;
  PyObject* module = PyImport_ImportModule("_mayahost_qt");
  if (module && name) {
    // Bytes that are not UTF-8 become lone surrogates instead of an error, and different names
    // stay different, so a removal looks up the same key that the addition stored.
    PyObject* arg = PyUnicode_DecodeUTF8(name->data(), static_cast<Py_ssize_t>(name->size()), "surrogateescape");
    if (arg) result = PyObject_CallMethod(module, function, "O", arg);
    Py_XDECREF(arg);
  } else if (module) {
    result = PyObject_CallMethod(module, function, nullptr);
  }
  // Null stands for a failed import, a failed name conversion or an exception in the function. A
  // function that returns nothing gives None, which is not null and counts as success.
  if (!result) {
    std::string why = "unknown error";
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    PyObject* text = value ? PyObject_Str(value) : nullptr;
    const char* c = text ? PyUnicode_AsUTF8(text) : nullptr;
    // Copied before text is released, as c points into that object's buffer.
    if (c) why = c;
    Py_XDECREF(text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    // Drops an error that PyObject_Str or the UTF-8 conversion may have raised, so that none stays
    // pending for the caller.
    PyErr_Clear();
    Session::current().appendLog(LogKind::Error, std::string("Qt panels: ") + function + ": " + why);
  }
  // Either may be null. Dropping a reference needs the GIL, so its release comes last.
  Py_XDECREF(result);
  Py_XDECREF(module);
  PyGILState_Release(gil);
}

}  // namespace

// A name already in _panels is ignored, so a repeated call makes no second widget. Panels added
// before Qt starts get theirs in start(), which asks getPanel for them.
void qtPanelAdded(const std::string& name) { callQtSide("panelAdded", &name); }
// An unknown name does nothing. The widget is deleted before the call returns, and _knownWidget no
// longer finds its address.
void qtPanelRemoved(const std::string& name) { callQtSide("panelRemoved", &name); }
// Removes the panel widgets but keeps the main window, so later panels are added to the same one.
// The Python side walks a copy of the names, because panelRemoved changes the dict.
void qtPanelsReset() { callQtSide("reset", nullptr); }

}  // namespace python
}  // namespace mayahost
