#pragma once
// Splits MEL source into tokens. Command arguments are scanned in a second,
// raw mode (bare words such as |group1|pCube1.tx or -flag), which the parser
// switches to at the start of each command-syntax argument.

#include <cstddef>
#include <string>

#include "mel/Value.h"

namespace mel {

enum class TokKind {
  End,
  Bad,     // text is the error message; the parser reports it when it meets it
  Ident,   // names and keywords
  Var,     // $name; text is the name without '$'
  Int,
  Float,
  String,  // text is the decoded string
  Punct,   // operators and punctuation; text is the operator
};

struct Token {
  TokKind kind = TokKind::End;
  std::string text;
  Value number;      // Int and Float tokens
  int line = 1;      // line the token starts on
  size_t start = 0;  // offset of the token's first character
};

class Lexer {
 public:
  explicit Lexer(const std::string& source) : src_(source) {}

  Token next();

  // Skips blanks, new lines and comments. Returns false on an unterminated
  // block comment (the position is then at the end).
  bool skipSpace();

  bool atEnd() const { return pos_ >= src_.size(); }
  char peekChar(size_t offset = 0) const {
    return pos_ + offset < src_.size() ? src_[pos_ + offset] : '\0';
  }
  // Reads a bare command word: everything up to a blank or one of ; " ` ( ) { }.
  std::string rawWord();

  size_t pos() const { return pos_; }
  int line() const { return line_; }
  void seek(size_t pos, int line) {
    pos_ = pos;
    line_ = line;
  }

 private:
  Token lexNumber(Token t);
  Token lexString(Token t);

  const std::string& src_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Reads a whole word as a number ("12", "-5", "1.5e3", ".5", "0x1F"); false
// when the word is anything else.
bool parseNumberWord(const std::string& word, Value& out);

}  // namespace mel
