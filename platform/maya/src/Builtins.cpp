// The built-in commands' registration and their flag reading.
#include "internal/Builtins.h"
#include "internal/Swatches.h"
#include "internal/Ui.h"
#include "python/PythonHost.h"

namespace mayahost {
namespace detail {

// Callers rely on this not returning: Args uses the flag's spec right after the null check that
// calls it.
void fail(const std::string& message) { throw mel::CommandError(message); }

mel::Value strings(const std::vector<std::string>& v) { return mel::Value::fromStringArray(v); }

// Splits a call into flag uses and positional values. A flag takes up to argCount of the values
// after it, so with a count of 2, "-t 1 2 foo" stores {1, 2} for the flag and leaves foo
// positional. Uses are kept under the long name whichever form was typed, so lookups must pass the
// long name.
Args::Args(const mel::CommandCall& call, const std::vector<FlagSpec>& specs) : command_(call.name) {
  const auto& a = call.args;
  std::string missing;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].isFlag) {
      positional.push_back(a[i].value);
      continue;
    }
    std::string name = a[i].flagName();
    const FlagSpec* spec = nullptr;
    for (const auto& s : specs)
      if (name == s.shortName || name == s.longName) spec = &s;
    if (!spec) fail("Invalid flag '-" + name + "'");
    std::vector<mel::Value> args;
    for (int k = 0; k < spec->argCount; ++k) {
      // Fewer arguments: the query form of the flag.
      if (i + 1 >= a.size() || a[i + 1].isFlag) {
        if (missing.empty()) missing = name;
        break;
      }
      args.push_back(a[++i].value);
    }
    uses_.emplace_back(spec->longName, std::move(args));
  }
  // Only a query may leave a flag's arguments out.
  if (!missing.empty() && !has("query")) fail("Flag '-" + missing + "' must be passed an argument");
}

bool Args::has(const std::string& longName) const {
  for (const auto& u : uses_)
    if (u.first == longName) return true;
  return false;
}

// The argument use counts from 0 over this flag's own occurrences, since k advances only on a name
// match. A missing use gives a shared empty list, so the returned reference is valid either way;
// otherwise it lives as long as this Args.
const std::vector<mel::Value>& Args::values(const std::string& longName, size_t use) const {
  static const std::vector<mel::Value> none;
  size_t k = 0;
  for (const auto& u : uses_)
    if (u.first == longName && k++ == use) return u.second;
  return none;
}

std::vector<std::vector<mel::Value>> Args::uses(const std::string& longName) const {
  std::vector<std::vector<mel::Value>> out;
  for (const auto& u : uses_)
    if (u.first == longName) out.push_back(u.second);
  return out;
}

std::string Args::str(const std::string& longName, size_t i) const {
  const auto& v = values(longName);
  return i < v.size() ? v[i].asString() : std::string();
}

int Args::integer(const std::string& longName, size_t i) const {
  const auto& v = values(longName);
  return i < v.size() ? v[i].asInt() : 0;
}

double Args::number(const std::string& longName, size_t i) const {
  const auto& v = values(longName);
  return i < v.size() ? v[i].asFloat() : 0.0;
}

// A flag given without a value counts as true. Text is matched against the four exact words here,
// because Value::asBool would read "true" as 0.
bool Args::flagBool(const std::string& longName, bool absent) const {
  if (!has(longName)) return absent;
  const auto& v = values(longName);
  if (v.empty()) return true;
  if (v[0].type() == mel::Type::String) {
    std::string s = v[0].asString();
    return s == "true" || s == "on" || s == "yes" || s == "1";
  }
  return v[0].asBool();
}

// Arrays are flattened and void values dropped: {"a", "b"} followed by "c" gives three strings.
std::vector<std::string> Args::positionalStrings() const {
  std::vector<std::string> out;
  for (const auto& v : positional) {
    if (v.isArray()) {
      for (const auto& s : v.asStringArray()) out.push_back(s);
    } else if (!v.isVoid()) {
      out.push_back(v.asString());
    }
  }
  return out;
}

// The interpreter gets the argument counts under both flag names. The lambda copies specs and fn
// because these parameters are gone by the time the command runs, and it builds a new Args for
// each call.
void addBuiltin(Host& h, const std::string& name, std::vector<FlagSpec> specs, Builtin fn) {
  mel::CommandSyntax syntax;
  for (const auto& s : specs) {
    syntax.flagArgCount[s.shortName] = s.argCount;
    syntax.flagArgCount[s.longName] = s.argCount;
  }
  h.interp->setCommandSyntax(name, syntax);
  h.interp->registerCommand(name, [specs, fn](mel::CommandCall& call) {
    Args args(call, specs);
    return fn(args);
  });
}

// The interpreter must already exist in h, as it is dereferenced below.
void registerBuiltinCommands(Host& h) {
  registerSceneCommands(h);
  registerSetAttr(h);
  registerLightCommands(h);
  registerFileCommands(h);
  registerDagCommands(h);
  registerSessionCommands(h);
  registerUiCommands(h);
  registerWindowCommands(h);
  registerRenderGlobalsCommands(h);
  registerAttributeCommands(h);
  registerPolyCommands(h);
  registerShadingCommands(h);
  registerSwatchCommands(h);
  // The host's python command is there from the start, as in the host; the
  // interpreter itself starts on the first run.
  python::registerMelCommand(*h.interp);
}

}  // namespace detail
}  // namespace mayahost
