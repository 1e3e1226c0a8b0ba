// The functions that belong to the interpreter itself rather than to the
// host: printing, eval, strings, arrays and math.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Evaluator.h"

namespace mel {

namespace {

// Matches c against the class that starts at p[q] == '['; on success q is
// left past the closing ']'. A '[' without ']' is an ordinary character.
bool classMatch(const std::string& p, size_t& q, char c) {
  // q moves only on success, so after a failed match the caller can still fall back to its last
  // star with its own position intact.
  size_t i = q + 1;
  bool negate = i < p.size() && (p[i] == '^' || p[i] == '!');
  if (negate) ++i;
  bool matched = false;
  bool first = true;
  // A ']' right after '[' or after the negation mark counts as a member, not as the end: "[]a]"
  // matches ']' or 'a'.
  while (i < p.size() && (p[i] != ']' || first)) {
    first = false;
    char lo = p[i];
    // A '-' makes a range only between two members, so in "[a-]" it stands for itself. A range
    // written backwards, such as "z-a", matches nothing.
    if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
      char hi = p[i + 2];
      if (c >= lo && c <= hi) matched = true;
      i += 3;
    } else {
      if (c == lo) matched = true;
      ++i;
    }
  }
  if (i >= p.size()) {
    // no closing bracket: a literal '['
    if (c != '[') return false;
    // Stepping over the '[' alone leaves the rest of the pattern to be matched as ordinary text,
    // so "[ab" matches the text "[ab".
    q += 1;
    return true;
  }
  if (matched == negate) return false;
  q = i + 1;
  return true;
}

// Glob matching (* ? [a-z] and \ to escape), linear in practice: the last
// star is retried, never the earlier ones.
bool globMatch(const std::string& s, const std::string& p) {
  // starP is the position of the last star in the pattern (npos before the first) and starS the
  // place in the text where that star's run currently ends.
  size_t si = 0, pi = 0, starP = std::string::npos, starS = 0;
  while (si < s.size()) {
    if (pi < p.size()) {
      char pc = p[pi];
      if (pc == '*') {
        // A star first takes no characters; each later mismatch makes it take one more.
        starP = pi++;
        starS = si;
        continue;
      }
      if (pc == '?') {
        ++pi, ++si;
        continue;
      }
      if (pc == '[') {
        size_t q = pi;
        if (classMatch(p, q, s[si])) {
          pi = q;
          ++si;
          continue;
        }
      } else if (pc == '\\' && pi + 1 < p.size()) {
        // The escaped character must match literally, so "\*" matches a star. A backslash that
        // ends the pattern has nothing to escape and is compared as itself by the branch below.
        if (p[pi + 1] == s[si]) {
          pi += 2, ++si;
          continue;
        }
      } else if (pc == s[si]) {
        ++pi, ++si;
        continue;
      }
    }
    // On a mismatch the last star takes one more character and the pattern restarts just after it.
    // For "aab" and "*ab": 'a' matches, then 'b' meets the second 'a', so starS becomes 1 and "ab"
    // matches from there. Earlier stars need no retry, since their parts already matched as far
    // left as possible.
    if (starP != std::string::npos) {
      pi = starP + 1;
      si = ++starS;
      continue;
    }
    return false;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Once the text is used up only stars may remain, so an empty text matches "" and "*" but not
  // "?".
  return pi == p.size();
}

// Compiles a pattern in POSIX extended syntax and turns the library's exception into a command
// failure. Nothing is returned after the catch, so this relies on fail not returning.
std::regex makeRegex(BuiltinCall& c, const std::string& pattern) {
  try {
    return std::regex(pattern, std::regex::extended);
  } catch (const std::regex_error&) {
    c.fail("Invalid regular expression \"" + pattern + "\".");
  }
}

// asInt is passed only when all arguments were ints; a double holds each 32-bit int exactly, so
// the cast back loses nothing.
Value number(double d, bool asInt) { return asInt ? Value::fromInt(static_cast<int>(d)) : Value::fromFloat(d); }

// Looks at all arguments, so clamp can use it for three. One float is enough to make the result a
// float: min(2, 3.0) gives 2 as a Float.
bool bothInt(BuiltinCall& c) {
  for (const Argument& a : c.args) {
    if (a.value.type() != Type::Int) return false;
  }
  return true;
}

// The message of error/warning: its last argument (flags such as
// -showLineNumber come first).
std::string message(BuiltinCall& c) {
  c.needArgs(1, 3);
  return c.str(c.args.size() - 1);
}

using MathFn = double (*)(double);

// Registers a one-argument function that works in floats: an int argument is converted, and even
// floor and ceil return a Float.
void unary(Evaluator& ev, const char* name, MathFn fn) {
  ev.builtins[name] = [fn](BuiltinCall& c) {
    c.needArgs(1, 1);
    return Value::fromFloat(fn(c.arg(0).asFloat()));
  };
}

}  // namespace

// Fills the evaluator's table. The handlers keep no reference to ev and reach the evaluator
// through the call they are given.
void registerBuiltins(Evaluator& ev) {
  auto& b = ev.builtins;

  b["print"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    const Value& v = c.arg(0);
    std::string text;
    if (v.isArray()) {
      // Each element gets its own line end, while a scalar is printed without one, so scripts add
      // "\n" themselves.
      for (const std::string& s : v.asStringArray()) text += s + "\n";
    } else {
      text = v.toDisplayString();
    }
    c.ev.report(Severity::Print, text);
    return Value();
  };
  b["eval"] = [](BuiltinCall& c) {
    c.needArgs(1, INT_MAX);
    std::string text;
    // The arguments are joined with blanks into one source text, and the value of running it is
    // the result of eval.
    for (size_t i = 0; i < c.args.size(); ++i) {
      if (i) text += ' ';
      text += c.str(i);
    }
    return c.ev.run(text, std::string());
  };
  b["source"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    std::string name = c.str(0);
    std::error_code ec;
    std::string found;
    // The name is tried as given before the script path. The error_code overload makes a file
    // system error count as "not a file" instead of throwing.
    if (std::filesystem::is_regular_file(name, ec)) {
      found = name;
    } else if (std::filesystem::path(name).is_relative()) {
      for (const std::string& folder : c.ev.scriptPath) {
        for (const std::string& candidate : {name, name + ".mel"}) {
          std::filesystem::path p = std::filesystem::path(folder) / candidate;
          // The first hit wins: folders in script path order, and within a folder the exact name
          // before the one with ".mel" added.
          if (found.empty() && std::filesystem::is_regular_file(p, ec)) found = p.string();
        }
      }
    }
    if (found.empty()) c.fail("Cannot find file \"" + name + "\" for source statement.");
    // Scene files go to the host's own reader when it has one.
    if (c.ev.sceneFileReader && std::filesystem::path(found).extension() == ".ma") {
      std::string error;
      if (!c.ev.sceneFileReader(found, error)) c.fail(error);
      return Value();
    }
    c.ev.runFile(found);
    return Value();
  };
  // The return type is spelled out because the body has no return statement to deduce it from.
  b["error"] = [](BuiltinCall& c) -> Value { c.fail(message(c)); };
  b["warning"] = [](BuiltinCall& c) {
    c.ev.report(Severity::Warning, message(c));
    return Value();
  };
  b["exists"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    return Value::fromInt(c.ev.exists(c.str(0), c.frame) ? 1 : 0);
  };
  b["whatIs"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    return Value::fromString(c.ev.whatIs(c.str(0), c.frame));
  };

  // arrays
  b["size"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    const Value& v = c.arg(0);
    // A string gives its length in bytes; Value::size would count it as one scalar.
    if (v.type() == Type::String) return Value::fromInt(static_cast<int>(v.asString().size()));
    return Value::fromInt(static_cast<int>(v.size()));
  };
  b["clear"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    if (!c.arg(0).isArray()) c.fail("clear needs an array.");
    c.assignArg(0, defaultValue(c.arg(0).type()));
    return Value();
  };
  // Returns a sorted copy and leaves the argument as it was. Strings are ordered by byte, so "B"
  // comes before "a".
  b["sort"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    const Value& v = c.arg(0);
    switch (v.type()) {
      case Type::IntArray: {
        auto a = v.asIntArray();
        std::sort(a.begin(), a.end());
        return Value::fromIntArray(a);
      }
      case Type::FloatArray: {
        auto a = v.asFloatArray();
        std::sort(a.begin(), a.end());
        return Value::fromFloatArray(a);
      }
      case Type::StringArray: {
        auto a = v.asStringArray();
        std::sort(a.begin(), a.end());
        return Value::fromStringArray(a);
      }
      default: c.fail("sort needs an int, float or string array.");
    }
  };
  b["stringArrayContains"] = [](BuiltinCall& c) {
    c.needArgs(2, 2);
    std::string item = c.str(0);
    for (const std::string& s : c.arg(1).asStringArray()) {
      if (s == item) return Value::fromInt(1);
    }
    return Value::fromInt(0);
  };
  b["tokenize"] = [](BuiltinCall& c) {
    c.needArgs(2, 3);
    std::string text = c.str(0);
    // Each character of split is a separator on its own. Empty parts are dropped: splitting
    // "a//b/" at "/" gives "a" and "b", and returns 2.
    std::string split = c.args.size() == 3 ? c.str(1) : std::string(" ");
    std::vector<std::string> parts;
    std::string current;
    for (char ch : text) {
      if (split.find(ch) != std::string::npos) {
        if (!current.empty()) parts.push_back(current);
        current.clear();
      } else {
        current += ch;
      }
    }
    if (!current.empty()) parts.push_back(current);
    // The array to fill is the last argument in both the two- and the three-argument form.
    c.assignArg(c.args.size() - 1, Value::fromStringArray(parts));
    return Value::fromInt(static_cast<int>(parts.size()));
  };

  // strings
  b["strcmp"] = [](BuiltinCall& c) {
    c.needArgs(2, 2);
    int r = c.str(0).compare(c.str(1));
    // compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return Value::fromInt(r < 0 ? -1 : r > 0 ? 1 : 0);
  };
  b["startsWith"] = [](BuiltinCall& c) {
    c.needArgs(2, 2);
    std::string s = c.str(0), p = c.str(1);
    return Value::fromInt(s.compare(0, p.size(), p) == 0 && s.size() >= p.size() ? 1 : 0);
  };
  b["endsWith"] = [](BuiltinCall& c) {
    c.needArgs(2, 2);
    std::string s = c.str(0), p = c.str(1);
    // The length test must come first: with a longer suffix the unsigned subtraction would wrap
    // and compare would throw.
    return Value::fromInt(s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0 ? 1 : 0);
  };
  b["toupper"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    std::string s = c.str(0);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return Value::fromString(s);
  };
  b["tolower"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    std::string s = c.str(0);
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return Value::fromString(s);
  };
  b["strip"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    std::string s = c.str(0);
    const char* blanks = " \t\n\r";
    size_t first = s.find_first_not_of(blanks);
    // A text of blanks alone must leave here, as substr would throw on npos.
    if (first == std::string::npos) return Value::fromString("");
    return Value::fromString(s.substr(first, s.find_last_not_of(blanks) - first + 1));
  };
  b["substring"] = [](BuiltinCall& c) {
    // 1-based, both ends included; clamped to the string.
    c.needArgs(3, 3);
    std::string s = c.str(0);
    long long from = std::max(1, c.arg(1).asInt());
    long long to = std::min(static_cast<long long>(s.size()), static_cast<long long>(c.arg(2).asInt()));
    // A start past the end or an end before the start gives "". For "hello", 2 and 4, the substr
    // below takes 3 characters from offset 1: "ell".
    if (from > to) return Value::fromString("");
    return Value::fromString(s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
  };
  b["gmatch"] = [](BuiltinCall& c) {
    c.needArgs(2, 2);
    return Value::fromInt(globMatch(c.str(0), c.str(1)) ? 1 : 0);
  };
  b["match"] = [](BuiltinCall& c) {
    c.needArgs(2, 2);
    std::regex re = makeRegex(c, c.str(0));
    std::string s = c.str(1);
    std::smatch m;
    // The match may lie anywhere in the text. No match and an empty match both return "".
    if (std::regex_search(s, m, re)) return Value::fromString(m.str(0));
    return Value::fromString("");
  };
  b["substitute"] = [](BuiltinCall& c) {
    // The first match of the expression is replaced by the text as written.
    c.needArgs(3, 3);
    std::regex re = makeRegex(c, c.str(0));
    std::string s = c.str(1);
    std::smatch m;
    if (!std::regex_search(s, m, re)) return Value::fromString(s);
    // Joining the pieces by hand keeps "$1" or "$&" in the new text literal; std::regex_replace
    // would expand them.
    return Value::fromString(m.prefix().str() + c.str(2) + m.suffix().str());
  };
  b["substituteAllString"] = [](BuiltinCall& c) {
    c.needArgs(3, 3);
    std::string s = c.str(0), find = c.str(1), with = c.str(2);
    // An empty search text would be found at pos again and again without moving on, so the loop
    // would never end.
    if (find.empty()) return Value::fromString(s);
    std::string out;
    size_t pos = 0;
    for (;;) {
      size_t hit = s.find(find, pos);
      if (hit == std::string::npos) break;
      out += s.substr(pos, hit - pos) + with;
      // The search goes on after the hit in the original text, so inserted text is not searched
      // again: "a" to "aa" turns "aba" into "aabaa".
      pos = hit + find.size();
    }
    out += s.substr(pos);
    return Value::fromString(out);
  };

  // math
  b["abs"] = [](BuiltinCall& c) {
    c.needArgs(1, 1);
    const Value& v = c.arg(0);
    if (v.type() == Type::Int) {
      int i = v.asInt();
      // INT_MIN has no positive counterpart in an int and std::abs is undefined for it, so it is
      // returned unchanged.
      return Value::fromInt(i == INT_MIN ? INT_MIN : std::abs(i));
    }
    if (v.type() == Type::Vector) {
      Vec3 x = v.asVector();
      return Value::fromVector({std::fabs(x.x), std::fabs(x.y), std::fabs(x.z)});
    }
    return Value::fromFloat(std::fabs(v.asFloat()));
  };
  unary(ev, "floor", [](double d) { return std::floor(d); });
  unary(ev, "ceil", [](double d) { return std::ceil(d); });
  unary(ev, "sqrt", [](double d) { return std::sqrt(d); });
  // Angles are in radians, as std::sin and std::cos take them.
  unary(ev, "sin", [](double d) { return std::sin(d); });
  unary(ev, "cos", [](double d) { return std::cos(d); });
  b["pow"] = [](BuiltinCall& c) {
    c.needArgs(2, 2);
    // Unlike min, max and clamp, this returns a Float even for two ints.
    return Value::fromFloat(std::pow(c.arg(0).asFloat(), c.arg(1).asFloat()));
  };
  b["min"] = [](BuiltinCall& c) {
    c.needArgs(2, 2);
    return number(std::min(c.arg(0).asFloat(), c.arg(1).asFloat()), bothInt(c));
  };
  b["max"] = [](BuiltinCall& c) {
    c.needArgs(2, 2);
    return number(std::max(c.arg(0).asFloat(), c.arg(1).asFloat()), bothInt(c));
  };
  b["clamp"] = [](BuiltinCall& c) {
    // clamp(min, max, value)
    c.needArgs(3, 3);
    double lo = c.arg(0).asFloat(), hi = c.arg(1).asFloat(), v = c.arg(2).asFloat();
    // The upper bound is applied last, so it wins when the bounds are crossed: clamp(5, 1, 3)
    // gives 1.
    return number(std::min(std::max(v, lo), hi), bothInt(c));
  };
}

}  // namespace mel
