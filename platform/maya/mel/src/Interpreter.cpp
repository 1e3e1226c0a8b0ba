/*
 * Forwards calls from the embedding program to a single Evaluator held in impl_, where the
 * commands, procs, globals and paths live. Methods that run source, files or calls turn the
 * evaluator's MelError into a form for outside callers: a Result with ok and error, or a
 * CommandError. The remaining methods read or change the evaluator's tables directly, so a change
 * is there for the next lookup.
 */
#include "mel/Interpreter.h"

#include <cctype>
#include <utility>

#include "Evaluator.h"

namespace mel {

// "-tx" gives "tx"; a lone "-" and an argument that is no flag both give an empty name.
std::string Argument::flagName() const {
  if (!isFlag) return std::string();
  std::string s = value.asString();
  return s.size() > 1 ? s.substr(1) : std::string();
}

struct Interpreter::Impl : Evaluator {
  explicit Impl(Interpreter* owner) : Evaluator(owner) {}
};

Interpreter::Interpreter() : impl_(std::make_unique<Impl>(this)) {}
// Defined here because destroying impl_ needs the complete Impl type.
Interpreter::~Interpreter() = default;

void Interpreter::setOutput(OutputFn fn) { impl_->output = std::move(fn); }

void Interpreter::registerCommand(const std::string& name, CommandFn fn) { impl_->commands[name] = std::move(fn); }

// The syntax entry goes even if no command has that name; the result tells only whether a command
// was removed.
bool Interpreter::unregisterCommand(const std::string& name) {
  impl_->syntaxes.erase(name);
  return impl_->commands.erase(name) != 0;
}

bool Interpreter::hasCommand(const std::string& name) const { return impl_->commands.count(name) != 0; }

bool Interpreter::hasProcedure(const std::string& name) const { return impl_->globalProcs.count(name) != 0; }

std::vector<std::string> Interpreter::commandNames() const {
  std::vector<std::string> names;
  for (const auto& c : impl_->commands) names.push_back(c.first);
  return names;
}

void Interpreter::setCommandSyntax(const std::string& name, CommandSyntax syntax) {
  impl_->syntaxes[name] = std::move(syntax);
}

// The pointer leads into the map: setting the syntax again changes what it points to, and
// unregistering the name leaves it dangling.
const CommandSyntax* Interpreter::commandSyntax(const std::string& name) const {
  auto it = impl_->syntaxes.find(name);
  return it == impl_->syntaxes.end() ? nullptr : &it->second;
}

void Interpreter::setSceneFileReader(SceneFileReader reader) { impl_->sceneFileReader = std::move(reader); }

void Interpreter::setScriptPath(std::vector<std::string> folders) { impl_->scriptPath = std::move(folders); }

const std::vector<std::string>& Interpreter::scriptPath() const { return impl_->scriptPath; }

Interpreter::Result Interpreter::sourceFile(const std::string& path) {
  Result r;
  try {
    r.value = impl_->runFile(path);
  } catch (const MelError& e) {
    r.ok = false;
    r.error = e.text;
  } catch (const std::exception& e) {
    r.ok = false;
    r.error = e.what();
  }
  if (!r.ok) impl_->report(Severity::Error, r.error);
  return r;
}

// A call from C++ has no source line and no frame, hence 0 and null. Exceptions other than
// MelError pass through unchanged.
Value Interpreter::call(const std::string& name, std::vector<Argument> args) {
  try {
    return impl_->callByName(name, std::move(args), 0, nullptr);
  } catch (const MelError& e) {
    throw CommandError(e.text);
  }
}

Interpreter::Result Interpreter::eval(const std::string& source, const std::string& sourceName) {
  Result r;
  try {
    r.value = impl_->run(source, sourceName);
  } catch (const MelError& e) {
    r.ok = false;
    r.error = e.text;
  } catch (const std::exception& e) {
    r.ok = false;
    r.error = e.what();
  }
  if (!r.ok) {
    r.value = Value();
    impl_->report(Severity::Error, r.error);
  }
  return r;
}

Interpreter::Result Interpreter::evalUnreported(const std::string& source, const std::string& sourceName) {
  Result r;
  try {
    r.value = impl_->run(source, sourceName);
  } catch (const MelError& e) {
    r.ok = false;
    r.error = e.text;
  } catch (const std::exception& e) {
    r.ok = false;
    r.error = e.what();
  }
  if (!r.ok) r.value = Value();
  return r;
}

// Commands, their syntaxes, the script path and the scene file reader are kept.
void Interpreter::resetState() {
  impl_->globalProcs.clear();
  impl_->globals.clear();
}

// Leaves out untouched when there is no such global.
bool Interpreter::getGlobal(const std::string& name, Value& out) const {
  auto it = impl_->globals.find(name);
  if (it == impl_->globals.end()) return false;
  out = it->second->value;
  return true;
}

void Interpreter::setGlobal(const std::string& name, const Value& value) {
  VarPtr& v = impl_->globals[name];
  if (v) {
    // Keep the declared type when the value converts to it; otherwise the
    // global takes the value's type. Scopes that declared it keep seeing it.
    try {
      v->value = convertTo(v->type, value, 0);
      return;
    } catch (const MelError&) {
    }
  } else {
    v = std::make_shared<Var>();
  }
  // Reached for a new global and for one whose type refused the value. A void value is stored as
  // an empty string, so the variable gets a usable type.
  v->type = value.isVoid() ? Type::String : value.type();
  v->value = value.isVoid() ? Value::fromString("") : value;
}

}  // namespace mel
