#pragma once
// The syntax tree of a parsed MEL source: one node type for expressions and
// statements, procedures, and the unit that owns everything one source
// defined.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mel/Value.h"

namespace mel {

enum class NodeKind {
  // expressions
  Literal,    // value
  Word,       // a bare command word: value, flag
  VectorLit,  // kids: x, y, z
  ArrayLit,   // kids: elements
  Var,        // text: name
  Index,      // a: base, b: index
  Member,     // a: base vector, text: "x" "y" "z"
  Unary,      // text: "-" "+" "!", a: operand
  Binary,     // text: operator, a, b
  And,        // a, b
  Or,         // a, b
  Ternary,    // a: condition, b, c
  Assign,     // text: "=" "+=" ..., a: target, b: value
  PreInc,     // text: "++" "--", a: target
  PostInc,    // text: "++" "--", a: target
  Cast,       // type, a: operand
  Call,       // text: name, kids: arguments, flag: function syntax
  // statements
  Empty,
  Block,    // kids: statements
  ExprStmt, // a: expression
  Decl,     // flag: global, kids: DeclVar
  DeclVar,  // text: name, type, a: initialiser (may be null), b: fixed size (may be null)
  If,       // a: condition, b: then, c: else (may be null)
  While,    // a: condition, b: body
  DoWhile,  // a: condition, b: body
  For,      // kids: init, kids2: step, a: condition (may be null), b: body
  ForIn,    // text: variable, type (Void when not declared here), a: array, b: body
  Switch,   // a: subject, kids: Case
  Case,     // a: value (null for default), kids: statements
  Break,
  Continue,
  Return,   // a: value (may be null)
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  NodeKind kind;
  int line = 0;
  std::string text;
  Value value;
  bool flag = false;
  Type type = Type::Void;
  NodePtr a, b, c;
  std::vector<NodePtr> kids, kids2;

  Node(NodeKind k, int l) : kind(k), line(l) {}
};

struct Unit;

struct Param {
  std::string name;
  Type type;
};

struct Proc {
  std::string name;
  bool global = false;
  Type returnType = Type::Void;
  std::vector<Param> params;
  NodePtr body;  // a Block
  int line = 0;
  const Unit* unit = nullptr;
};

// Everything one source defines: its top-level statements and its procs.
// Local procs are found only from code of the same unit.
struct Unit {
  std::string sourceName;
  std::vector<NodePtr> statements;
  std::vector<std::unique_ptr<Proc>> procs;
  std::map<std::string, const Proc*> localProcs;
};

// "int", "string[]" ...
const char* typeName(Type t);
Type arrayOf(Type scalar);     // Int -> IntArray ...; Void when none
Type elementOf(Type array);    // IntArray -> Int ...; the type itself for scalars

}  // namespace mel
