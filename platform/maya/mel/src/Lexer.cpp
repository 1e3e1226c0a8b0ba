/*
 * Cuts source text into tokens on demand, one for each call of next(), which skips blanks and
 * comments and then picks a branch by the first character. Numbers and strings have their own
 * scanners, which complete the token that next() has already stamped with its line and offset. All
 * scanning moves the same position and line counter, so a caller can mix next() with rawWord() or
 * jump back with seek(). Malformed input comes back as a Bad token carrying the message; nothing
 * is thrown here.
 */
#include "Lexer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace mel {

namespace {

// The cast is needed because the ctype functions are undefined for negative char values, which
// bytes above 127 can be.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An integer literal beyond 32 bits reads as a float; hex wraps to 32 bits.
Value intValue(const std::string& digits, int base) {
  // strtoull sets errno only on failure, so an old ERANGE would otherwise be taken for an overflow
  // of this number.
  errno = 0;
  unsigned long long v = std::strtoull(digits.c_str(), nullptr, base);
  if (base == 16) {
    if (errno == ERANGE || v > 0xFFFFFFFFull) return Value::fromFloat(static_cast<double>(v));
    // 0xFFFFFFFF becomes -1 and 0x80000000 the smallest int.
    return Value::fromInt(static_cast<int>(static_cast<unsigned int>(v)));
  }
  // 2147483647 stays an int and 2147483648 becomes a float. The digits are read again with strtod,
  // since v is clamped when they exceed 64 bits.
  if (errno == ERANGE || v > static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
    return Value::fromFloat(std::strtod(digits.c_str(), nullptr));
  }
  return Value::fromInt(static_cast<int>(v));
}

// Tried before the single characters; otherwise "<=" would come out as "<" and "=".
const char* const kPuncts2[] = {"<<", ">>", "==", "!=", "<=", ">=", "&&", "||", "++", "--",
                                "+=", "-=", "*=", "/="};
const char kPuncts1[] = "(){}[];,?:.`+-*/%^=<>!";

}  // namespace

bool Lexer::skipSpace() {
  while (pos_ < src_.size()) {
    char c = src_[pos_];
    if (c == '\n') {
      ++line_;
      ++pos_;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos_;
    } else if (c == '/' && peekChar(1) == '/') {
      while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
    } else if (c == '/' && peekChar(1) == '*') {
      size_t begin = pos_;
      // Lines are counted while looking for the end of the comment, so the starting line must be
      // kept to be put back.
      int beginLine = line_;
      pos_ += 2;
      for (;;) {
        if (pos_ >= src_.size()) {
          // Left at the comment, so that the error names its line.
          pos_ = begin;
          line_ = beginLine;
          return false;
        }
        if (src_[pos_] == '*' && peekChar(1) == '/') {
          pos_ += 2;
          break;
        }
        if (src_[pos_] == '\n') ++line_;
        ++pos_;
      }
    } else {
      break;
    }
  }
  return true;
}

Token Lexer::next() {
  Token t;
  // The position stays at the comment, so another call gives the same Bad token again.
  if (!skipSpace()) {
    t.kind = TokKind::Bad;
    t.text = "Unterminated comment.";
    t.line = line_;
    t.start = pos_;
    return t;
  }
  t.line = line_;
  t.start = pos_;
  // The token's default kind is End, and asking again at the end keeps returning it.
  if (pos_ >= src_.size()) return t;  // End
  char c = src_[pos_];
  if (isIdentStart(c)) {
    size_t b = pos_;
    while (pos_ < src_.size() && isIdentChar(src_[pos_])) ++pos_;
    t.kind = TokKind::Ident;
    t.text = src_.substr(b, pos_ - b);
    return t;
  }
  if (c == '$') {
    ++pos_;
    if (pos_ >= src_.size() || !isIdentStart(src_[pos_])) {
      t.kind = TokKind::Bad;
      t.text = "Syntax error";
      return t;
    }
    size_t b = pos_;
    while (pos_ < src_.size() && isIdentChar(src_[pos_])) ++pos_;
    t.kind = TokKind::Var;
    t.text = src_.substr(b, pos_ - b);
    return t;
  }
  // A dot starts a number only before a digit, as in ".5"; otherwise it is the punctuation used
  // for vector components.
  if (isDigit(c) || (c == '.' && isDigit(peekChar(1)))) return lexNumber(t);
  if (c == '"') return lexString(t);
  for (const char* p : kPuncts2) {
    if (c == p[0] && peekChar(1) == p[1]) {
      pos_ += 2;
      t.kind = TokKind::Punct;
      t.text = p;
      return t;
    }
  }
  for (const char* p = kPuncts1; *p; ++p) {
    if (c == *p) {
      ++pos_;
      t.kind = TokKind::Punct;
      t.text = std::string(1, c);
      return t;
    }
  }
  // The unknown character is consumed, so scanning can go on past it.
  ++pos_;
  t.kind = TokKind::Bad;
  t.text = "Syntax error";
  return t;
}

