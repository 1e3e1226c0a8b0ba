/*
 * Runs MEL source by walking its syntax tree. Source text goes through Parser to a Unit, runUnit
 * gives it a fresh Frame, exec runs the statements and eval computes their expressions, with a
 * Flow value carrying break, continue and return outwards. A Frame holds the stack of local
 * scopes, while global variables, global procedures and the call depth live in the Evaluator and
 * are shared by nested runs. Calls look for a procedure first, then a builtin, then a host
 * command, and last a script file on the script path. Script errors travel as MelError exceptions,
 * so the guards that restore depth and scopes have to work during unwinding too.
 */
#include "Evaluator.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Parser.h"

namespace mel {

namespace {

// Proc calls, evals and sourced files nested deeper than this fail cleanly
// instead of exhausting the stack.
constexpr int kMaxDepth = 256;
// Largest array index a script may write ($a[n] = ...): far past any real
// use, short of running the process out of memory.
constexpr int kMaxArrayIndex = (1 << 24) - 1;

// Keeps the low 32 bits, so int arithmetic done in long long wraps round instead of overflowing:
// 2147483647 + 1 becomes -2147483648.
int wrap(long long v) { return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); }

// A letter must follow the dash, so "-name" reads as a flag while "-5" and a lone "-" do not. The
// cast is needed because isalpha is undefined for negative char values.
bool isFlagText(const std::string& w) {
  return w.size() > 1 && w[0] == '-' && std::isalpha(static_cast<unsigned char>(w[1]));
}

// findScript relies on this before it builds a path: dots and slashes are refused, so a name such
// as "../x" cannot lead out of the script folders.
bool isIdentifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Counts one level of nesting for as long as it lives. The test comes before the increment,
// because a constructor that throws gets no destructor call; the count therefore stays balanced
// when the limit is hit.
struct DepthGuard {
  int& d;
  DepthGuard(int& depth, int line, const std::string& what) : d(depth) {
    if (d >= kMaxDepth) Evaluator::fail(line, "Maximum call depth exceeded in " + what + ".");
    ++d;
  }
  ~DepthGuard() { --d; }
};

// Pops the scope on an early return and on an exception alike. After catch() has swallowed an
// error the same Frame goes on running, so a scope left behind would keep dead variables visible.
struct ScopeGuard {
  Frame& f;
  explicit ScopeGuard(Frame& frame) : f(frame) { f.scopes.emplace_back(); }
  ~ScopeGuard() { f.scopes.pop_back(); }
};

bool isComparison(const std::string& op) {
  return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

// An operator that matches none of the first five is taken as ">=", so callers must check with
// isComparison first.
template <typename T>
Value compare(const std::string& op, const T& x, const T& y) {
  bool r = op == "==" ? x == y : op == "!=" ? x != y : op == "<" ? x < y : op == "<=" ? x <= y
         : op == ">" ? x > y : x >= y;
  return Value::fromInt(r ? 1 : 0);
}

// Never returns, which lets callers end a branch with it without giving back a value.
[[noreturn]] void illegal(const std::string& op, Type t, int line) {
  Evaluator::fail(line, "Illegal operation \"" + op + "\" on data of type " + typeName(t) + ".");
}

// Writes just the last element and leaves it to setElement to extend the array up to it: n = 5
// writes index 4. With n = 0 the array stays empty.
Value sizedArray(Type t, int n) {
  Value v = defaultValue(t);
  if (n > 0) v.setElement(static_cast<size_t>(n - 1), defaultValue(elementOf(t)));
  return v;
}

}  // namespace

const char* typeName(Type t) {
  switch (t) {
    case Type::Void: return "void";
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
    case Type::Vector: return "vector";
    case Type::Matrix: return "matrix";
    case Type::IntArray: return "int[]";
    case Type::FloatArray: return "float[]";
    case Type::StringArray: return "string[]";
    case Type::VectorArray: return "vector[]";
  }
  return "void";
}

// Void means that there is no array type for the input, as with a matrix or something that is
// already an array. assign tests for it before creating an array variable.
Type arrayOf(Type scalar) {
  switch (scalar) {
    case Type::Int: return Type::IntArray;
    case Type::Float: return Type::FloatArray;
    case Type::String: return Type::StringArray;
    case Type::Vector: return Type::VectorArray;
    default: return Type::Void;
  }
}

// A type that is not an array comes back unchanged, so elementOf(t) != t works as an "is an array"
// test; callProc uses it that way.
Type elementOf(Type array) {
  switch (array) {
    case Type::IntArray: return Type::Int;
    case Type::FloatArray: return Type::Float;
    case Type::StringArray: return Type::String;
    case Type::VectorArray: return Type::Vector;
    default: return array;
  }
}

Value defaultValue(Type t) {
  switch (t) {
    case Type::Int: return Value::fromInt(0);
    case Type::Float: return Value::fromFloat(0);
    case Type::String: return Value::fromString("");
    case Type::Vector: return Value::fromVector({});
    case Type::Matrix: return Value::fromMatrix({});
    case Type::IntArray: return Value::fromIntArray({});
    case Type::FloatArray: return Value::fromFloatArray({});
    case Type::StringArray: return Value::fromStringArray({});
    case Type::VectorArray: return Value::fromVectorArray({});
    case Type::Void: return Value();
  }
  return Value();
}

// Converts a value for storage in a variable, parameter or result of type t. A void value becomes
// the default of t, such as 0 or "", so the result of a command that returns nothing can still be
// assigned.
Value convertTo(Type t, const Value& v, int line) {
  if (t == v.type()) return v;
  if (t == Type::Void) return Value();
  if (v.isVoid()) return defaultValue(t);
  auto cannot = [&]() {
    Evaluator::fail(line, std::string("Cannot convert data of type ") + typeName(v.type()) + " to type " +
                              typeName(t) + ".");
  };
  // Equal types have already returned above, so a matrix still converts to a matrix; this refuses
  // matrix conversions to or from other types.
  if (v.type() == Type::Matrix || t == Type::Matrix) cannot();
  switch (t) {
    case Type::Int:
    case Type::Float:
    case Type::String:
    case Type::Vector:
      // An array never collapses to a single value. The other direction is allowed: the array
      // cases below accept a scalar and leave the wrapping to Value.
      if (v.isArray()) cannot();
      if (t == Type::Int) return Value::fromInt(v.asInt());
      if (t == Type::Float) return Value::fromFloat(v.asFloat());
      if (t == Type::String) return Value::fromString(v.asString());
      return Value::fromVector(v.asVector());
    case Type::IntArray: return Value::fromIntArray(v.asIntArray());
    case Type::FloatArray: return Value::fromFloatArray(v.asFloatArray());
    case Type::StringArray: return Value::fromStringArray(v.asStringArray());
    case Type::VectorArray: return Value::fromVectorArray(v.asVectorArray());
    default: cannot();
  }
  return Value();
}

// Picks the rule by operand type in a fixed order: arrays and matrices, strings, vectors, two
// ints, then floats. Each stage relies on the earlier ones having taken their cases, so the order
// must be kept.
Value binaryOp(const std::string& op, const Value& a0, const Value& b0, int line) {
  // Whole arrays and matrices can be tested for equality but have no arithmetic or ordering. The
  // error names the type of the operand that caused it, the left one if both did.
  if (a0.isArray() || b0.isArray() || a0.type() == Type::Matrix || b0.type() == Type::Matrix) {
    if (op == "==") return Value::fromInt(a0 == b0 ? 1 : 0);
    if (op == "!=") return Value::fromInt(a0 != b0 ? 1 : 0);
    illegal(op, a0.isArray() || a0.type() == Type::Matrix ? a0.type() : b0.type(), line);
  }
  // A command with no result counts as "" beside a string and 0 otherwise.
  auto fill = [](const Value& v, const Value& other) {
    if (!v.isVoid()) return v;
    return other.type() == Type::String ? Value::fromString("") : Value::fromInt(0);
  };
  // Both fills read the original operands, so neither sees the other's replacement. Two void
  // operands both become the int 0.
  Value a = fill(a0, b0), b = fill(b0, a0);
  bool strA = a.type() == Type::String, strB = b.type() == Type::String;
  // Must come before the string check below, which refuses operators other than comparisons. One
  // string is enough to make "+" a concatenation.
  if (op == "+" && (strA || strB)) return Value::fromString(a.asString() + b.asString());
  if (strA || strB) {
    if (!isComparison(op)) illegal(op, Type::String, line);
    if (strA && strB) return compare(op, a.asString(), b.asString());
    // A string beside a non-string is compared by its numeric value, while two strings are
    // compared as text: "10" < "9" is true but "10" < 9 is false.
    return compare(op, a.asFloat(), b.asFloat());
  }
  if (a.type() == Type::Vector || b.type() == Type::Vector) {
    Vec3 x = a.asVector(), y = b.asVector();
    bool both = a.type() == Type::Vector && b.type() == Type::Vector;
    if (op == "+") return Value::fromVector({x.x + y.x, x.y + y.y, x.z + y.z});
    if (op == "-") return Value::fromVector({x.x - y.x, x.y - y.y, x.z - y.z});
    // Two vectors give their dot product as a float: <<1,2,3>> * <<4,5,6>> is 4 + 10 + 18 = 32.
    // With a scalar on one side the result is a vector, component by component.
    if (op == "*") {
      if (both) return Value::fromFloat(x.x * y.x + x.y * y.y + x.z * y.z);
      return Value::fromVector({x.x * y.x, x.y * y.y, x.z * y.z});
    }
    if (op == "/") {
      // A single zero component in the divisor is enough to fail the whole division.
      if (y.x == 0 || y.y == 0 || y.z == 0) Evaluator::fail(line, "Divide by zero.");
      return Value::fromVector({x.x / y.x, x.y / y.y, x.z / y.z});
    }
    // Cross product: <<1,0,0>> ^ <<0,1,0>> gives <<0,0,1>>, and swapping the operands flips the
    // sign.
    if (op == "^") return Value::fromVector({x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x});
    if (op == "==" || op == "!=") {
      bool eq = x.x == y.x && x.y == y.y && x.z == y.z;
      // Handles both operators at once: for "!=" on equal vectors, false == true yields 0.
      return Value::fromInt((op == "==") == eq ? 1 : 0);
    }
    illegal(op, Type::Vector, line);
  }
  if (a.type() == Type::Int && b.type() == Type::Int) {
    // Working in long long gives sums and products of two ints room before wrap cuts them down. It
    // also covers -2147483648 / -1, which does not fit an int and wraps back to -2147483648.
    long long x = a.asInt(), y = b.asInt();
    if (op == "+") return Value::fromInt(wrap(x + y));
    if (op == "-") return Value::fromInt(wrap(x - y));
    if (op == "*") return Value::fromInt(wrap(x * y));
    if (op == "/" || op == "%") {
      if (y == 0) Evaluator::fail(line, "Divide by zero.");
      // Two ints divide as ints and truncate towards zero: 7 / 2 is 3 and -7 % 3 is -1.
      return Value::fromInt(wrap(op == "/" ? x / y : x % y));
    }
    if (isComparison(op)) return compare(op, x, y);
    illegal(op, Type::Int, line);
  }
  double x = a.asFloat(), y = b.asFloat();
  if (op == "+") return Value::fromFloat(x + y);
  if (op == "-") return Value::fromFloat(x - y);
  if (op == "*") return Value::fromFloat(x * y);
  if (op == "/" || op == "%") {
    if (y == 0) Evaluator::fail(line, "Divide by zero.");
    // The % operator does not exist for doubles. Like the int form, fmod takes the sign of the
    // left operand, so -7.5 % 2.0 is -1.5.
    return Value::fromFloat(op == "/" ? x / y : std::fmod(x, y));
  }
  if (isComparison(op)) return compare(op, x, y);
  illegal(op, Type::Float, line);
}

void BuiltinCall::fail(const std::string& message) const { Evaluator::fail(line, message); }

// Both limits are inclusive; passing the same number twice demands an exact count.
void BuiltinCall::needArgs(size_t min, size_t max) const {
  if (args.size() < min || args.size() > max) fail("Wrong number of arguments on call to " + name + ".");
}

// Lets a builtin write a result back into the caller's variable. That needs the syntax node of the
// argument, so it fails when the builtin was reached through callByName, which passes values
// without nodes. Going through assign applies the usual conversion and declaration on first use.
void BuiltinCall::assignArg(size_t i, const Value& v) const {
  if (!nodes || !frame || i >= nodes->size() ||
      ((*nodes)[i]->kind != NodeKind::Var && (*nodes)[i]->kind != NodeKind::Index)) {
    fail("Argument " + std::to_string(i + 1) + " of " + name + " must be a variable.");
  }
  ev.assign(*(*nodes)[i], v, *frame);
}

Evaluator::Evaluator(Interpreter* o) : owner(o) { registerBuiltins(*this); }

// A line of 0 or less means that no position is known and leaves the prefix out, as runUnit does
// for its depth check.
void Evaluator::fail(int line, const std::string& message) {
  if (line <= 0) throw MelError{message};
  throw MelError{"line " + std::to_string(line) + ": " + message};
}

// An installed output handler gets the bare text with its severity and must add its own
// decoration. Without one, printed text goes to stdout with no newline added, and the rest goes to
// stderr.
void Evaluator::report(Severity s, const std::string& text) const {
  if (output) {
    output(s, text);
    return;
  }
  switch (s) {
    case Severity::Print: std::cout << text << std::flush; break;
    case Severity::Info: std::cerr << text << "\n"; break;
    case Severity::Warning: std::cerr << "// Warning: " << text << " //\n"; break;
    case Severity::Error: std::cerr << "// Error: " << text << " //\n"; break;
  }
}

// Turns a SyntaxError into a MelError, so a parse failure inside a nested run can be caught in the
// same way as a runtime error.
Value Evaluator::run(const std::string& source, const std::string& sourceName) {
  std::shared_ptr<Unit> unit;
  try {
    unit = Parser(source, sourceName).parse();
  } catch (const SyntaxError& e) {
    fail(e.line, e.message);
  }
  return runUnit(unit);
}

Value Evaluator::runFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MelError{"Cannot open file \"" + path + "\"."};
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail state on text and not on in, so it passes this test and runs as an
  // empty script.
  if (in.bad()) throw MelError{"Cannot read file \"" + path + "\"."};
  return run(text.str(), path);
}

