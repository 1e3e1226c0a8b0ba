#pragma once
// The MEL interpreter of the host stand-in: a lexer, parser and evaluator for
// the subset of MEL that the plug-in and simple scene scripts use, and the one
// command table that built-in and plug-in commands share.
//
// The interpreter knows nothing of the dependency graph: every command,
// built-in or registered by a plug-in, is a CommandFn in its table. The host
// library registers the built-ins and forwards MPxCommand registrations here.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mel/Value.h"

namespace mel {

class Interpreter;

// One argument of a command invocation, as written.
//   createNode -n "foo" transform;   ->  {"-n", flag}, {"foo"}, {"transform"}
//   setAttr ($n + ".tx") 1.5;        ->  {"foo.tx"}, {1.5 as Float}
// A bare word that starts with '-' followed by a letter is a flag; "-5" is a
// number. Bare words are strings, numeric literals are Int or Float, and an
// expression in parentheses or a variable keeps its own type.
struct Argument {
  Value value;
  bool isFlag = false;
  std::string flagName() const;  // the flag's name without the '-', "" if not a flag
};

struct CommandCall {
  std::string name;             // the command as invoked
  std::vector<Argument> args;   // in written order, flags included
  bool functionSyntax = false;  // invoked as name(arg, arg) rather than as a statement
  int line = 0;                 // line of the invocation in its source
  Interpreter* interpreter = nullptr;
};

// A command reports failure by throwing CommandError with the host's message;
// the interpreter adds the line and reports it (see Interpreter::eval).
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using CommandFn = std::function<Value(CommandCall&)>;

// Optional description of a command's flags, for front ends that pass flags
// by name (Python's cmds module): how many arguments each flag takes, listed
// under both its short and its long name. A flag that takes none is given
// alone for True and left out for False.
struct CommandSyntax {
  std::map<std::string, int> flagArgCount;
};

enum class Severity { Info, Warning, Error, Print };

class Interpreter {
 public:
  struct Result;

  // Where print output, warnings and errors go. The host's Script Editor log.
  using OutputFn = std::function<void(Severity, const std::string&)>;

  Interpreter();
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  void setOutput(OutputFn fn);

  // The command table. Registering a name that exists replaces it.
  void registerCommand(const std::string& name, CommandFn fn);
  bool unregisterCommand(const std::string& name);
  bool hasCommand(const std::string& name) const;
  bool hasProcedure(const std::string& name) const;  // a global proc
  std::vector<std::string> commandNames() const;
  void setCommandSyntax(const std::string& name, CommandSyntax syntax);
  const CommandSyntax* commandSyntax(const std::string& name) const;  // null when none

  // Folders searched for "<name>.mel" when an unknown procedure is called:
  // the file is sourced and, when it defined the procedure, the call goes on
  // (the host's auto-loading of script procedures).
  void setScriptPath(std::vector<std::string> folders);
  const std::vector<std::string>& scriptPath() const;

  // What "source" does with a .ma scene file, when set: the host reads scene
  // files statement by statement. False with the error when it cannot.
  using SceneFileReader = std::function<bool(const std::string& path, std::string& error)>;
  void setSceneFileReader(SceneFileReader reader);

  // Runs a file's text as MEL (the "source" command uses it).
  Result sourceFile(const std::string& path);

  // Invokes a command or global proc directly, as if called with these
  // arguments. Throws CommandError when unknown or when the command fails.
  Value call(const std::string& name, std::vector<Argument> args);

  struct Result {
    bool ok = true;
    Value value;        // the value of the last statement (a command's result)
    std::string error;  // "line N: message" when !ok
  };

  // Parses and runs source. A syntax error or a failing command stops that
  // source: it is reported through the output as Severity::Error with
  // "line N: <message>" and returned in Result. The interpreter stays usable.
  // Global variables and global procs persist between calls.
  Result eval(const std::string& source, const std::string& sourceName = std::string());
  // The same, leaving the report of a failure to the caller.
  Result evalUnreported(const std::string& source, const std::string& sourceName = std::string());

  // Forgets global procs and global variables (a new session); keeps commands.
  void resetState();

  // Global variables, by name without '$'.
  bool getGlobal(const std::string& name, Value& out) const;
  void setGlobal(const std::string& name, const Value& value);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mel
