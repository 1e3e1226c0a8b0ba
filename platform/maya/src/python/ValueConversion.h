#pragma once
// Conversions between Python objects and MEL values, and the forwarding of
// cmds.name(*args, **flags) into a command's argument list.
//
// Every function here needs the GIL. Those that can fail set a Python
// exception and return false (or null).

// Python.h goes first: it sets feature macros that the standard headers read.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <vector>

#include "mel/Interpreter.h"
#include "mel/Value.h"

namespace mayahost {
namespace python {

// A command result as Python sees it: None, int, float, str, or a list
// (a vector is [x, y, z], a vector array a list of (x, y, z) tuples, a
// matrix its sixteen floats row by row). New reference.
PyObject* toPython(const mel::Value& value);

// One argument value: bool and int become Int (a MEL int is 32-bit; larger
// raises OverflowError), float becomes Float, str becomes String. Anything
// else raises TypeError.
bool scalarFromPython(PyObject* object, mel::Value& out);

// Positional arguments in order (a list or tuple gives its elements as
// arguments), then the flags in keyword order:
//  - a flag the syntax lists with no argument is given alone when its value
//    is true and left out when false; so are query and edit given a bool,
//    and, in query mode (query=True), every flag given a bool;
//  - a list or tuple for a flag that takes several arguments gives them to
//    one flag (a list of lists gives the flag once per inner list);
//  - a list or tuple for any other flag gives the flag once per element
//    (an element that is itself a list gives its elements to that flag);
//  - any other value gives the flag followed by the value.
bool argumentsFromPython(const mel::CommandSyntax* syntax, PyObject* args, PyObject* flags,
                         std::vector<mel::Argument>& out);

// The value of a script for MGlobal's result forms: None is Void, bool and
// int are Int (Float beyond 32 bits), float is Float, str is String, a list
// or tuple is an int, float or string array after its elements, anything
// else is its str(). Never fails; a failing str() gives "".
mel::Value resultFromPython(PyObject* object);

}  // namespace python
}  // namespace mayahost