// Global procedures are registered before the first statement runs, so a script can call one that
// is defined further down. A later definition of the same name replaces the earlier one.
Value Evaluator::runUnit(const std::shared_ptr<const Unit>& unit) {
  DepthGuard guard(depth, 0, unit->sourceName.empty() ? std::string("eval") : unit->sourceName);
  for (const auto& p : unit->procs) {
    // The reference keeps the Unit alive along with the raw Proc pointer into it, so the procedure
    // stays callable after this run has ended.
    if (p->global) globalProcs[p->name] = ProcRef{unit, p.get()};
  }
  Frame f;
  f.unit = unit;
  f.scopes.emplace_back();
  // Without a return statement the result is the value of the last expression statement: running
  // "1 + 2;" yields 3.
  if (execBlock(unit->statements, f, false) == Flow::Return) return f.returnValue;
  return f.lastValue;
}

// Stops at the first statement that does not end normally and hands its Flow to the caller.
// newScope is false where the caller has already pushed the scope, as runUnit and callProc do.
Evaluator::Flow Evaluator::execBlock(const std::vector<NodePtr>& stmts, Frame& f, bool newScope) {
  if (newScope) {
    ScopeGuard scope(f);
    for (const auto& s : stmts) {
      Flow fl = exec(*s, f);
      if (fl != Flow::Normal) return fl;
    }
    return Flow::Normal;
  }
  for (const auto& s : stmts) {
    Flow fl = exec(*s, f);
    if (fl != Flow::Normal) return fl;
  }
  return Flow::Normal;
}

