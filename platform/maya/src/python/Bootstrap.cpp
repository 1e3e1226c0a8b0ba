/*
 * Python source held as string constants, which joins the interpreter to the host through
 * _mayahost: printed text, errors, commands and MEL all pass through that module. The literals are
 * raw, so a \n inside them reaches Python as an escape, and no text may contain the closing )PY"
 * sequence. LogStream holds text back until a line break: write("a\nb") sends "a\n" and keeps "b"
 * for the next break or flush. reportException therefore flushes both streams first, so that
 * pending output lands ahead of the traceback. syncEnvironment collects the stale keys in a list
 * before deleting, because os.environ must not change size while it is iterated.
 */
#include "Bootstrap.h"

namespace mayahost {
namespace python {

// The maya package lives in memory: each module is made from this text when
// the interpreter starts, so the host library needs no files beside it.
// _mayahost is the host's built-in module (HostModule.cpp).

const char* const kHostHelpersSource = R"PY(
import sys
import traceback

import _mayahost


class LogStream(object):
    """sys.stdout / sys.stderr of the host: each whole line, its line break
    included, is one Print entry of the Script Editor log; a partial line
    waits for its end or for a flush."""

    encoding = "utf-8"
    errors = "strict"

    def __init__(self, name):
        self.name = name
        self._pending = ""

    def write(self, text):
        if not isinstance(text, str):
            raise TypeError("write() argument must be str, not %s" % type(text).__name__)
        self._pending += text
        while "\n" in self._pending:
            line, self._pending = self._pending.split("\n", 1)
            _mayahost.write(line + "\n")
        return len(text)

    def writelines(self, lines):
        for line in lines:
            self.write(line)

    def flush(self):
        if self._pending:
            line, self._pending = self._pending, ""
            _mayahost.write(line)

    def isatty(self):
        return False

    def readable(self):
        return False

    def writable(self):
        return True

    @property
    def closed(self):
        return False

    def fileno(self):
        raise OSError("the Script Editor has no file descriptor")


def flushStreams():
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except Exception:
            pass


def syncEnvironment(current):
    """Makes os.environ what the process's environment is now: host code may
    have changed it (putenv, setenv) since the interpreter read it."""
    import os
    env = os.environ
    for key in [k for k in env if k not in current]:
        del env[key]
    for key, value in current.items():
        if env.get(key) != value:
            env[key] = value


def reportException(kind, value, tb):
    """Writes an uncaught exception as the host reports it: the traceback
    lines, then an Error entry with the exception's own text."""
    flushStreams()
    lines = "".join(traceback.format_exception(kind, value, tb)).rstrip("\n").split("\n")
    for line in lines[:-1]:
        _mayahost.write("# " + line + "\n")
    _mayahost.error(lines[-1])
)PY";

const char* const kMayaPackageSource = R"PY(
"""The host's Python package: maya.cmds and maya.mel."""
__path__ = []
)PY";

// The module's __getattr__ runs only for names not defined here, so getAttr keeps its own wrapper.
// Each lookup asks hasCommand again and stores nothing, so the set of commands may change after
// import. getAttr makes a second call with the type flag to find the tuple width: six numbers of a
// float3 become two tuples, three become one, and seven, which do not divide evenly, stay together
// in one. The test for width 0 must come first, since it keeps TdataCompound away from the modulo
// by zero. An empty float3 result gives an empty list.
const char* const kCmdsSource = R"PY(
"""The host's commands. cmds.name(*args, **flags) runs the command "name" of
the one command table that MEL uses too: positional arguments are passed in
order, each keyword becomes the flag -keyword followed by its value."""

import _mayahost


def _command(name):
    def command(*args, **flags):
        return _mayahost.call(name, args, flags)
    command.__name__ = name
    command.__qualname__ = name
    command.__doc__ = "The host command %s." % name
    return command


# getAttr of a numeric compound answers a list of tuples, as the host's
# Python does: [(x, y, z)] for one plug, one tuple per element for several.
# The command table answers MEL's flat list; the attribute's type says how
# wide each tuple is. Integer compounds keep integers.
_COMPOUND_WIDTHS = {
    "short2": (2, int), "short3": (3, int), "long2": (2, int), "long3": (3, int),
    "float2": (2, float), "float3": (3, float), "double2": (2, float), "double3": (3, float),
    "double4": (4, float), "TdataCompound": (0, None),
}
# Flags that leave getAttr answering the value itself.
_GETATTR_VALUE_FLAGS = {"silent", "sl", "time", "t", "expandEnvironmentVariables", "x"}


def getAttr(*args, **flags):
    result = _mayahost.call("getAttr", args, flags)
    if not isinstance(result, list) or len(args) != 1 or not isinstance(args[0], str):
        return result
    if any(name not in _GETATTR_VALUE_FLAGS for name in flags):
        return result
    width, kind = _COMPOUND_WIDTHS.get(_mayahost.call("getAttr", args, {"type": True}), (None, None))
    if width is None:
        return result
    if kind is not None:
        result = [kind(v) for v in result]
    if width == 0 or len(result) == width or len(result) % width:
        return [tuple(result)]
    return [tuple(result[i:i + width]) for i in range(0, len(result), width)]


def __getattr__(name):
    if name.startswith("__") or not _mayahost.hasCommand(name):
        raise AttributeError("module 'maya.cmds' has no attribute %r" % name)
    return _command(name)


def __dir__():
    return sorted(_mayahost.commandNames())
)PY";

// Within this module the function hides Python's built-in eval, so code added here that needs the
// built-in must reach it through builtins.
const char* const kMelSource = R"PY(
"""MEL from Python."""

import _mayahost


def eval(text):
    """Runs MEL text and returns the value of its last statement. A MEL
    error raises RuntimeError."""
    return _mayahost.melEval(text)
)PY";

}  // namespace python
}  // namespace mayahost