Token Lexer::lexNumber(Token t) {
  size_t b = pos_;
  // At least one hex digit must follow: "0x" alone reads as the number 0 and then the name x.
  if (src_[pos_] == '0' && (peekChar(1) == 'x' || peekChar(1) == 'X') &&
      std::isxdigit(static_cast<unsigned char>(peekChar(2)))) {
    pos_ += 2;
    while (pos_ < src_.size() && std::isxdigit(static_cast<unsigned char>(src_[pos_]))) ++pos_;
    t.kind = TokKind::Int;
    t.number = intValue(src_.substr(b + 2, pos_ - b - 2), 16);
    return t;
  }
  bool isFloat = false;
  while (pos_ < src_.size() && isDigit(src_[pos_])) ++pos_;
  if (peekChar() == '.' && !isIdentStart(peekChar(1))) {
    // "1." and "1.5" are floats; "$v.x" never reaches here.
    isFloat = true;
    ++pos_;
    while (pos_ < src_.size() && isDigit(src_[pos_])) ++pos_;
  }
  // The exponent is taken only when it has a digit: "2e-3" is one float, while "2em" is the int 2
  // followed by a name.
  if ((peekChar() == 'e' || peekChar() == 'E') &&
      (isDigit(peekChar(1)) || ((peekChar(1) == '+' || peekChar(1) == '-') && isDigit(peekChar(2))))) {
    isFloat = true;
    // Skips the e and the character after it, which is either the sign or the first digit.
    pos_ += 2;
    while (pos_ < src_.size() && isDigit(src_[pos_])) ++pos_;
  }
  std::string text = src_.substr(b, pos_ - b);
  if (isFloat) {
    t.kind = TokKind::Float;
    t.number = Value::fromFloat(std::strtod(text.c_str(), nullptr));
  } else {
    t.kind = TokKind::Int;
    t.number = intValue(text, 10);
  }
  return t;
}

Token Lexer::lexString(Token t) {
  ++pos_;  // opening quote
  std::string out;
  while (pos_ < src_.size()) {
    char c = src_[pos_++];
    if (c == '"') {
      t.kind = TokKind::String;
      t.text = std::move(out);
      return t;
    }
    // Strings may span lines; the newline is kept in the text and counted.
    if (c == '\n') ++line_;
    // A backslash that is the last character of the source has nothing to escape and is added as
    // it is; the string then ends up unterminated.
    if (c == '\\' && pos_ < src_.size()) {
      char e = src_[pos_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\n':
          ++line_;
          out += '\n';
          break;
        default: out += e;  // \" \\ and unknown escapes keep the character
      }
      continue;
    }
    out += c;
  }
  // t.line was set before the string was scanned, so the error names the line of the opening
  // quote.
  t.kind = TokKind::Bad;
  t.text = "Unterminated string.";
  return t;
}

// Returns an empty word, without moving, when already at a stop character. Since a newline is one
// of those, line_ needs no update here.
std::string Lexer::rawWord() {
  size_t b = pos_;
  while (pos_ < src_.size()) {
    char c = src_[pos_];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ';' ||
        c == '"' || c == '`' || c == '(' || c == ')' || c == '{' || c == '}') {
      break;
    }
    ++pos_;
  }
  return src_.substr(b, pos_ - b);
}

// Unlike lexNumber, which stops where the number ends, this accepts only a word that is a number
// throughout; out is written only on success.
bool parseNumberWord(const std::string& word, Value& out) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
    negative = word[i] == '-';
    ++i;
  }
  if (i >= word.size()) return false;
  if (word.size() - i > 2 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
    for (size_t k = i + 2; k < word.size(); ++k) {
      if (!std::isxdigit(static_cast<unsigned char>(word[k]))) return false;
    }
    Value v = intValue(word.substr(i + 2), 16);
    if (negative) {
      // Negated as unsigned because -0x80000000 would overflow as an int; here it wraps back to
      // the smallest int. "-0x1F" gives -31.
      v = v.type() == Type::Int
              ? Value::fromInt(static_cast<int>(0u - static_cast<unsigned int>(v.asInt())))
              : Value::fromFloat(-v.asFloat());
    }
    out = v;
    return true;
  }
  size_t k = i;
  bool digits = false, isFloat = false;
  while (k < word.size() && isDigit(word[k])) { ++k; digits = true; }
  if (k < word.size() && word[k] == '.') {
    isFloat = true;
    ++k;
    while (k < word.size() && isDigit(word[k])) { ++k; digits = true; }
  }
  // Turns down words such as "." and "-.", which have no digit before or after the dot.
  if (!digits) return false;
  if (k < word.size() && (word[k] == 'e' || word[k] == 'E')) {
    isFloat = true;
    ++k;
    if (k < word.size() && (word[k] == '+' || word[k] == '-')) ++k;
    if (k >= word.size() || !isDigit(word[k])) return false;
    while (k < word.size() && isDigit(word[k])) ++k;
  }
  // Leftover characters make it a plain word: "3cm" and "0x" both end here.
  if (k != word.size()) return false;
  if (isFloat) {
    out = Value::fromFloat(std::strtod(word.c_str(), nullptr));
    return true;
  }
  // The sign is left out, since strtoull would accept a minus and wrap the value round; it is
  // applied below.
  Value v = intValue(word.substr(i), 10);
  if (negative) {
    // -2147483648 still fits an int.
    if (v.type() == Type::Float && v.asFloat() == 2147483648.0) {
      // The digits alone exceed the largest int, so intValue returned them as a float.
      v = Value::fromInt(std::numeric_limits<int>::min());
    } else {
      v = v.type() == Type::Int ? Value::fromInt(-v.asInt()) : Value::fromFloat(-v.asFloat());
    }
  }
  out = v;
  return true;
}

}  // namespace mel