Evaluator::Flow Evaluator::exec(const Node& n, Frame& f) {
  switch (n.kind) {
    case NodeKind::Empty: return Flow::Normal;
    case NodeKind::Block: return execBlock(n.kids, f, true);
    case NodeKind::ExprStmt: f.lastValue = eval(*n.a, f); return Flow::Normal;
    case NodeKind::Decl:
      execDecl(n, f);
      // A declaration clears the last value, so a script that ends in one yields void and not the
      // result of an earlier expression.
      f.lastValue = Value();
      return Flow::Normal;
    case NodeKind::If:
      if (eval(*n.a, f).asBool()) return exec(*n.b, f);
      if (n.c) return exec(*n.c, f);
      return Flow::Normal;
    // The loops test for Break and Return alone. Continue has already cut the body short, so it
    // needs no handling and goes on to the next condition, or to the step statements in a for
    // loop.
    case NodeKind::While:
      while (eval(*n.a, f).asBool()) {
        Flow fl = exec(*n.b, f);
        if (fl == Flow::Break) break;
        if (fl == Flow::Return) return fl;
      }
      return Flow::Normal;
    case NodeKind::DoWhile:
      do {
        Flow fl = exec(*n.b, f);
        if (fl == Flow::Break) break;
        if (fl == Flow::Return) return fl;
      } while (eval(*n.a, f).asBool());
      return Flow::Normal;
    case NodeKind::For:
      // No scope is pushed for the loop header, so a variable declared here goes into the current
      // scope and is still there after the loop.
      for (const auto& init : n.kids) exec(*init, f);
      for (;;) {
        if (n.a && !eval(*n.a, f).asBool()) break;
        Flow fl = exec(*n.b, f);
        if (fl == Flow::Break) break;
        if (fl == Flow::Return) return fl;
        for (const auto& step : n.kids2) exec(*step, f);
      }
      return Flow::Normal;
    case NodeKind::ForIn: return execForIn(n, f);
    case NodeKind::Switch: return execSwitch(n, f);
    case NodeKind::Break: return Flow::Break;
    case NodeKind::Continue: return Flow::Continue;
    case NodeKind::Return:
      f.returnValue = n.a ? eval(*n.a, f) : Value();
      f.lastValue = f.returnValue;
      return Flow::Return;
    default: fail(n.line, "Syntax error");
  }
}

