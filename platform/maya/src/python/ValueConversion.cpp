/*
 * Carries values between Python and MEL. For a command call, argumentsFromPython flattens
 * positional values and keyword flags into one argument list, positional values first, while
 * scalarFromPython checks the type and range of a single value. toPython then builds Python
 * objects from the command's result. resultFromPython serves the opposite case, the value of a
 * Python expression, and is lenient where scalarFromPython is strict: it falls back to floats or
 * text instead of raising. The GIL must be held throughout.
 */
#include "ValueConversion.h"

#include <climits>

namespace mayahost {
namespace python {

namespace {

struct Ref {  // owns one reference
  PyObject* p = nullptr;
  explicit Ref(PyObject* o) : p(o) {}
  ~Ref() { Py_XDECREF(p); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // Hands the reference to the caller; the destructor then finds null and drops nothing.
  PyObject* release() {
    PyObject* o = p;
    p = nullptr;
    return o;
  }
};

PyObject* vectorList(const mel::Vec3& v) { return Py_BuildValue("[ddd]", v.x, v.y, v.z); }

// make returns a new reference, or null with an exception set. On null the partly filled list is
// released with its empty slots, which CPython allows.
template <typename T, typename Make>
PyObject* listOf(const std::vector<T>& items, Make make) {
  Ref list(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list.p) return nullptr;
  for (std::size_t i = 0; i < items.size(); ++i) {
    PyObject* item = make(items[i]);
    if (!item) return nullptr;
    PyList_SET_ITEM(list.p, static_cast<Py_ssize_t>(i), item);  // steals
  }
  return list.release();
}

bool isSequence(PyObject* o) { return PyList_Check(o) || PyTuple_Check(o); }

// Flags that never take an argument, whatever the command's syntax says.
bool isModeFlag(const std::string& name) {
  return name == "q" || name == "query" || name == "e" || name == "edit";
}

// -1 when the syntax does not know the flag.
int flagArgCount(const mel::CommandSyntax* syntax, const std::string& name) {
  if (syntax) {
    auto it = syntax->flagArgCount.find(name);
    if (it != syntax->flagArgCount.end()) return it->second;
  }
  return -1;
}

mel::Argument flagArgument(const std::string& name) {
  mel::Argument a;
  // The dash is added here, so edit becomes -edit; isFlag tells it from a string value that
  // happens to start with a dash.
  a.value = mel::Value::fromString("-" + name);
  a.isFlag = true;
  return a;
}

bool appendValue(PyObject* o, std::vector<mel::Argument>& out) {
  mel::Argument a;
  if (!scalarFromPython(o, a.value)) return false;
  out.push_back(std::move(a));
  return true;
}

// The elements of a list or tuple as arguments; nested sequences refused.
bool appendElements(PyObject* seq, std::vector<mel::Argument>& out) {
  Ref fast(PySequence_Fast(seq, "expected a list or tuple"));
  if (!fast.p) return false;
  Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.p);
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(fast.p, i);
    if (isSequence(item)) {
      PyErr_SetString(PyExc_TypeError, "nested lists cannot be passed to a command here");
      return false;
    }
    if (!appendValue(item, out)) return false;
  }
  return true;
}

// An empty sequence gives false, so appendFlag does not take it for a list of repeated uses.
bool allSequences(PyObject* fast) {
  Py_ssize_t n = PySequence_Fast_GET_SIZE(fast);
  if (n == 0) return false;
  for (Py_ssize_t i = 0; i < n; ++i)
    if (!isSequence(PySequence_Fast_GET_ITEM(fast, i))) return false;
  return true;
}

// In query mode (query=True) a flag given True asks for that value: it is
// given alone, as in "progressWindow -query -progress".
bool appendFlag(const mel::CommandSyntax* syntax, const std::string& name, PyObject* value,
                bool queryMode, std::vector<mel::Argument>& out) {
  // The count decides how value is read: 0 is a switch, above 1 a flag with several arguments, and
  // 1 or -1 (unknown) means that a sequence gives one use per element. A bool forces 0 for a mode
  // flag that the syntax lacks, and for any flag in query mode.
  int count = flagArgCount(syntax, name);
  if (count < 0 && isModeFlag(name) && PyBool_Check(value)) count = 0;
  if (queryMode && PyBool_Check(value)) count = 0;
  if (count == 0) {
    int truth = PyObject_IsTrue(value);
    if (truth < 0) return false;
    // A switch given False is left out altogether.
    if (truth) out.push_back(flagArgument(name));
    return true;
  }
  if (!isSequence(value)) {
    out.push_back(flagArgument(name));
    return appendValue(value, out);
  }
  Ref fast(PySequence_Fast(value, "expected a list or tuple"));
  if (!fast.p) return false;
  Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.p);
  // With a count of 3, (1, 2, 3) becomes -f 1 2 3. With a count of 2, [(1, 2), (3, 4)] fails this
  // test and the loop below makes -f 1 2 -f 3 4 of it. An empty sequence adds no flag.
  if (count > 1 && !allSequences(fast.p)) {
    if (n == 0) return true;
    out.push_back(flagArgument(name));
    return appendElements(fast.p, out);
  }
  // A multi-use flag: once per element.
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(fast.p, i);
    out.push_back(flagArgument(name));
    if (isSequence(item) ? !appendElements(item, out) : !appendValue(item, out)) return false;
  }
  return true;
}

}  // namespace

