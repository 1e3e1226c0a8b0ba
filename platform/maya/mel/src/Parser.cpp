/*
 * Builds the syntax tree of one source by recursive descent. parse() sorts the top level into
 * procs and statements, parseStatement() picks a construct by its first token, and parseExpr()
 * goes down through the operator levels to parsePrimary(). cur_ holds the token being looked at
 * while the lexer already stands behind it, which command syntax relies on to read its arguments
 * as raw words. Where a construct can't be told from its first token, the parser saves its state,
 * reads on and goes back. The first error that no such attempt absorbs leaves parse() as a
 * SyntaxError.
 */
#include "Parser.h"

#include <cctype>
#include <utility>

namespace mel {

namespace {

// Deeper nesting than this (of blocks, parentheses or operator chains) is
// refused rather than risking the stack in the parser or the evaluator.
constexpr int kMaxNesting = 512;
// Statement-level calls are tried as name(...) first and re-read in command
// syntax when that fails. Reading stops after this many tokens per character
// of source, which ordinary re-reading never nears and which bounds it on
// pathological input (nested backticks, each level read twice), as does a
// limit on the failed first readings.
constexpr size_t kWorkPerChar = 16;
// Leaves short sources plenty of room: 1000 characters may use 100000 + 16 * 1000 = 116000 units
// of work.
constexpr size_t kWorkBase = 100000;

[[noreturn]] void nestingFail(int line) { throw SyntaxError{line, "Syntax error: nesting too deep"}; }

// Counts one level for as long as it lives, also when an exception unwinds the stack. The limit is
// checked before counting, because the destructor doesn't run for a constructor that throws.
struct NestGuard {
  int& n;
  NestGuard(int& counter, int line) : n(counter) {
    if (n >= kMaxNesting) nestingFail(line);
    ++n;
  }
  ~NestGuard() { --n; }
};

NodePtr makeNode(NodeKind kind, int line) { return std::make_unique<Node>(kind, line); }

// The forms that can stand left of an assignment or take ++ and --: a variable, an element and a
// vector component.
bool isLvalue(const Node& n) {
  return n.kind == NodeKind::Var || n.kind == NodeKind::Index || n.kind == NodeKind::Member;
}

// Needs a letter after the dash, so "-tx" is a flag while "-" and "-5" are not.
bool isFlagWord(const std::string& w) {
  return w.size() > 1 && w[0] == '-' && std::isalpha(static_cast<unsigned char>(w[1]));
}

}  // namespace

// The lexer keeps a reference to source, so the string must outlive the parser.
Parser::Parser(const std::string& source, std::string sourceName)
    : lex_(source),
      workLimit_(kWorkBase + kWorkPerChar * source.size()),
      failureLimit_(1000 + source.size() / 4) {
  unit_ = std::make_shared<Unit>();
  unit_->sourceName = std::move(sourceName);
}

// Only the position and the current token go back. The work and failure counts keep growing, which
// is what bounds repeated reading; the nesting count must be balanced by whoever raised it.
void Parser::restore(const State& s) {
  lex_.seek(s.pos, s.line);
  cur_ = s.cur;
}

// A Bad token brings the lexer's own message, such as the one for an unterminated string, which
// says more than the general text.
void Parser::fail() const {
  if (cur_.kind == TokKind::Bad) throw SyntaxError{cur_.line, cur_.text};
  throw SyntaxError{cur_.line, "Syntax error"};
}

void Parser::fail(int line, const std::string& message) const { throw SyntaxError{line, message}; }

void Parser::expect(const char* p) {
  if (!isPunct(p)) fail();
  advance();
}

// Meant to be called once: it starts at the lexer's position and returns the unit created by the
// constructor.
std::shared_ptr<Unit> Parser::parse() {
  advance();
  while (cur_.kind != TokKind::End) {
    if (isIdent("proc")) {
      parseProc();
      continue;
    }
    if (isIdent("global")) {
      // "global" starts either a proc or a variable declaration, so the next word is looked at and
      // the parser goes back before choosing.
      State s = save();
      advance();
      bool proc = isIdent("proc");
      restore(s);
      if (proc) {
        parseProc();
        continue;
      }
    }
    // Procs are accepted only at this level; parseStatement() refuses the word inside blocks.
    unit_->statements.push_back(parseStatement());
  }
  for (const auto& p : unit_->procs) {
    // The table points to procs owned by unit_->procs. If two local procs share a name, the later
    // one wins.
    if (!p->global) unit_->localProcs[p->name] = p.get();
  }
  return unit_;
}

bool Parser::isTypeKeyword() const {
  return cur_.kind == TokKind::Ident &&
         (cur_.text == "int" || cur_.text == "float" || cur_.text == "string" || cur_.text == "vector" ||
          cur_.text == "matrix");
}

Type Parser::parseType() {
  if (!isTypeKeyword()) fail();
  // Recognised as a type word just to give this clearer message.
  if (cur_.text == "matrix") fail(cur_.line, "matrix variables are not supported.");
  Type t = cur_.text == "int" ? Type::Int
           : cur_.text == "float" ? Type::Float
           : cur_.text == "string" ? Type::String
                                   : Type::Vector;
  advance();
  return t;
}

// Starts at "global" or "proc", which parse() has already checked. Without a type word the proc
// keeps its default return type.
void Parser::parseProc() {
  auto proc = std::make_unique<Proc>();
  proc->line = cur_.line;
  if (isIdent("global")) {
    proc->global = true;
    advance();
  }
  advance();  // proc
  if (isTypeKeyword()) {
    proc->returnType = parseType();
    if (isPunct("[")) {
      advance();
      expect("]");
      proc->returnType = arrayOf(proc->returnType);
    }
  }
  if (cur_.kind != TokKind::Ident) fail();
  proc->name = cur_.text;
  advance();
  expect("(");
  if (!isPunct(")")) {
    for (;;) {
      Param p;
      p.type = parseType();
      if (cur_.kind != TokKind::Var) fail();
      p.name = cur_.text;
      advance();
      if (isPunct("[")) {
        // Array parameters and array return types take empty brackets only; a size is a syntax
        // error.
        advance();
        expect("]");
        p.type = arrayOf(p.type);
      }
      proc->params.push_back(std::move(p));
      if (!isPunct(",")) break;
      advance();
    }
  }
  expect(")");
  if (!isPunct("{")) fail();
  int loops = loops_, breakable = breakable_;
  // A break or continue in the body must belong to a loop or switch of that body, so the counts
  // start from zero and are put back afterwards.
  loops_ = breakable_ = 0;
  proc->body = parseBlock();
  loops_ = loops;
  breakable_ = breakable;
  // A plain back pointer: the unit owns its procs, and an owning pointer back would keep both
  // alive for good.
  proc->unit = unit_.get();
  unit_->procs.push_back(std::move(proc));
}

NodePtr Parser::parseBlock() {
  auto block = makeNode(NodeKind::Block, cur_.line);
  expect("{");
  while (!isPunct("}")) {
    // The source ended before the closing brace.
    if (cur_.kind == TokKind::End) fail();
    block->kids.push_back(parseStatement());
  }
  advance();
  return block;
}

// A statement may go without its semicolon before a closing brace, at the end of the source, and
// before the backtick that closes a command.
bool Parser::atStatementEnd() const {
  return isPunct(";") || isPunct("}") || cur_.kind == TokKind::End || (inBacktick_ && isPunct("`"));
}

void Parser::endStatement() {
  if (isPunct(";")) {
    advance();
    return;
  }
  // Only a semicolon is consumed; the other ends belong to the enclosing construct, which checks
  // for them itself.
  if (atStatementEnd()) return;
  fail();
}

NodePtr Parser::parseStatement() {
  // Nested blocks and loop bodies come back through here, so each one costs a level.
  NestGuard guard(nesting_, cur_.line);
  int line = cur_.line;
  if (isPunct(";")) {
    advance();
    return makeNode(NodeKind::Empty, line);
  }
  // At the start of a statement a brace opens a block; an array literal can only appear inside an
  // expression.
  if (isPunct("{")) return parseBlock();
  if (cur_.kind == TokKind::Ident) {
    const std::string& w = cur_.text;
    if (w == "if") return parseIf();
    if (w == "while") {
      advance();
      auto n = makeNode(NodeKind::While, line);
      expect("(");
      n->a = parseExpr();
      expect(")");
      // loops_ is what continue needs and breakable_ what break needs; a switch raises only the
      // second.
      ++loops_, ++breakable_;
      n->b = parseStatement();
      --loops_, --breakable_;
      return n;
    }
    if (w == "do") {
      advance();
      auto n = makeNode(NodeKind::DoWhile, line);
      ++loops_, ++breakable_;
      n->b = parseStatement();
      --loops_, --breakable_;
      if (!isIdent("while")) fail();
      advance();
      expect("(");
      n->a = parseExpr();
      expect(")");
      endStatement();
      return n;
    }
    if (w == "for") return parseFor();
    if (w == "switch") return parseSwitch();
    if (w == "break" || w == "continue") {
      // Noted before advance(), because w refers to the text of cur_, which then changes.
      bool isBreak = w == "break";
      // A break inside a switch is fine without a loop, while a continue there needs a loop around
      // the switch.
      if (isBreak ? breakable_ == 0 : loops_ == 0) fail();
      advance();
      endStatement();
      return makeNode(isBreak ? NodeKind::Break : NodeKind::Continue, line);
    }
    if (w == "return") {
      advance();
      auto n = makeNode(NodeKind::Return, line);
      // A bare return leaves n->a null.
      if (!atStatementEnd()) n->a = parseExpr();
      endStatement();
      return n;
    }
    // Global procs were picked out by parse(), so only a variable declaration is valid here.
    if (w == "global") {
      advance();
      if (!isTypeKeyword()) fail();
      return parseDecl(true);
    }
    if (isTypeKeyword()) {
      // "int($x);" is a cast used as an expression; a type word followed by anything else is a
      // declaration.
      State s = save();
      advance();
      bool cast = isPunct("(");
      restore(s);
      if (!cast) return parseDecl(false);
    } else if (w == "proc" || w == "else" || w == "case" || w == "default" || w == "in") {
      fail();
    } else if (w != "true" && w != "false" && w != "on" && w != "off" && w != "yes" && w != "no") {
      // Any other name starts a call. The words for true and false fall through and are read as an
      // expression.
      return parseInvocation();
    }
  }
  auto n = makeNode(NodeKind::ExprStmt, line);
  n->a = parseExpr();
  endStatement();
  return n;
}

NodePtr Parser::parseDecl(bool global) {
  auto decl = makeNode(NodeKind::Decl, cur_.line);
  decl->flag = global;
  Type base = parseType();
  for (;;) {
    if (cur_.kind != TokKind::Var) fail();
    auto v = makeNode(NodeKind::DeclVar, cur_.line);
    v->text = cur_.text;
    // Each variable starts from the base type and becomes an array only by its own brackets: in
    // "int $a[], $b" just $a is one.
    v->type = base;
    advance();
    if (isPunct("[")) {
      advance();
      // The size is optional; b holds it and a holds the initial value, and either may be null.
      if (!isPunct("]")) v->b = parseExpr();
      expect("]");
      v->type = arrayOf(base);
    }
    if (isPunct("=")) {
      advance();
      v->a = parseExpr();
    }
    decl->kids.push_back(std::move(v));
    if (!isPunct(",")) break;
    advance();
  }
  endStatement();
  return decl;
}

NodePtr Parser::parseIf() {
  auto n = makeNode(NodeKind::If, cur_.line);
  advance();
  expect("(");
  n->a = parseExpr();
  expect(")");
  n->b = parseStatement();
  // An else goes to the nearest if, since the inner parseStatement() takes it before the outer one
  // can look.
  if (isIdent("else")) {
    advance();
    n->c = parseStatement();
  }
  return n;
}

NodePtr Parser::parseFor() {
  int line = cur_.line;
  advance();
  expect("(");
  // for ($x in $array) and for (string $x in $array)
  {
    // Reads up to the word "in" to find out which form this is; without it the parser goes back
    // and reads the three-part form.
    State s = save();
    Type declared = Type::Void;
    // Void means that no type was written. matrix is left for the declaration code below, whose
    // parseType() reports it.
    if (isTypeKeyword() && cur_.text != "matrix") declared = parseType();
    if (cur_.kind == TokKind::Var) {
      std::string name = cur_.text;
      advance();
      if (isIdent("in")) {
        advance();
        auto n = makeNode(NodeKind::ForIn, line);
        n->text = name;
        n->type = declared;
        n->a = parseExpr();
        expect(")");
        ++loops_, ++breakable_;
        n->b = parseStatement();
        --loops_, --breakable_;
        return n;
      }
    }
    restore(s);
  }
  auto n = makeNode(NodeKind::For, line);
  // All three parts may be empty. The init part goes into kids, the condition into a (null when
  // left out) and the step into kids2.
  if (!isPunct(";")) {
    if (isTypeKeyword()) {
      // for (int $i = 0; ...): the declaration is the whole init part
      auto decl = makeNode(NodeKind::Decl, cur_.line);
      Type base = parseType();
      for (;;) {
        if (cur_.kind != TokKind::Var) fail();
        auto v = makeNode(NodeKind::DeclVar, cur_.line);
        v->text = cur_.text;
        v->type = base;
        advance();
        if (isPunct("=")) {
          advance();
          v->a = parseExpr();
        }
        decl->kids.push_back(std::move(v));
        if (!isPunct(",")) break;
        advance();
      }
      n->kids.push_back(std::move(decl));
    } else {
      for (;;) {
        auto e = makeNode(NodeKind::ExprStmt, cur_.line);
        e->a = parseExpr();
        n->kids.push_back(std::move(e));
        if (!isPunct(",")) break;
        advance();
      }
    }
  }
  expect(";");
  if (!isPunct(";")) n->a = parseExpr();
  expect(";");
  if (!isPunct(")")) {
    for (;;) {
      auto e = makeNode(NodeKind::ExprStmt, cur_.line);
      e->a = parseExpr();
      n->kids2.push_back(std::move(e));
      if (!isPunct(",")) break;
      advance();
    }
  }
  expect(")");
  ++loops_, ++breakable_;
  n->b = parseStatement();
  --loops_, --breakable_;
  return n;
}

NodePtr Parser::parseSwitch() {
  auto n = makeNode(NodeKind::Switch, cur_.line);
  advance();
  expect("(");
  n->a = parseExpr();
  expect(")");
  expect("{");
  // Only breakable_ is raised, so a continue inside the switch still refers to a loop outside it.
  ++breakable_;
  bool sawDefault = false;
  while (!isPunct("}")) {
    auto c = makeNode(NodeKind::Case, cur_.line);
    if (isIdent("case")) {
      advance();
      // One level below assignment, and a "?" takes its own colon, so the colon that is left ends
      // the label.
      c->a = parseTernary();
    } else if (isIdent("default")) {
      if (sawDefault) fail();
      sawDefault = true;
      advance();
    } else {
      fail();
    }
    expect(":");
    // A body runs to the next label or the closing brace and may be empty: "case 1: case 2: foo;"
    // gives a first case without statements.
    while (!isIdent("case") && !isIdent("default") && !isPunct("}")) {
      if (cur_.kind == TokKind::End) fail();
      c->kids.push_back(parseStatement());
    }
    n->kids.push_back(std::move(c));
  }
  --breakable_;
  advance();
  return n;
}

NodePtr Parser::parseInvocation() {
  // name(...) may be a function-syntax call that an expression goes on from
  // ("foo(1) + 2"), or the first argument of a command in command syntax
  // ("setAttr ($n + \".tx\") 1"). Try the first, fall back to the second.
  State start = save();
  advance();
  // Blanks don't matter to tokens, so "foo (1)" and "foo(1)" both get the first reading.
  bool paren = isPunct("(");
  restore(start);
  if (paren) {
    try {
      auto n = makeNode(NodeKind::ExprStmt, cur_.line);
      n->a = parseExpr();
      // The first reading counts only if it uses up the whole statement. In "setAttr ($n +
      // \".tx\") 1" it stops before the 1, so the statement is read again as a command.
      if (atStatementEnd()) {
        endStatement();
        return n;
      }
    } catch (const SyntaxError&) {
      // The error itself is dropped; if the second reading fails too, its error is the one
      // reported. Code below must leave nesting_ and inBacktick_ as it found them when it throws,
      // because restore() doesn't reset them.
      if (++failures_ > failureLimit_) throw SyntaxError{start.cur.line, "Syntax error: source too complex"};
    }
    restore(start);
  }
  auto n = makeNode(NodeKind::ExprStmt, cur_.line);
  n->a = parseCommandSyntax();
  endStatement();
  return n;
}

// Expects cur_ to be the command name. Until the final advance(), the loop works from the lexer's
// position and cur_ may be out of date.
NodePtr Parser::parseCommandSyntax() {
  auto call = makeNode(NodeKind::Call, cur_.line);
  call->text = cur_.text;
  // The lexer stands just past the name; arguments are read in raw mode.
  for (;;) {
    if (!lex_.skipSpace()) {
      // Reading a token here yields the Bad token whose message fail() then throws.
      advance();  // the unterminated comment
      fail();
    }
    if (lex_.atEnd()) break;
    char c = lex_.peekChar();
    char c1 = lex_.peekChar(1);
    if (c == ';' || c == '}' || c == ')') break;
    // Inside backticks the next backtick closes the command; outside them it opens a nested
    // command used as an argument.
    if (c == '`' && inBacktick_) break;
    if (c == '"' || c == '$' || c == '(' || c == '{' || c == '`' || (c == '<' && c1 == '<') ||
        (c == '-' && (c1 == '$' || c1 == '('))) {
      advance();
      // Only a postfix expression is taken, so "foo $a -b" is two arguments and not a subtraction;
      // anything with operators needs parentheses. A dash before "$" or "(" is a sign.
      call->kids.push_back(c == '-' ? parseUnary() : parsePostfix());
      // The expression parser has already read one token ahead in normal mode. Going back to its
      // start lets the next argument be read raw: in "select $a |pCube1" the "|" is no valid token
      // but is fine in a bare word.
      lex_.seek(cur_.start, cur_.line);
      continue;
    }
    countWork();
    int line = lex_.line();
    // Never empty: the characters that stop a raw word were all handled above, so each round moves
    // forward.
    std::string word = lex_.rawWord();
    auto w = makeNode(NodeKind::Word, line);
    Value number;
    // Numbers are tried before flags, so "-5" becomes a value.
    if (parseNumberWord(word, number)) {
      w->value = number;
    } else if (word == "true" || word == "on" || word == "yes") {
      w->value = Value::fromInt(1);
    } else if (word == "false" || word == "off" || word == "no") {
      w->value = Value::fromInt(0);
    } else {
      w->flag = isFlagWord(word);
      w->value = Value::fromString(word);
    }
    call->kids.push_back(std::move(w));
  }
  // Loads the token that ended the arguments, which the caller needs for its end-of-statement
  // check.
  advance();
  return call;
}

NodePtr Parser::binary(NodeKind kind, const std::string& op, NodePtr a, NodePtr b, int line) {
  auto n = makeNode(kind, line);
  n->text = op;
  n->a = std::move(a);
  n->b = std::move(b);
  return n;
}

// Assignment is the loosest level and groups to the right: "$a = $b = 1" assigns to $b first in
// the tree's inner node.
NodePtr Parser::parseExpr() {
  int line = cur_.line;
  NodePtr lhs = parseTernary();
  if (isPunct("=") || isPunct("+=") || isPunct("-=") || isPunct("*=") || isPunct("/=")) {
    // Checked before moving on, so the error names the line of the operator.
    if (!isLvalue(*lhs)) fail();
    std::string op = cur_.text;
    advance();
    // The right side calls parseExpr() again, so a long chain of assignments nests as deep as it
    // is long.
    NestGuard guard(nesting_, line);
    return binary(NodeKind::Assign, op, std::move(lhs), parseExpr(), line);
  }
  return lhs;
}

NodePtr Parser::parseTernary() {
  int line = cur_.line;
  NodePtr cond = parseOr();
  if (!isPunct("?")) return cond;
  advance();
  NestGuard guard(nesting_, line);
  auto n = makeNode(NodeKind::Ternary, line);
  n->a = std::move(cond);
  n->b = parseExpr();
  expect(":");
  // The last part is read at this same level, so "$a ? 1 : $b ? 2 : 3" groups as "$a ? 1 : ($b ? 2
  // : 3)".
  n->c = parseTernary();
  return n;
}

// The left-associative levels: each link of a chain counts as one level of
// nesting, since the tree it builds is that deep.
#define MEL_CHAIN(NAME, NEXT, KIND, TEST)                                \
  NodePtr Parser::NAME() {                                               \
    int line = cur_.line;                                                \
    NodePtr lhs = NEXT();                                                \
    int links = 0;                                                       \
    while (TEST) {                                                       \
      if (++nesting_ > kMaxNesting) {                                    \
        nesting_ -= links + 1;                                           \
        nestingFail(line);                                         \
      }                                                                  \
      ++links;                                                           \
      std::string op = cur_.text;                                        \
      advance();                                                         \
      NodePtr rhs;                                                       \
      try {                                                              \
        rhs = NEXT();                                                    \
      } catch (...) {                                                    \
        nesting_ -= links;                                               \
        throw;                                                           \
      }                                                                  \
      lhs = binary(KIND, op, std::move(lhs), std::move(rhs), line);      \
    }                                                                    \
    nesting_ -= links;                                                   \
    return lhs;                                                          \
  }

// From loosest to tightest, each level reading its operands with the next: "1 + 2 * 3 - 4" becomes
// "(1 + (2 * 3)) - 4". "^" sits on the same level as "*". Since a chain adds to nesting_ by hand,
// every way out of the loop has to take its links off again.
MEL_CHAIN(parseOr, parseAnd, NodeKind::Or, isPunct("||"))
MEL_CHAIN(parseAnd, parseEquality, NodeKind::And, isPunct("&&"))
MEL_CHAIN(parseEquality, parseRelational, NodeKind::Binary, isPunct("==") || isPunct("!="))
MEL_CHAIN(parseRelational, parseAdditive, NodeKind::Binary,
          isPunct("<") || isPunct("<=") || isPunct(">") || isPunct(">="))
MEL_CHAIN(parseAdditive, parseMultiplicative, NodeKind::Binary, isPunct("+") || isPunct("-"))
MEL_CHAIN(parseMultiplicative, parseUnary, NodeKind::Binary,
          isPunct("*") || isPunct("/") || isPunct("%") || isPunct("^"))

#undef MEL_CHAIN

NodePtr Parser::parseUnary() {
  // Operands of the binary operators come through here, so each nested parenthesis is counted too.
  NestGuard guard(nesting_, cur_.line);
  int line = cur_.line;
  if (isPunct("-") || isPunct("+") || isPunct("!")) {
    std::string op = cur_.text;
    advance();
    auto n = makeNode(NodeKind::Unary, line);
    n->text = op;
    n->a = parseUnary();
    return n;
  }
  if (isPunct("++") || isPunct("--")) {
    std::string op = cur_.text;
    advance();
    auto n = makeNode(NodeKind::PreInc, line);
    n->text = op;
    n->a = parseUnary();
    // The line is passed because cur_ already stands behind the operand, perhaps on a later line.
    if (!isLvalue(*n->a)) fail(line, "Syntax error");
    return n;
  }
  return parsePostfix();
}

NodePtr Parser::parsePostfix() {
  NodePtr e = parsePrimary();
  // Suffixes wrap what was read so far, from left to right: "$a[1].x" is the component x of the
  // element $a[1].
  for (;;) {
    int line = cur_.line;
    if (isPunct("[")) {
      advance();
      auto n = makeNode(NodeKind::Index, line);
      n->a = std::move(e);
      n->b = parseExpr();
      expect("]");
      e = std::move(n);
    } else if (isPunct(".")) {
      advance();
      if (cur_.kind != TokKind::Ident || (cur_.text != "x" && cur_.text != "y" && cur_.text != "z")) fail();
      auto n = makeNode(NodeKind::Member, line);
      n->text = cur_.text;
      n->a = std::move(e);
      advance();
      e = std::move(n);
    } else if (isPunct("++") || isPunct("--")) {
      // The result of ++ or -- is not assignable itself, so "$a++ ++" is refused here.
      if (!isLvalue(*e)) fail();
      auto n = makeNode(NodeKind::PostInc, line);
      n->text = cur_.text;
      n->a = std::move(e);
      advance();
      e = std::move(n);
    } else {
      return e;
    }
  }
}

NodePtr Parser::parsePrimary() {
  int line = cur_.line;
  switch (cur_.kind) {
    case TokKind::Int:
    case TokKind::Float: {
      auto n = makeNode(NodeKind::Literal, line);
      n->value = cur_.number;
      advance();
      return n;
    }
    case TokKind::String: {
      auto n = makeNode(NodeKind::Literal, line);
      n->value = Value::fromString(cur_.text);
      advance();
      return n;
    }
    case TokKind::Var: {
      auto n = makeNode(NodeKind::Var, line);
      n->text = cur_.text;
      advance();
      return n;
    }
    case TokKind::Ident: {
      // A copy, because advance() replaces the text of cur_ while the name is still needed for the
      // node.
      const std::string w = cur_.text;
      if (w == "true" || w == "on" || w == "yes" || w == "false" || w == "off" || w == "no") {
        auto n = makeNode(NodeKind::Literal, line);
        n->value = Value::fromInt(w == "true" || w == "on" || w == "yes" ? 1 : 0);
        advance();
        return n;
      }
      if (isTypeKeyword()) {
        // int($x), float("1.5"), string(3)
        auto n = makeNode(NodeKind::Cast, line);
        n->type = parseType();
        expect("(");
        n->a = parseExpr();
        expect(")");
        return n;
      }
      static const char* const reserved[] = {"if", "else", "while", "do", "for", "in", "switch", "case",
                                             "default", "break", "continue", "return", "proc", "global"};
      for (const char* r : reserved) {
        if (w == r) fail();
      }
      advance();
      // A bare name is no expression: a call needs parentheses here, or backticks for command
      // syntax.
      if (!isPunct("(")) fail();
      advance();
      auto call = makeNode(NodeKind::Call, line);
      call->text = w;
      // Marks function syntax; calls built by parseCommandSyntax() leave the flag alone.
      call->flag = true;
      if (!isPunct(")")) {
        for (;;) {
          call->kids.push_back(parseExpr());
          if (!isPunct(",")) break;
          advance();
        }
      }
      expect(")");
      return call;
    }
    case TokKind::Punct: {
      if (isPunct("(")) {
        advance();
        if (isTypeKeyword()) {
          // (int)$x
          State s = save();
          // matrix skips the cast attempt and gets its error from parseExpr() below.
          Type t = cur_.text == "matrix" ? Type::Void : parseType();
          if (t != Type::Void && isPunct(")")) {
            advance();
            auto n = makeNode(NodeKind::Cast, line);
            n->type = t;
            // The cast covers one unary operand: in "(int)$x + 1" only $x is converted.
            n->a = parseUnary();
            return n;
          }
          // The parenthesis held an ordinary expression that begins with a type word, such as
          // "(int($x) + 1)".
          restore(s);
        }
        NodePtr e = parseExpr();
        expect(")");
        return e;
      }
      if (isPunct("{")) {
        advance();
        auto n = makeNode(NodeKind::ArrayLit, line);
        if (!isPunct("}")) {
          for (;;) {
            n->kids.push_back(parseExpr());
            if (!isPunct(",")) break;
            advance();
          }
        }
        expect("}");
        return n;
      }
      if (isPunct("<<")) {
        advance();
        auto n = makeNode(NodeKind::VectorLit, line);
        for (int i = 0; i < 3; ++i) {
          if (i) expect(",");
          // Components stop short of the comparison operators, so a comparison needs its own
          // parentheses.
          n->kids.push_back(parseAdditive());
        }
        expect(">>");
        return n;
      }
      if (isPunct("`")) return parseBacktick();
      fail();
    }
    // Reached at the end of the source and for Bad tokens, whose message fail() passes on.
    default: fail();
  }
}

NodePtr Parser::parseBacktick() {
  int line = cur_.line;
  advance();
  if (cur_.kind != TokKind::Ident) fail();
  // Backticks can nest through a parenthesised argument, so the former value is put back and not
  // simply cleared.
  bool outer = inBacktick_;
  inBacktick_ = true;
  NodePtr stmt;
  try {
    stmt = parseInvocation();
  } catch (...) {
    // An enclosing parseInvocation() may catch this and read again, which would go wrong with the
    // flag still set.
    inBacktick_ = outer;
    throw;
  }
  inBacktick_ = outer;
  // parseInvocation() may have taken a semicolon before this, so a command ending in one inside
  // the backticks is accepted.
  if (!isPunct("`")) fail();
  advance();
  // The value of the command inside is the value of the backtick expression.
  NodePtr e = std::move(stmt->a);
  if (!e) fail(line, "Syntax error");
  return e;
}

}  // namespace mel