// Handles each declared variable in turn, so a later initializer in the same statement can use an
// earlier variable.
void Evaluator::execDecl(const Node& n, Frame& f) {
  for (const auto& vp : n.kids) {
    const Node& v = *vp;
    // -1 stands for a declaration without a size expression.
    int fixedSize = -1;
    if (v.b) {
      fixedSize = eval(*v.b, f).asInt();
      if (fixedSize < 0 || fixedSize > kMaxArrayIndex) fail(v.line, "Array size out of range.");
    }
    // Runs on demand, so the initializer of a global that already exists is not evaluated again.
    // An initializer takes precedence over a declared size.
    auto initial = [&]() {
      if (v.a) return convertTo(v.type, eval(*v.a, f), v.line);
      return fixedSize > 0 ? sizedArray(v.type, fixedSize) : defaultValue(v.type);
    };
    auto redeclared = [&]() {
      fail(v.line, "Invalid redeclaration of variable \"$" + v.text + "\" as a different type.");
    };
    if (n.flag) {
      // A global's initial value is given to it when it is created; later
      // declarations only make it visible in their scope.
      auto it = globals.find(v.text);
      VarPtr g = it != globals.end() ? it->second : nullptr;
      if (!g) {
        g = std::make_shared<Var>();
        g->type = v.type;
        // The global is entered into the table after its initial value has been computed, so a
        // failing initializer leaves no half-made global behind.
        g->value = initial();
        globals[v.text] = g;
      } else if (g->type != v.type) {
        redeclared();
      }
      // The scope shares the Var with the globals table, so writes through the local name change
      // the global itself.
      f.scopes.back()[v.text] = g;
      continue;
    }
    auto& scope = f.scopes.back();
    auto it = scope.find(v.text);
    if (it != scope.end() && it->second->type != v.type) redeclared();
    auto var = std::make_shared<Var>();
    var->type = v.type;
    // Computed before the new name is bound: with an outer $x of 4, "int $x = $x + 1;" in an inner
    // block reads the outer one and gives 5.
    var->value = initial();
    scope[v.text] = var;
  }
}