// Returns a new reference, or null with a Python exception set.
PyObject* toPython(const mel::Value& value) {
  switch (value.type()) {
    case mel::Type::Void:
      Py_RETURN_NONE;
    case mel::Type::Int:
      return PyLong_FromLong(value.asInt());
    case mel::Type::Float:
      return PyFloat_FromDouble(value.asFloat());
    case mel::Type::String: {
      const std::string s = value.asString();
      // Bytes that are not UTF-8 become replacement characters, so odd text cannot make a finished
      // command raise.
      return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
    }
    case mel::Type::Vector:
      return vectorList(value.asVector());
    // Flattened row by row: rows (1, 2) and (3, 4) give [1.0, 2.0, 3.0, 4.0].
    case mel::Type::Matrix: {
      std::vector<double> flat;
      for (const auto& row : value.matrixRows()) flat.insert(flat.end(), row.begin(), row.end());
      return listOf(flat, [](double d) { return PyFloat_FromDouble(d); });
    }
    case mel::Type::IntArray:
      return listOf(value.asIntArray(), [](int i) { return PyLong_FromLong(i); });
    case mel::Type::FloatArray:
      return listOf(value.asFloatArray(), [](double d) { return PyFloat_FromDouble(d); });
    case mel::Type::StringArray:
      return listOf(value.asStringArray(), [](const std::string& s) {
        return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
      });
    // The elements are tuples, whereas a single vector is a list.
    case mel::Type::VectorArray:
      return listOf(value.asVectorArray(),
                    [](const mel::Vec3& v) { return Py_BuildValue("(ddd)", v.x, v.y, v.z); });
  }
  Py_RETURN_NONE;
}

bool scalarFromPython(PyObject* o, mel::Value& out) {
  if (PyBool_Check(o)) {
    out = mel::Value::fromInt(o == Py_True ? 1 : 0);
    return true;
  }
  if (PyLong_Check(o)) {
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    // -1 is also a valid value, so the error state decides.
    if (v == -1 && PyErr_Occurred()) return false;
    // 2147483648 is refused rather than wrapped; overflow covers values beyond long long.
    if (overflow || v < INT_MIN || v > INT_MAX) {
      PyErr_SetString(PyExc_OverflowError, "integer argument does not fit in a 32-bit int");
      return false;
    }
    out = mel::Value::fromInt(static_cast<int>(v));
    return true;
  }
  if (PyFloat_Check(o)) {
    out = mel::Value::fromFloat(PyFloat_AS_DOUBLE(o));
    return true;
  }
  if (PyUnicode_Check(o)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(o, &size);
    if (!text) return false;
    out = mel::Value::fromString(std::string(text, static_cast<std::size_t>(size)));
    return true;
  }
  PyErr_Format(PyExc_TypeError, "a command argument must be a bool, int, float or str, not %.200s",
               Py_TYPE(o)->tp_name);
  return false;
}

