#pragma once
// Recursive-descent parser from MEL source to a Unit.

#include <memory>
#include <string>

#include "Ast.h"
#include "Lexer.h"

namespace mel {

struct SyntaxError {
  int line;
  std::string message;
};

class Parser {
 public:
  Parser(const std::string& source, std::string sourceName);

  // Throws SyntaxError.
  std::shared_ptr<Unit> parse();

 private:
  struct State {
    size_t pos;
    int line;
    Token cur;
  };
  State save() const { return {lex_.pos(), lex_.line(), cur_}; }
  void restore(const State& s);

  void advance() {
    countWork();
    cur_ = lex_.next();
  }
  void countWork() {
    if (++work_ > workLimit_) throw SyntaxError{cur_.line, "Syntax error: source too complex"};
  }
  bool isPunct(const char* p) const { return cur_.kind == TokKind::Punct && cur_.text == p; }
  bool isIdent(const char* k) const { return cur_.kind == TokKind::Ident && cur_.text == k; }
  void expect(const char* p);
  [[noreturn]] void fail() const;
  [[noreturn]] void fail(int line, const std::string& message) const;

  bool isTypeKeyword() const;
  Type parseType();  // int float string vector [+ "[]" when allowArray]

  void parseProc();
  NodePtr parseStatement();
  NodePtr parseBlock();
  NodePtr parseDecl(bool global);
  NodePtr parseIf();
  NodePtr parseFor();
  NodePtr parseSwitch();
  NodePtr parseInvocation();       // a command or proc call at statement level
  NodePtr parseCommandSyntax();    // cur_ is the command's name
  void endStatement();
  bool atStatementEnd() const;

  NodePtr parseExpr();
  NodePtr parseTernary();
  NodePtr parseOr();
  NodePtr parseAnd();
  NodePtr parseEquality();
  NodePtr parseRelational();
  NodePtr parseAdditive();
  NodePtr parseMultiplicative();
  NodePtr parseUnary();
  NodePtr parsePostfix();
  NodePtr parsePrimary();
  NodePtr parseBacktick();
  NodePtr binary(NodeKind kind, const std::string& op, NodePtr a, NodePtr b, int line);

  Lexer lex_;
  Token cur_;
  std::shared_ptr<Unit> unit_;
  int nesting_ = 0;     // recursion guard
  int loops_ = 0;       // enclosing loops, for continue
  int breakable_ = 0;   // enclosing loops and switches, for break
  bool inBacktick_ = false;
  size_t work_ = 0;
  size_t workLimit_;
  size_t failures_ = 0;
  size_t failureLimit_;
};

}  // namespace mel
