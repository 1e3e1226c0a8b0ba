#pragma once
// The tree-walking evaluator and all interpreter state: commands, built-in
// functions, global procs and global variables.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Ast.h"
#include "mel/Interpreter.h"
#include "mel/Value.h"

namespace mel {

// A failure that stops the running source; text is "line N: message".
struct MelError {
  std::string text;
};

struct Var {
  Type type = Type::Void;
  Value value;
};
using VarPtr = std::shared_ptr<Var>;

// The variables and the unit of one running proc body or top-level source.
struct Frame {
  std::shared_ptr<const Unit> unit;
  std::vector<std::map<std::string, VarPtr>> scopes;
  const Proc* proc = nullptr;
  Value lastValue;    // value of the last expression statement
  Value returnValue;  // set by return
};

class Evaluator;

// What a built-in function sees of its invocation.
struct BuiltinCall {
  Evaluator& ev;
  const std::string& name;
  std::vector<Argument>& args;
  const std::vector<NodePtr>* nodes;  // the argument expressions; null when called from C++
  Frame* frame;                       // null when called from C++
  int line;

  [[noreturn]] void fail(const std::string& message) const;
  void needArgs(size_t min, size_t max) const;
  const Value& arg(size_t i) const { return args[i].value; }
  std::string str(size_t i) const { return args[i].value.asString(); }
  // Assigns to the variable written as argument i (tokenize, clear).
  void assignArg(size_t i, const Value& v) const;
};

using BuiltinFn = std::function<Value(BuiltinCall&)>;

class Evaluator {
 public:
  explicit Evaluator(Interpreter* owner);

  // Parses and runs source; throws MelError on any failure.
  Value run(const std::string& source, const std::string& sourceName);
  // Runs a file from disk; throws MelError when unreadable or failing.
  Value runFile(const std::string& path);
  // Calls a proc, built-in or command by name, with evaluated arguments.
  Value callByName(const std::string& name, std::vector<Argument> args, int line, Frame* frame);

  void report(Severity s, const std::string& text) const;
  [[noreturn]] static void fail(int line, const std::string& message);

  // Assigns to an assignable expression (variable, element, vector component).
  Value assign(const Node& target, const Value& v, Frame& f);
  Value lookupValue(const Node& var, Frame& f);
  VarPtr findVar(const std::string& name, Frame& f) const;

  bool procVisible(const std::string& name, const Frame* f) const;
  bool exists(const std::string& name, const Frame* f) const;
  std::string whatIs(const std::string& name, Frame* f) const;
  std::string findScript(const std::string& name) const;  // "" when not on the script path

  Interpreter* owner;
  Interpreter::OutputFn output;
  std::map<std::string, CommandFn> commands;
  std::map<std::string, CommandSyntax> syntaxes;
  std::map<std::string, BuiltinFn> builtins;
  struct ProcRef {
    std::shared_ptr<const Unit> unit;
    const Proc* proc = nullptr;
  };
  std::map<std::string, ProcRef> globalProcs;
  std::map<std::string, VarPtr> globals;
  std::vector<std::string> scriptPath;
  Interpreter::SceneFileReader sceneFileReader;
  std::set<std::string> autoloading;
  int depth = 0;  // nested proc calls and evals

 private:
  enum class Flow { Normal, Break, Continue, Return };

  Value runUnit(const std::shared_ptr<const Unit>& unit);
  Flow exec(const Node& n, Frame& f);
  Flow execBlock(const std::vector<NodePtr>& stmts, Frame& f, bool newScope);
  void execDecl(const Node& n, Frame& f);
  Flow execForIn(const Node& n, Frame& f);
  Flow execSwitch(const Node& n, Frame& f);
  Value eval(const Node& n, Frame& f);
  Value evalCall(const Node& n, Frame& f);
  Value evalIndex(const Node& n, Frame& f);
  Value callProc(const ProcRef& p, std::vector<Argument>& args, const std::vector<NodePtr>* nodes,
                 Frame* caller, int line);
  Value callCommand(const std::string& name, CommandFn fn, std::vector<Argument>& args,
                    bool functionSyntax, int line);
  const ProcRef* resolveProc(const std::string& name, const Frame* f, ProcRef& local) const;
  bool autoload(const std::string& name);  // sources <name>.mel from the script path
};

// Converts a value to a variable's declared type (errors name the line).
Value convertTo(Type t, const Value& v, int line);
Value defaultValue(Type t);
// The result of a binary arithmetic or comparison operator.
Value binaryOp(const std::string& op, const Value& a, const Value& b, int line);

void registerBuiltins(Evaluator& ev);

}  // namespace mel