// On false a Python exception is set and out may hold part of the arguments, so the caller must
// not use it.
bool argumentsFromPython(const mel::CommandSyntax* syntax, PyObject* args, PyObject* flags,
                         std::vector<mel::Argument>& out) {
  if (args) {
    Ref fast(PySequence_Fast(args, "positional arguments must be a sequence"));
    if (!fast.p) return false;
    Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.p);
    for (Py_ssize_t i = 0; i < n; ++i) {
      PyObject* item = PySequence_Fast_GET_ITEM(fast.p, i);
      // A list among the positional values is opened one level: "a", ["b", "c"] gives a, b, c. A
      // list inside that list raises TypeError.
      if (isSequence(item) ? !appendElements(item, out) : !appendValue(item, out)) return false;
    }
  }
  if (flags && flags != Py_None) {
    if (!PyDict_Check(flags)) {
      PyErr_SetString(PyExc_TypeError, "flags must be a dict");
      return false;
    }
    // Looked up before the loop, since query may come after the flags it affects: progress=True,
    // query=True gives -progress -query.
    bool queryMode = false;
    for (const char* mode : {"q", "query"}) {
      PyObject* v = PyDict_GetItemString(flags, mode);  // borrowed
      if (v && PyBool_Check(v) && v == Py_True) queryMode = true;
    }
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(flags, &pos, &key, &value)) {  // keyword order
      const char* name = PyUnicode_Check(key) ? PyUnicode_AsUTF8(key) : nullptr;
      if (!name) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "flag names must be str");
        return false;
      }
      if (!appendFlag(syntax, name, value, queryMode, out)) return false;
    }
  }
  return true;
}

mel::Value resultFromPython(PyObject* o) {
  if (!o || o == Py_None) return mel::Value();
  if (PyBool_Check(o)) return mel::Value::fromInt(o == Py_True ? 1 : 0);
  if (PyLong_Check(o)) {
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    // An int outside 32 bits becomes a float: 3000000000 gives 3000000000.0.
    if (!overflow && !(v == -1 && PyErr_Occurred()) && v >= INT_MIN && v <= INT_MAX)
      return mel::Value::fromInt(static_cast<int>(v));
    PyErr_Clear();
    return mel::Value::fromFloat(PyLong_AsDouble(o));
  }
  if (PyFloat_Check(o)) return mel::Value::fromFloat(PyFloat_AS_DOUBLE(o));
  if (isSequence(o)) {
    Ref fast(PySequence_Fast(o, ""));
    Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.p);
    // The element types choose the array: [1, 2] is an int array, [1, 2.5] a float array, [1, "a"]
    // a string array. An empty sequence has no element to judge by and becomes an empty string
    // array.
    bool ints = true, numbers = true;
    for (Py_ssize_t i = 0; i < n; ++i) {
      PyObject* item = PySequence_Fast_GET_ITEM(fast.p, i);
      bool isInt = PyLong_Check(item);  // bool included
      ints = ints && isInt;
      numbers = numbers && (isInt || PyFloat_Check(item));
    }
    if (n > 0 && ints) {
      std::vector<int> v;
      for (Py_ssize_t i = 0; i < n; ++i)
        v.push_back(resultFromPython(PySequence_Fast_GET_ITEM(fast.p, i)).asInt());
      return mel::Value::fromIntArray(std::move(v));
    }
    if (n > 0 && numbers) {
      std::vector<double> v;
      for (Py_ssize_t i = 0; i < n; ++i) v.push_back(PyFloat_AsDouble(PySequence_Fast_GET_ITEM(fast.p, i)));
      PyErr_Clear();
      return mel::Value::fromFloatArray(std::move(v));
    }
    std::vector<std::string> v;
    for (Py_ssize_t i = 0; i < n; ++i) v.push_back(resultFromPython(PySequence_Fast_GET_ITEM(fast.p, i)).asString());
    return mel::Value::fromStringArray(std::move(v));
  }
  if (PyUnicode_Check(o)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(o, &size);
    if (text) return mel::Value::fromString(std::string(text, static_cast<std::size_t>(size)));
    // A str with lone surrogates has no UTF-8 form; it gives an empty string and leaves no
    // exception pending.
    PyErr_Clear();
    return mel::Value::fromString("");
  }
  // Any other object gives its str() text. That is a str, so the call below ends in the branch
  // above and goes no deeper.
  Ref text(PyObject_Str(o));
  if (!text.p) {
    PyErr_Clear();
    return mel::Value::fromString("");
  }
  return resultFromPython(text.p);
}

}  // namespace python
}  // namespace mayahost