// Evaluates the array expression once, before the first pass. The same Var is overwritten for
// every element, so after the loop it still holds the last element visited.
Evaluator::Flow Evaluator::execForIn(const Node& n, Frame& f) {
  Value items = eval(*n.a, f);
  if (!items.isArray()) fail(n.a->line, "The expression after \"in\" must be an array.");
  VarPtr var;
  // A type in the loop header declares a new variable. Otherwise an existing one is reused and
  // keeps its own type, with elements converted to it, or one is created with the element type.
  if (n.type != Type::Void) {
    var = std::make_shared<Var>();
    var->type = n.type;
    var->value = defaultValue(n.type);
    f.scopes.back()[n.text] = var;
  } else {
    var = findVar(n.text, f);
    if (!var) {
      var = std::make_shared<Var>();
      var->type = elementOf(items.type());
      f.scopes.back()[n.text] = var;
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    var->value = convertTo(var->type, items.element(i), n.line);
    Flow fl = exec(*n.b, f);
    if (fl == Flow::Break) break;
    if (fl == Flow::Return) return fl;
  }
  return Flow::Normal;
}

// Finds the starting case first and then runs on from there, so execution falls through into later
// cases until a break. A start equal to the number of cases means that nothing matched.
Evaluator::Flow Evaluator::execSwitch(const Node& n, Frame& f) {
  Value subject = eval(*n.a, f);
  size_t start = n.kids.size();
  for (size_t i = 0; i < n.kids.size() && start == n.kids.size(); ++i) {
    const Node& c = *n.kids[i];
    // A case without an expression is the default. It is skipped here, so it is chosen only after
    // the other labels have failed, wherever it stands in the list.
    if (!c.a) continue;
    Value v = eval(*c.a, f);
    // Two numbers are compared as floats, so 1 matches 1.0; other pairs are compared by their
    // text.
    bool match = subject.isNumeric() && v.isNumeric() ? subject.asFloat() == v.asFloat()
                                                      : subject.asString() == v.asString();
    if (match) start = i;
  }
  if (start == n.kids.size()) {
    for (size_t i = 0; i < n.kids.size(); ++i) {
      if (!n.kids[i]->a) start = i;
    }
  }
  // One scope spans all the cases, so a variable declared in one case is still visible after
  // falling through to the next.
  ScopeGuard scope(f);
  for (size_t i = start; i < n.kids.size(); ++i) {
    for (const auto& s : n.kids[i]->kids) {
      Flow fl = exec(*s, f);
      // The switch consumes a break. Continue and return are passed on to the enclosing loop or
      // procedure.
      if (fl == Flow::Break) return Flow::Normal;
      if (fl != Flow::Normal) return fl;
    }
  }
  return Flow::Normal;
}

// Searches from the innermost scope outwards, so an inner variable hides an outer one of the same
// name. The result is the shared Var itself, and writing to it changes the variable for everyone
// who holds it.
VarPtr Evaluator::findVar(const std::string& name, Frame& f) const {
  for (auto it = f.scopes.rbegin(); it != f.scopes.rend(); ++it) {
    auto v = it->find(name);
    if (v != it->end()) return v->second;
  }
  // Code outside every procedure sees the global variables, as the host's
  // command line does ($gMainProgressBar and the like); procedures declare
  // the globals they use.
  if (!f.proc) {
    auto g = globals.find(name);
    if (g != globals.end()) return g->second;
  }
  return nullptr;
}

Value Evaluator::lookupValue(const Node& var, Frame& f) {
  VarPtr v = findVar(var.text, f);
  if (!v) fail(var.line, "\"$" + var.text + "\" is an undeclared variable.");
  return v->value;
}

// Stores v in a variable, an array element or a vector component and returns what was stored after
// conversion. A chained assignment therefore passes on the converted value, not the original one.
Value Evaluator::assign(const Node& target, const Value& v, Frame& f) {
  if (target.kind == NodeKind::Var) {
    VarPtr p = findVar(target.text, f);
    if (!p) {
      // MEL declares a variable on its first assignment, with the value's type.
      p = std::make_shared<Var>();
      // A void value has no type to take over, so the new variable becomes a string and the
      // conversion below stores "".
      p->type = v.isVoid() ? Type::String : v.type();
      f.scopes.back()[target.text] = p;
    }
    p->value = convertTo(p->type, v, target.line);
    return p->value;
  }
  if (target.kind == NodeKind::Index) {
    if (target.a->kind != NodeKind::Var) fail(target.line, "Syntax error");
    const std::string& name = target.a->text;
    VarPtr p = findVar(name, f);
    int index = eval(*target.b, f).asInt();
    if (!p) {
      // An undeclared array takes its type from the first value written: $a[2] = 1.5 creates a
      // float[].
      Type t = arrayOf(v.isVoid() ? Type::String : v.type());
      if (t == Type::Void) fail(target.line, std::string("Cannot convert data of type ") + typeName(v.type()) + " to an array element.");
      p = std::make_shared<Var>();
      p->type = t;
      p->value = defaultValue(t);
      f.scopes.back()[name] = p;
    }
    if (!p->value.isArray()) fail(target.line, "\"$" + name + "\" is not an array.");
    if (index < 0 || index > kMaxArrayIndex) fail(target.line, "Array index out of bounds.");
    Value element = convertTo(elementOf(p->type), v, target.line);
    p->value.setElement(static_cast<size_t>(index), element);
    return element;
  }
  if (target.kind == NodeKind::Member) {
    if (target.a->kind != NodeKind::Var) fail(target.line, "Syntax error");
    VarPtr p = findVar(target.a->text, f);
    if (!p) fail(target.line, "\"$" + target.a->text + "\" is an undeclared variable.");
    if (p->type != Type::Vector) fail(target.line, "\"$" + target.a->text + "\" is not a vector.");
    // The vector is read out, changed in one component and written back whole, since Value hands
    // out its contents through asVector and not as a place to write to.
    Vec3 vec = p->value.asVector();
    double d = v.asFloat();
    (target.text == "x" ? vec.x : target.text == "y" ? vec.y : vec.z) = d;
    p->value = Value::fromVector(vec);
    return Value::fromFloat(d);
  }
  fail(target.line, "Syntax error");
}

// The index is evaluated before the base. A negative one is refused here, while one past the end
// is left to Value::element.
Value Evaluator::evalIndex(const Node& n, Frame& f) {
  int index = eval(*n.b, f).asInt();
  if (index < 0) fail(n.line, "Array index out of bounds.");
  // A plain variable is read in place; going through eval would first build a Value for the whole
  // array just to fetch one element.
  if (n.a->kind == NodeKind::Var) {
    VarPtr p = findVar(n.a->text, f);
    if (!p) fail(n.line, "\"$" + n.a->text + "\" is an undeclared variable.");
    if (!p->value.isArray()) fail(n.line, "\"$" + n.a->text + "\" is not an array.");
    return p->value.element(static_cast<size_t>(index));
  }
  Value base = eval(*n.a, f);
  if (!base.isArray()) fail(n.line, "Only arrays can be indexed.");
  return base.element(static_cast<size_t>(index));
}

Value Evaluator::eval(const Node& n, Frame& f) {
  switch (n.kind) {
    case NodeKind::Literal:
    case NodeKind::Word: return n.value;
    case NodeKind::VectorLit:
      // A braced list is evaluated left to right, so side effects in the three components happen
      // in written order.
      return Value::fromVector({eval(*n.kids[0], f).asFloat(), eval(*n.kids[1], f).asFloat(),
                                eval(*n.kids[2], f).asFloat()});
    case NodeKind::ArrayLit: {
      std::vector<Value> items;
      // The element type widens from int to float to vector to string and never narrows: {1, 2.5,
      // "a"} goes int, float, string, and a float after a vector leaves it a vector. An empty
      // literal becomes a string[].
      Type t = Type::Int;
      for (const auto& k : n.kids) {
        items.push_back(eval(*k, f));
        Type e = items.back().type();
        if (items.back().isArray() || e == Type::Matrix) {
          fail(k->line, std::string("Cannot put data of type ") + typeName(e) + " in an array.");
        }
        if (e == Type::String || (e == Type::Vector && t != Type::String) ||
            (e == Type::Float && t == Type::Int)) {
          t = e;
        }
      }
      if (n.kids.empty()) t = Type::String;
      Value out = defaultValue(arrayOf(t));
      for (size_t i = 0; i < items.size(); ++i) out.setElement(i, items[i]);
      return out;
    }
    case NodeKind::Var: return lookupValue(n, f);
    case NodeKind::Index: return evalIndex(n, f);
    case NodeKind::Member: {
      Value v = eval(*n.a, f);
      if (v.type() != Type::Vector) fail(n.line, "Only vectors have components ." + n.text + ".");
      Vec3 vec = v.asVector();
      return Value::fromFloat(n.text == "x" ? vec.x : n.text == "y" ? vec.y : vec.z);
    }
    case NodeKind::Unary: {
      Value v = eval(*n.a, f);
      if (n.text == "!") return Value::fromInt(v.asBool() ? 0 : 1);
      // Negating in long long avoids overflow for -2147483648, which wraps back to itself.
      if (v.type() == Type::Int) return Value::fromInt(n.text == "-" ? wrap(-static_cast<long long>(v.asInt())) : v.asInt());
      if (v.type() == Type::Float) return Value::fromFloat(n.text == "-" ? -v.asFloat() : v.asFloat());
      if (v.type() == Type::Vector) {
        Vec3 x = v.asVector();
        return n.text == "-" ? Value::fromVector({-x.x, -x.y, -x.z}) : v;
      }
      illegal(n.text, v.type(), n.line);
    }
    case NodeKind::Binary: {
      // The left operand is evaluated in its own statement because C++ does not fix the order of
      // function arguments, and script side effects must run left to right.
      Value a = eval(*n.a, f);
      return binaryOp(n.text, a, eval(*n.b, f), n.line);
    }
    // C++ short-circuiting carries over to the script: the right side is not evaluated once the
    // left side decides the result.
    case NodeKind::And: return Value::fromInt(eval(*n.a, f).asBool() && eval(*n.b, f).asBool() ? 1 : 0);
    case NodeKind::Or: return Value::fromInt(eval(*n.a, f).asBool() || eval(*n.b, f).asBool() ? 1 : 0);
    case NodeKind::Ternary: return eval(*n.a, f).asBool() ? eval(*n.b, f) : eval(*n.c, f);
    case NodeKind::Assign: {
      if (n.text == "=") return assign(*n.a, eval(*n.b, f), f);
      Value current = eval(*n.a, f);
      Value rhs = eval(*n.b, f);
      // "+=" is cut to "+" and handed to binaryOp. The result goes back through assign, so the
      // variable keeps its type: an int of 7 after "/= 2" holds 3.
      return assign(*n.a, binaryOp(n.text.substr(0, 1), current, rhs, n.line), f);
    }
    case NodeKind::PreInc:
    case NodeKind::PostInc: {
      Value current = eval(*n.a, f);
      if (!current.isNumeric()) illegal(n.text, current.type(), n.line);
      Value next = binaryOp(n.text == "++" ? "+" : "-", current, Value::fromInt(1), n.line);
      Value stored = assign(*n.a, next, f);
      // The prefix form yields the stored value and the postfix form the value read before the
      // change.
      return n.kind == NodeKind::PreInc ? stored : current;
    }
    case NodeKind::Cast: {
      Value v = eval(*n.a, f);
      // Refused here because convertTo would let an array pass when the types are equal.
      if (v.isArray()) illegal(typeName(n.type), v.type(), n.line);
      return convertTo(n.type, v, n.line);
    }
    case NodeKind::Call: return evalCall(n, f);
    default: fail(n.line, "Syntax error");
  }
}

// Procedures local to the frame's unit hide global ones of the same name. The returned pointer may
// point at local, which the caller supplies, so that object must outlive the use of the pointer.
const Evaluator::ProcRef* Evaluator::resolveProc(const std::string& name, const Frame* f, ProcRef& local) const {
  if (f && f->unit) {
    auto it = f->unit->localProcs.find(name);
    if (it != f->unit->localProcs.end()) {
      local = ProcRef{f->unit, it->second};
      return &local;
    }
  }
  auto g = globalProcs.find(name);
  return g != globalProcs.end() ? &g->second : nullptr;
}

bool Evaluator::procVisible(const std::string& name, const Frame* f) const {
  ProcRef local;
  return resolveProc(name, f, local) != nullptr;
}

// The special forms and builtins are tried only when no procedure has the name, so a script can
// define its own "size" or "catch". Autoloading comes last, so a known command never causes a
// search on disk.
Value Evaluator::evalCall(const Node& n, Frame& f) {
  const std::string& name = n.text;
  ProcRef local;
  const ProcRef* proc = resolveProc(name, &f, local);
  if (!proc && (name == "catch" || name == "catchQuiet")) {
    if (n.kids.size() != 1) fail(n.line, "Wrong number of arguments on call to " + name + ".");
    // The argument must be evaluated inside the try block, which is why catch cannot be an
    // ordinary builtin with its arguments computed beforehand. The result is 1 on error and 0
    // otherwise; assignments made before the error stay in effect.
    try {
      eval(*n.kids[0], f);
      return Value::fromInt(0);
    } catch (const MelError& e) {
      if (name == "catch") report(Severity::Error, e.text);
    } catch (const std::exception& e) {
      if (name == "catch") report(Severity::Error, "line " + std::to_string(n.line) + ": " + e.what());
    }
    return Value::fromInt(1);
  }
  if (!proc && name == "size" && n.kids.size() == 1 && n.kids[0]->kind == NodeKind::Var) {
    // Read in place: size($a) in a loop condition must not copy $a.
    if (VarPtr v = findVar(n.kids[0]->text, f)) {
      if (v->value.type() == Type::String) return Value::fromInt(static_cast<int>(v->value.asString().size()));
      return Value::fromInt(static_cast<int>(v->value.size()));
    }
  }
  std::vector<Argument> args;
  args.reserve(n.kids.size());
  for (const auto& k : n.kids) {
    Argument a;
    a.value = eval(*k, f);
    // Whether an argument is a flag is decided by how it was written, not by its value, so a
    // string held in a variable is not a flag at this point.
    a.isFlag = k->kind == NodeKind::Word && k->flag;
    args.push_back(std::move(a));
  }
  if (proc) return callProc(*proc, args, &n.kids, &f, n.line);
  auto b = builtins.find(name);
  if (b != builtins.end()) {
    BuiltinFn fn = b->second;
    BuiltinCall call{*this, name, args, &n.kids, &f, n.line};
    try {
      return fn(call);
    } catch (const MelError&) {
      // A MelError already has its final text and passes unchanged; other exceptions are given the
      // line of this call.
      throw;
    } catch (const std::exception& e) {
      fail(n.line, e.what());
    }
  }
  auto c = commands.find(name);
  if (c != commands.end()) {
    if (n.flag) {
      // name("-flag", value): a string that reads as a flag is one.
      for (Argument& a : args) {
        if (a.value.type() == Type::String && isFlagText(a.value.asString())) a.isFlag = true;
      }
    }
    return callCommand(name, c->second, args, n.flag, n.line);
  }
  // A true result from autoload guarantees that the entry exists, so the [] lookup cannot insert
  // an empty one.
  if (autoload(name)) return callProc(globalProcs[name], args, &n.kids, &f, n.line);
  fail(n.line, "Cannot find procedure \"" + name + "\".");
}

// Calls by name with values that are already computed. There are no argument nodes to pass on, so
// arrays reach a procedure as converted values and not by reference. The frame serves just to find
// local procedures.
Value Evaluator::callByName(const std::string& name, std::vector<Argument> args, int line, Frame* frame) {
  ProcRef local;
  if (const ProcRef* proc = resolveProc(name, frame, local)) return callProc(*proc, args, nullptr, nullptr, line);
  auto b = builtins.find(name);
  if (b != builtins.end()) {
    BuiltinFn fn = b->second;
    BuiltinCall call{*this, name, args, nullptr, nullptr, line};
    try {
      return fn(call);
    } catch (const MelError&) {
      throw;
    } catch (const std::exception& e) {
      fail(line, e.what());
    }
  }
  auto c = commands.find(name);
  if (c != commands.end()) return callCommand(name, c->second, args, false, line);
  if (autoload(name)) return callProc(globalProcs[name], args, nullptr, nullptr, line);
  fail(line, "Cannot find procedure \"" + name + "\".");
}

// Runs the body in a new Frame, so it cannot see the caller's local variables; what it gets comes
// through parameters and globals it declares.
Value Evaluator::callProc(const ProcRef& ref, std::vector<Argument>& args, const std::vector<NodePtr>* nodes,
                          Frame* caller, int line) {
  // Hold the unit: a proc may redefine itself (or resetState may run) while
  // its body executes.
  ProcRef p = ref;
  const Proc& proc = *p.proc;
  // The count must match exactly, since parameters have no default values. The loop below relies
  // on it when it indexes params by argument.
  if (args.size() != proc.params.size()) fail(line, "Wrong number of arguments on call to " + proc.name + ".");
  DepthGuard guard(depth, line, proc.name);
  Frame f;
  f.unit = p.unit;
  f.proc = &proc;
  f.scopes.emplace_back();
  for (size_t i = 0; i < args.size(); ++i) {
    const Param& param = proc.params[i];
    VarPtr var;
    // Arrays are passed by reference: the proc sees and changes the caller's.
    if (nodes && caller && elementOf(param.type) != param.type && (*nodes)[i]->kind == NodeKind::Var) {
      VarPtr src = findVar((*nodes)[i]->text, *caller);
      if (src && src->type == param.type) var = src;
    }
    if (!var) {
      var = std::make_shared<Var>();
      var->type = param.type;
      var->value = convertTo(param.type, args[i].value, line);
    }
    f.scopes.back()[param.name] = var;
  }
  // The body shares the scope that holds the parameters, so declaring a parameter's name again
  // with another type is a redeclaration error.
  Flow fl = execBlock(proc.body->kids, f, false);
  if (proc.returnType == Type::Void) return Value();
  if (fl == Flow::Return) return convertTo(proc.returnType, f.returnValue, line);
  // Reaching the end without a return yields the default of the declared type, such as 0 for an
  // int procedure.
  return defaultValue(proc.returnType);
}

// Moves the arguments into the call, so the caller must not use its vector afterwards. Failures
// raised by the command are reported with the line of the script call.
Value Evaluator::callCommand(const std::string& name, CommandFn fn, std::vector<Argument>& args,
                             bool functionSyntax, int line) {
  CommandCall call;
  call.name = name;
  call.args = std::move(args);
  call.functionSyntax = functionSyntax;
  call.line = line;
  call.interpreter = owner;
  try {
    return fn(call);
  } catch (const CommandError& e) {
    fail(line, e.what());
  } catch (const MelError&) {
    throw;
  } catch (const std::exception& e) {
    fail(line, e.what());
  }
}

// The first folder in scriptPath that has the file wins, and an empty result means not found. The
// error_code form keeps an unreadable folder from throwing, so the search simply goes on.
std::string Evaluator::findScript(const std::string& name) const {
  if (!isIdentifier(name)) return std::string();
  for (const std::string& folder : scriptPath) {
    std::filesystem::path p = std::filesystem::path(folder) / (name + ".mel");
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return std::string();
}

// Runs the script named after the missing procedure and succeeds only if a global procedure of
// that name exists afterwards; a local one does not count.
bool Evaluator::autoload(const std::string& name) {
  // Stops endless loading: if foo.mel calls foo before it is defined, the second attempt returns
  // false and the call fails as an unknown procedure.
  if (autoloading.count(name)) return false;
  std::string path = findScript(name);
  if (path.empty()) return false;
  autoloading.insert(name);
  // Clears the mark even when the script throws, so a later call can try to load it again.
  struct Erase {
    std::set<std::string>& s;
    const std::string& n;
    ~Erase() { s.erase(n); }
  } erase{autoloading, name};
  runFile(path);
  return globalProcs.count(name) != 0;
}

// Looks for a script file without running it, so true does not prove that the file defines the
// procedure. The two catch forms are listed because evalCall handles them itself.
bool Evaluator::exists(const std::string& name, const Frame* f) const {
  return procVisible(name, f) || builtins.count(name) || commands.count(name) || name == "catch" ||
         name == "catchQuiet" || !findScript(name).empty();
}

// Follows the lookup order of evalCall, so the answer names what a call would reach. A name
// starting with "$" is looked up as a variable, which needs a frame; without one it is "Unknown".
std::string Evaluator::whatIs(const std::string& name, Frame* f) const {
  if (!name.empty() && name[0] == '$') {
    if (f) {
      if (VarPtr v = findVar(name.substr(1), *f)) return std::string(typeName(v->type)) + " variable";
    }
    return "Unknown";
  }
  ProcRef local;
  if (const ProcRef* p = resolveProc(name, f, local)) {
    // An empty source name marks code that was run from a string without a name, not from a file.
    if (p->unit->sourceName.empty()) return "Mel procedure entered interactively.";
    return "Mel procedure found in: " + p->unit->sourceName;
  }
  if (builtins.count(name) || commands.count(name) || name == "catch" || name == "catchQuiet") return "Command";
  std::string script = findScript(name);
  if (!script.empty()) return "Script found in: " + script;
  return "Unknown";
}

}  // namespace mel
