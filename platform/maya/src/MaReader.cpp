// Reading Maya ASCII files: statements, the host's default nodes, unknown
// node types, kept attributes and references.
#include "internal/MaReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <maya/MSceneMessage.h>

#include "internal/Access.h"
#include "internal/Graph.h"
#include "internal/MeshComponents.h"
#include "mel/Interpreter.h"

namespace fs = std::filesystem;

namespace mayahost {
namespace detail {

namespace {

// ---- Statements ------------------------------------------------------------------

struct Statement {
  // Offsets into the whole text; the statement is [begin, end), without its ';'.
  size_t begin = 0;
  size_t end = 0;  // the ';' (or the end of the text)
  // Counted from 1, for the place where the statement starts.
  int line = 1;
};

// Whether the statement at b starts with a keyword that takes a block.
bool blockStatement(const std::string& s, size_t b) {
  // The whole word is compared, so a command such as "format" is not taken for "for".
  size_t e = b;
  while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) ++e;
  std::string w = s.substr(b, e - b);
  return w == "if" || w == "for" || w == "while" || w == "do" || w == "switch" || w == "proc" || w == "global";
}

// The characters that can begin a string, a comment or a nesting, or end a
// line or a statement.
struct StatementMarks {
  // One flag for each byte value. The index is an unsigned char, so bytes from 0x80 up do not
  // become negative indexes.
  bool marks[256] = {};
  StatementMarks() {
    for (unsigned char c : {'"', '/', '\n', '{', '}', '(', ')', ';'}) marks[c] = true;
  }
  bool operator[](unsigned char c) const { return marks[c]; }
};
const StatementMarks kStatementMarks;

// The statements of a text, one at a time: each ends at a ';' outside
// strings, comments, braces and parentheses, and starts at its first
// non-blank.
class Statements {
 public:
  explicit Statements(const std::string& s) : s_(s) {}

  // The start of the next statement: past blanks and comments. False at
  // the end of the text.
  bool start(Statement& st) {
    const size_t n = s_.size();
    // Blanks and comments can alternate, so the loop runs until neither is found.
    for (;;) {
      while (i_ < n && std::isspace(static_cast<unsigned char>(s_[i_]))) {
        if (s_[i_] == '\n') ++line_;
        ++i_;
      }
      if (i_ + 1 < n && s_[i_] == '/' && s_[i_ + 1] == '/') {
        while (i_ < n && s_[i_] != '\n') ++i_;
        // The newline is left in place for the blank loop above, which counts it.
        continue;
      }
      if (i_ + 1 < n && s_[i_] == '/' && s_[i_ + 1] == '*') {
        i_ += 2;
        while (i_ + 1 < n && !(s_[i_] == '*' && s_[i_ + 1] == '/')) {
          if (s_[i_] == '\n') ++line_;
          ++i_;
        }
        // A comment that is not closed takes the rest of the text, and start then returns false.
        i_ = i_ + 1 < n ? i_ + 2 : n;
        continue;
      }
      break;
    }
    if (i_ >= n) return false;
    st.begin = i_;
    st.end = i_;
    st.line = line_;
    return true;
  }

  // Goes on after a statement that another reader took up to its ';' at end.
  void resumeAfter(const Statement& st, size_t end) {
    for (const char* p = s_.data() + st.begin; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(s_.data() + end - p))));
         ++p)
      ++line_;
    // If end is the end of the text, this goes one past it; start compares with >= and copes.
    i_ = end + 1;
  }

  // Scans the statement begun by start to its end.
  void finish(Statement& st) {
    const std::string& s = s_;
    size_t& i = i_;
    int& line = line_;
    const size_t n = s.size();
    // Braces and parentheses share one counter, as it only has to tell whether a ';' is nested.
    int depth = 0;
    while (i < n) {
      // Straight past what cannot end or nest a statement (most of a file:
      // the values of long setAttr statements).
      while (i < n && !kStatementMarks[static_cast<unsigned char>(s[i])]) ++i;
      if (i >= n) break;
      char c = s[i];
      if (c == '"') {
        ++i;
        while (i < n && s[i] != '"') {
          // The character after a backslash is stepped over, so \" does not close the string. The
          // newline test comes after this step, so an escaped newline is still counted.
          if (s[i] == '\\' && i + 1 < n) ++i;
          if (s[i] == '\n') ++line;
          ++i;
        }
        if (i < n) ++i;
        continue;
      }
      if (c == '/' && i + 1 < n && s[i + 1] == '/') {
        while (i < n && s[i] != '\n') ++i;
        continue;
      }
      if (c == '/' && i + 1 < n && s[i + 1] == '*') {
        i += 2;
        while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
          if (s[i] == '\n') ++line;
          ++i;
        }
        i = i + 1 < n ? i + 2 : n;
        continue;
      }
      if (c == '\n') ++line;
      if (c == '{' || c == '(') ++depth;
      // A stray closing bracket must not take depth below 0, or the next ';' would no longer end
      // the statement.
      if ((c == '}' || c == ')') && depth > 0) --depth;
      // Leaves the loop with i on the ';', so that st.end excludes it.
      if (c == ';' && depth == 0) break;
      ++i;
      // A block statement ("if (...) { ... }") ends at its closing brace,
      // unless an else or a do's while follows.
      if (c == '}' && depth == 0 && blockStatement(s, st.begin)) {
        // Looks ahead with k and leaves i just past the brace, where the statement ends if no else
        // or while follows.
        size_t k = i;
        while (k < n && std::isspace(static_cast<unsigned char>(s[k]))) ++k;
        auto next = [&](const char* w) {
          size_t len = std::strlen(w);
          // The character after the word must not be a letter or digit, so "elsewhere" does not
          // count as "else".
          return s.compare(k, len, w) == 0 && (k + len >= n || !std::isalnum(static_cast<unsigned char>(s[k + len])));
        };
        // A loop of its own that follows an if block is joined on by the same test; the
        // interpreter then gets both in one piece.
        if (!next("else") && !next("while")) break;
      }
    }
    st.end = i;
    // After a block there may be no ';' to pass; the next statement then starts right behind the
    // brace.
    if (i < n && s[i] == ';') ++i;
  }

 private:
  // Held by reference: the text must outlive this object, and it must not change while offsets
  // into it are in use.
  const std::string& s_;
  size_t i_ = 0;
  int line_ = 1;
};

// ---- The light tokenizer for the host's own statement forms ----------------------

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// A bare word as a number: decimal digits, a point, an exponent.
bool numberWord(const std::string& w, mel::Value& out) {
  if (w.empty() || w.size() > 64) return false;
  size_t i = 0;
  if (w[i] == '+' || w[i] == '-') ++i;
  bool digits = false, isFloat = false;
  while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, digits = true;
  if (i < w.size() && w[i] == '.') {
    isFloat = true;
    ++i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, digits = true;
  }
  // At least one digit is needed: ".5" and "5." are numbers, "-" and "." are not.
  if (!digits) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    isFloat = true;
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    // An exponent without digits, as in "1e", leaves the word a string.
    if (i >= w.size() || !std::isdigit(static_cast<unsigned char>(w[i]))) return false;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
  }
  // The whole word must be used up, so a name such as "2ndLight" is not read as 2.
  if (i != w.size()) return false;
  if (!isFloat) {
    // strtoll sets errno on overflow but does not clear it, so an old error would be mistaken for
    // a new one.
    errno = 0;
    long long v = std::strtoll(w.c_str(), nullptr, 10);
    // An integer outside the int range falls through and becomes a float: 3000000000 is kept as
    // 3e9 and not cut down.
    if (errno == 0 && v >= INT_MIN && v <= INT_MAX) {
      out = mel::Value::fromInt(static_cast<int>(v));
      return true;
    }
  }
  out = mel::Value::fromFloat(std::strtod(w.c_str(), nullptr));
  return true;
}

// Splits one plain command statement into its name and arguments without the interpreter.
// Returning false is not an error: runStatement then hands the same text to the interpreter, so
// any form that is not certain should be refused here. After false, name and args may be partly
// filled and must not be used.
class Tokens {
 public:
  Tokens(const std::string& s, size_t b, size_t e) : s_(s), i_(b), e_(e) {}

  // name arg arg ...; false when the statement is anything else.
  bool call(std::string& name, std::vector<mel::Argument>& args) {
    skip();
    size_t b = i_;
    if (i_ >= e_ || !(std::isalpha(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) return false;
    while (i_ < e_ && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    name = s_.substr(b, i_ - b);
    if (i_ < e_ && !isBlank(s_[i_])) return false;  // name(...), name=..., ...
    for (;;) {
      skip();
      if (i_ >= e_) return true;
      mel::Argument a;
      if (!argument(a)) return false;
      args.push_back(std::move(a));
    }
  }

 private:
  void skip() {
    for (;;) {
      while (i_ < e_ && isBlank(s_[i_])) ++i_;
      if (i_ + 1 < e_ && s_[i_] == '/' && s_[i_ + 1] == '/') {
        while (i_ < e_ && s_[i_] != '\n') ++i_;
        continue;
      }
      if (i_ + 1 < e_ && s_[i_] == '/' && s_[i_ + 1] == '*') {
        i_ += 2;
        while (i_ + 1 < e_ && !(s_[i_] == '*' && s_[i_ + 1] == '/')) ++i_;
        i_ = i_ + 1 < e_ ? i_ + 2 : e_;
        continue;
      }
      return;
    }
  }

  // Appends to out without clearing it, which concatenation relies on to join its pieces.
  bool string(std::string& out) {
    ++i_;  // the opening quote
    while (i_ < e_) {
      char c = s_[i_++];
      if (c == '"') return true;
      if (c == '\\' && i_ < e_) {
        char x = s_[i_++];
        switch (x) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          default: out += x;
        }
        continue;
      }
      out += c;
    }
    return false;
  }

  bool argument(mel::Argument& a) {
    // The caller has skipped blanks and checked that i_ is inside the range.
    char c = s_[i_];
    if (c == '"') {
      std::string v;
      if (!string(v)) return false;
      a.value = mel::Value::fromString(std::move(v));
      return true;
    }
    if (c == '(') return concatenation(a);
    if (c == '{') return array(a);
    // Variables and backquoted commands need evaluation, so the statement goes to the interpreter.
    if (c == '$' || c == '`' || c == ')' || c == '}' || c == ';') return false;
    size_t b = i_;
    while (i_ < e_ && !isBlank(s_[i_]) && s_[i_] != '"' && s_[i_] != '`' && s_[i_] != '(' && s_[i_] != ')' &&
           s_[i_] != '{' && s_[i_] != '}')
      ++i_;
    std::string w = s_.substr(b, i_ - b);
    // A letter must follow the dash, so "-tx" is a flag while "-1" and "-.5" go on to numberWord.
    if (w.size() > 1 && w[0] == '-' && std::isalpha(static_cast<unsigned char>(w[1]))) {
      a.isFlag = true;
      a.value = mel::Value::fromString(std::move(w));
      return true;
    }
    if (numberWord(w, a.value)) return true;
    // What remains is a bare word, such as an unquoted node name or "yes", and is passed as a
    // string.
    a.value = mel::Value::fromString(std::move(w));
    return true;
  }

  // ( "a" + "b" + ... ): the host splits long strings this way.
  bool concatenation(mel::Argument& a) {
    ++i_;
    std::string v;
    for (;;) {
      skip();
      // Just quoted strings are joined here; a sum such as (1 + 2) is left to the interpreter.
      if (i_ >= e_ || s_[i_] != '"') return false;
      if (!string(v)) return false;
      skip();
      // For ("ab" + "cd"), v holds "ab" at this point and the next round appends "cd".
      if (i_ < e_ && s_[i_] == '+') {
        ++i_;
        continue;
      }
      if (i_ < e_ && s_[i_] == ')') {
        ++i_;
        a.value = mel::Value::fromString(std::move(v));
        return true;
      }
      return false;
    }
  }

  // { "a", "b" } or { 1, 2.5 }.
  bool array(mel::Argument& a) {
    ++i_;
    std::vector<std::string> strs;
    std::vector<double> nums;
    bool allInts = true;
    for (;;) {
      skip();
      // This holds for {} alone. In {1, } the brace after the comma is read as an empty number,
      // which is refused.
      if (i_ < e_ && s_[i_] == '}' && strs.empty() && nums.empty()) {
        ++i_;
        a.value = mel::Value::fromStringArray({});
        return true;
      }
      if (i_ >= e_) return false;
      if (s_[i_] == '"') {
        // Strings and numbers do not mix in one array; such a statement is refused as a whole.
        if (!nums.empty()) return false;
        std::string v;
        if (!string(v)) return false;
        strs.push_back(std::move(v));
      } else {
        if (!strs.empty()) return false;
        size_t b = i_;
        while (i_ < e_ && !isBlank(s_[i_]) && s_[i_] != ',' && s_[i_] != '}') ++i_;
        mel::Value v;
        if (!numberWord(s_.substr(b, i_ - b), v)) return false;
        // One float makes the whole array float: {1, 2.5} gives 1.0 and 2.5, while {1, 2} stays an
        // int array. An integer too large for int already arrives as a float, so converting back
        // to int below stays in range.
        allInts = allInts && v.type() == mel::Type::Int;
        nums.push_back(v.asFloat());
      }
      skip();
      if (i_ < e_ && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < e_ && s_[i_] == '}') {
        ++i_;
        break;
      }
      return false;
    }
    if (!strs.empty()) a.value = mel::Value::fromStringArray(std::move(strs));
    else if (allInts) a.value = mel::Value::fromIntArray(std::vector<int>(nums.begin(), nums.end()));
    else a.value = mel::Value::fromFloatArray(std::move(nums));
    return true;
  }

  const std::string& s_;
  // The next character to read and the end of the statement, both as offsets into the whole text.
  size_t i_, e_;
};

// ---- The host's default nodes ---------------------------------------------------------

struct DefaultNode {
  const char* name;
  const char* type;
};

// Nodes that every scene of the host has, which files name with a leading
// ':' ("select -ne :time1;") rather than create.
const DefaultNode kDefaultNodes[] = {
    {"time1", "time"},
    {"sequenceManager1", "sequenceManager"},
    {"hardwareRenderingGlobals", "hardwareRenderingGlobals"},
    {"renderPartition", "partition"},
    {"renderGlobalsList1", "renderGlobalsList"},
    {"defaultLightList1", "defaultLightList"},
    {"defaultShaderList1", "defaultShaderList"},
    {"postProcessList1", "postProcessList"},
    {"defaultRenderUtilityList1", "defaultRenderUtilityList"},
    {"defaultRenderingList1", "defaultRenderingList"},
    {"lightList1", "lightList"},
    {"defaultTextureList1", "defaultTextureList"},
    {"initialParticleSE", "shadingEngine"},
    {"initialMaterialInfo", "materialInfo"},
    {"particleCloud1", "particleCloud"},
    {"defaultRenderGlobals", "renderGlobals"},
    {"defaultRenderQuality", "renderQuality"},
    {"defaultResolution", "resolution"},
    {"defaultLightSet", "objectSet"},
    {"defaultObjectSet", "objectSet"},
    {"defaultViewColorManager", "viewColorManager"},
    {"hardwareRenderGlobals", "hwRenderGlobals"},
    {"defaultHardwareRenderGlobals", "hwRenderGlobals"},
    {"characterPartition", "partition"},
    {"ikSystem", "ikSystem"},
    {"defaultColorMgtGlobals", "colorManagementGlobals"},
    {"strokeGlobals", "strokeGlobals"},
    {"hyperGraphInfo", "hyperGraphInfo"},
    {"hyperGraphLayout", "hyperLayout"},
    {"globalCacheControl", "globalCacheControl"},
    {"dynController1", "dynController"},
    {"shaderGlow1", "shaderGlow"},
    {"lightLinker1", "lightLinker"},
    {"standardSurface1", "standardSurface"},
};

// Host types whose nodes are transforms or other DAG nodes, for nodes of
// types the stand-in does not define yet.
const char* const kTransformTypes[] = {"joint",           "ikHandle",           "ikEffector",       "lodGroup",
                                       "place3dTexture",  "aimConstraint",      "parentConstraint", "pointConstraint",
                                       "orientConstraint", "scaleConstraint",   "poleVectorConstraint",
                                       "geometryConstraint", "normalConstraint", "tangentConstraint",
                                       "hikIKEffector",   "hikFKJoint",         "dagContainer",     "assembly"};
// DAG nodes other than transforms. unknownTypeFor looks at the transform list first.
const char* const kDagTypes[] = {"nurbsCurve",   "nurbsSurface",  "subdiv",          "ambientLight",  "directionalLight",
                                 "pointLight",   "spotLight",     "areaLight",       "volumeLight",   "lattice",
                                 "baseLattice",  "clusterHandle", "follicle",        "hairSystem",    "nucleus",
                                 "nParticle",    "particle",      "imagePlane",      "annotationShape",
                                 "distanceDimShape", "renderBox", "renderSphere",    "renderCone",    "fluidShape",
                                 "nRigid",       "nCloth",        "bezierCurve",     "gpuCache",      "instancer",
                                 "deformBend",   "deformTwist",   "deformSquash",    "deformFlare",   "deformSine",
                                 "deformWave",   "softModHandle", "sculpt",          "aiSkyDomeLight", "aiAreaLight"};

// N is deduced from the array, so a table can grow without a count to keep in step.
template <size_t N>
bool listed(const char* const (&table)[N], const std::string& name) {
  for (const char* t : table)
    if (name == t) return true;
  return false;
}

// ---- One statement ------------------------------------------------------------------------

// Makes the default nodes that a statement names with a leading ':'.
void defaultNodesNamedIn(Host& h, const std::vector<mel::Argument>& args) {
  // This has to run before the command, which looks its nodes up by name.
  for (const auto& a : args) {
    if (a.isFlag || a.value.type() != mel::Type::String) continue;
    std::string s = a.value.asString();
    if (s.size() < 2 || s[0] != ':') continue;
    // Cuts off an attribute, a path or an index: ":time1.outTime" gives "time1".
    size_t end = s.find_first_of(".|[", 1);
    std::string name = s.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    // The result is ignored, since a name that is not in the table is left for the command to deal
    // with.
    if (!findNode(h, name)) ensureDefaultNode(h, name);
  }
}

void report(Host& h, MaReadContext& ctx, int line, const std::string& message) {
  ++ctx.errors;
  h.append(LogKind::Error, "file: " + ctx.path + " line " + std::to_string(line) + ": " + message);
}

// "line K: message" from the interpreter, as a line of the file.
void reportEval(Host& h, MaReadContext& ctx, int firstLine, const std::string& error) {
  int line = firstLine;
  std::string message = error;
  if (error.rfind("line ", 0) == 0) {
    size_t colon = error.find(':');
    if (colon != std::string::npos) {
      long k = std::strtol(error.c_str() + 5, nullptr, 10);
      // The bound keeps the sum within int; a number outside it leaves the first line.
      if (k > 0 && k < INT_MAX - firstLine) line = firstLine + static_cast<int>(k) - 1;
      message = error.substr(colon + 1);
      while (!message.empty() && message[0] == ' ') message.erase(0, 1);
    }
  }
  report(h, ctx, line, message);
}

// There are two routes. A plain call of a known command goes straight to it with the arguments
// already split, and everything else is evaluated as MEL text. A failure on either route is
// reported and counted, and the read goes on with the next statement.
void runStatement(Host& h, MaReadContext& ctx, const std::string& text, const Statement& st) {
  ctx.line = st.line;
  std::string name;
  std::vector<mel::Argument> args;
  Tokens tokens(text, st.begin, st.end);
  mel::Interpreter& interp = h.interpreter();
  if (tokens.call(name, args) && interp.hasCommand(name)) {
    defaultNodesNamedIn(h, args);
    try {
      interp.call(name, std::move(args));
    } catch (const std::exception& e) {
      report(h, ctx, st.line, e.what());
      // Relative names must not reach the node before a failed one.
      if (name == "createNode" || name == "select") h.selection.clear();
    }
    return;
  }
  // Anything else is MEL for the interpreter, unless it nests deeper than
  // any scene needs.
  int depth = 0, deepest = 0;
  // Brackets inside strings do not nest, so quoted text is passed over, escapes included.
  bool quoted = false;
  for (size_t i = st.begin; i < st.end; ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '{' || c == '(' || c == '[') deepest = std::max(deepest, ++depth);
    else if ((c == '}' || c == ')' || c == ']') && depth > 0) --depth;
  }
  if (deepest > kMaxStatementNesting) {
    report(h, ctx, st.line, "The statement nests too deep.");
    return;
  }
  // st.end leaves the ';' out, so it is put back for the interpreter.
  mel::Interpreter::Result r = interp.evalUnreported(text.substr(st.begin, st.end - st.begin) + ";", ctx.path);
  if (!r.ok) reportEval(h, ctx, st.line, r.error);
}

// The read's summary, once: attributes kept as read, by type.
void reportKept(Host& h, MaReadContext& ctx) {
  if (ctx.keptAttributes.empty()) return;
  std::string text = "Attributes that this host does not define are kept as read:";
  for (const auto& [type, attrs] : ctx.keptAttributes) {
    text += " " + type + " (";
    size_t shown = 0;
    for (const auto& a : attrs) {
      // At most eight names are shown for a type; the ninth is replaced by dots.
      if (shown == 8) {
        text += ", ...";
        break;
      }
      text += (shown++ ? ", " : "") + a;
    }
    text += ")";
  }
  h.append(LogKind::Info, text);
}

}  // namespace

// ---- Public ---------------------------------------------------------------------------------

void readMaText(Host& h, const std::string& text, MaReadContext& ctx) {
  // The old values are kept because reads nest: a statement can load a reference, which comes back
  // into this function with its own context.
  MaReadContext* saved = h.fileReader;
  bool savedReading = h.readingFile;
  h.fileReader = &ctx;
  h.readingFile = true;
  Statements statements(text);
  Statement st;
  // A statement can make the host exit, and the rest of the text must then not run.
  while (!h.exited && statements.start(st)) {
    // A mesh's components, read in bulk (MeshComponents.h).
    size_t end = 0;
    // Tried before finish, because resumeAfter expects the scanner to stand at the start of the
    // statement.
    if (readMeshComponentStatement(h, text, st.begin, &end)) {
      statements.resumeAfter(st, end);
      continue;
    }
    statements.finish(st);
    runStatement(h, ctx, text, st);
  }
  h.fileReader = saved;
  h.readingFile = savedReading;
  // Reads of references note their kept attributes in the outermost context, so that one alone
  // reports them.
  if (!ctx.parent) reportKept(h, ctx);
}

bool readMaFile(Host& h, const std::string& path, MaReadContext& ctx, std::string* error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    if (error) *error = "File not found: " + path;
    return false;
  }
  // Binary mode, so that the bytes read match the size measured below; translated line ends would
  // make the count differ.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "Cannot read file: " + path;
    return false;
  }
  // One read into a buffer of the file's size.
  std::string text;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg returns -1 when it fails.
  if (size < 0 || !in) {
    if (error) *error = "Cannot read file: " + path;
    return false;
  }
  text.resize(static_cast<size_t>(size));
  in.read(text.data(), size);
  // A short read is an error, so half a file is not run as a scene.
  if (in.bad() || in.gcount() != size) {
    if (error) *error = "Cannot read file: " + path;
    return false;
  }
  // Set before the text is read, since error messages and the search for references use it.
  ctx.path = path;
  readMaText(h, text, ctx);
  // True means the file was read. Statements that failed are counted in ctx.errors and do not
  // change the result.
  return true;
}

namespace {

// Makes the attributes of a plug path that the node does not have, as kept
// attributes: values and connections stay as the file gave them. Only kept
// attributes of this node grow children; a type's own attributes do not.
bool keepAttributes(Host& h, const NodePtr& node, const std::string& rest, std::string* error) {
  auto fail = [&]() {
    if (error) *error = "No object matches name: " + node->name + "." + rest;
    return false;
  };
  // The attribute found or made for the previous segment; null while the first one is handled. For
  // "foo[2].bar" on a node without foo, the first round makes foo as an array on the node and the
  // second makes bar as its child.
  AttrPtr current;
  size_t pos = 0;
  int segments = 0;
  // The test is <= so that a trailing dot gives one more, empty segment, which is refused below.
  while (pos <= rest.size()) {
    if (++segments > 16) return fail();
    size_t next = rest.find('.', pos);
    std::string seg = rest.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    bool indexed = false;
    size_t br = seg.find('[');
    if (br != std::string::npos) {
      // The index itself is dropped, as it only marks the attribute as an array. filePlug resolves
      // the path again afterwards with the index in it.
      indexed = true;
      seg = seg.substr(0, br);
    }
    if (seg.empty() || seg.size() > 256) return fail();
    for (char c : seg)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return fail();
    AttrPtr found;
    if (!current) {
      found = node->findAttribute(seg);
    } else {
      for (const auto& c : current->children)
        if (c->matches(seg)) found = c;
    }
    if (!found) {
      if (current && current->kind != AttrKind::Generic) return fail();
      found = makeAttribute(AttrKind::Generic, seg, seg);
      found->array = indexed;
      found->added = true;
      if (current) {
        // The parent's list holds the child, while the link back is a plain pointer.
        found->parent = current.get();
        current->children.push_back(found);
      } else {
        // The limit counts attributes directly on the node, not their children.
        if (node->extraAttrs.size() >= kMaxKeptAttributes) {
          if (error) *error = "Too many attributes kept on " + node->name;
          return false;
        }
        node->extraAttrs.push_back(found);
        // Types named "unknown..." and generic ones are left out of the summary, which lists
        // attributes missing from types that the host does define.
        if (h.fileReader && node->type && node->type->name.rfind("unknown", 0) != 0 && !node->type->generic)
          h.fileReader->root().keptAttributes[node->type->name].insert(seg);
      }
    } else if (indexed && !found->array) {
      if (found->kind != AttrKind::Generic) return fail();
      // The attribute was first met without an index, as "foo", and now comes as "foo[0]".
      found->array = true;
    }
    current = found;
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return true;
}

}  // namespace

bool filePlug(Host& h, const std::string& text, PlugRef& out, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  NodePtr node;
  std::string rest;
  if (!text.empty() && text[0] == '.') {
    // A name relative to the first selected node.
    if (Access::items(h.selection).empty()) return fail("No object is selected for the attribute " + text);
    // Files select or create a node and then set ".attr" on it, so the first selected item is the
    // node meant.
    node = nodeOf(Access::items(h.selection).front().node);
    if (!node || !node->alive) return fail("No object is selected for the attribute " + text);
    rest = text.substr(1);
  } else {
    // The first dot ends the node name: "a.b.c" is the path "b.c" on node "a". Text without a dot
    // names no attribute and fails.
    size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0) return fail("No object matches name: " + text);
    std::string nodeError;
    node = findNode(h, text.substr(0, dot), &nodeError);
    if (!node)
      return fail(nodeError.rfind("More than one", 0) == 0 ? nodeError : "No object matches name: " + text);
    rest = text.substr(dot + 1);
  }
  // No error text is taken here, because a missing attribute may still be made below.
  if (nodePlug(node, rest, out, nullptr)) return true;
  // Attributes are made up only while a file is being read; at other times an unknown name is an
  // error.
  if (!h.fileReader) return fail("No object matches name: " + (text[0] == '.' ? node->name + text : text));
  if (!keepAttributes(h, node, rest, error)) return false;
  return nodePlug(node, rest, out, error);
}

bool ensureDefaultNode(Host& h, const std::string& name) {
  for (const auto& d : kDefaultNodes) {
    if (name != d.name) continue;
    if (findNode(h, name)) return true;
    TypePtr t = findType(h, d.type);
    // A type the host does not know is defined on the spot, without attributes of its own, so that
    // the node can exist and keep what the file sets.
    if (!t) t = defineType(h, d.type, MFn::kDependencyNode, "node", {});
    std::string error;
    NodePtr n = createNodeOfType(h, t, d.name, &error);
    if (n) n->creationIndex = 0;  // a default node
    return n != nullptr;
  }
  return false;
}

std::string unknownTypeFor(const std::string& typeName, bool hasParent) {
  // The list goes before hasParent, so a joint under a parent becomes "unknownTransform". A type
  // in neither list becomes "unknownDag" if it has a parent, and "unknown" if not.
  if (listed(kTransformTypes, typeName)) return "unknownTransform";
  if (listed(kDagTypes, typeName) || hasParent) return "unknownDag";
  return "unknown";
}

bool loadReference(Host& h, const std::string& path, const std::string& ns, const std::string& rfn,
                   std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  MaReadContext* outer = h.fileReader;
  // Beside the scene first (scenes move with their references), then as given.
  std::vector<fs::path> candidates;
  // Inside a read the base is the file being read, so a nested reference is searched for beside
  // its own parent.
  std::string base = outer ? outer->path : h.sceneName;
  fs::path given(path);
  if (!base.empty()) {
    fs::path dir = fs::path(base).parent_path();
    // With the scene in "p/s.ma", the path "refs/a.ma" is tried as "p/refs/a.ma", then "p/a.ma",
    // then "refs/a.ma" as given.
    if (given.is_relative()) candidates.push_back(dir / given);
    candidates.push_back(dir / given.filename());
  }
  candidates.push_back(given);
  fs::path found;
  std::error_code ec;
  for (const auto& c : candidates)
    if (!c.empty() && fs::is_regular_file(c, ec)) {
      found = c;
      break;
    }
  // The record is added to h.references on each way out, failures included, so a reference that
  // could not be loaded is still known to the scene.
  ReferenceRec rec;
  rec.node = rfn;
  rec.ns = ns;
  rec.path = path;
  if (found.empty()) {
    h.references.push_back(rec);
    return fail("Reference file not found: " + path);
  }
  std::string ext = found.extension().string();
  // The extension is compared in lower case, so ".MA" is accepted too.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".ma") {
    h.references.push_back(rec);
    return fail("Only Maya ASCII (.ma) files can be referenced here: " + found.string());
  }
  // Made canonical so that two spellings of one path, through ".." or a link, compare equal below.
  fs::path canonical = fs::weakly_canonical(found, ec);
  int depth = outer ? outer->depth + 1 : 1;
  // Counted in the outermost context, which bounds the total over all branches; the depth limit
  // alone would let a wide tree grow without end.
  if (outer && ++outer->root().referencesRead > kMaxReferencesPerRead) {
    h.references.push_back(rec);
    return fail("Too many references in one read at " + found.string());
  }
  if (depth > kMaxReferenceDepth) {
    h.references.push_back(rec);
    return fail("References nest too deep at " + found.string());
  }
  // Just the chain of files now being read is compared, so one file may still be referenced twice
  // side by side.
  for (MaReadContext* c = outer; c; c = c->parent)
    if (fs::weakly_canonical(c->path, ec) == canonical) {
      h.references.push_back(rec);
      return fail("The file references itself: " + found.string());
    }
  // Sent after all checks have passed, so that each "before" is matched by the "after" below, even
  // if the read fails.
  h.fireScene(MSceneMessage::kBeforeReference);
  MaReadContext ctx;
  ctx.ns = ns;
  ctx.referenceNode = rfn;
  ctx.depth = depth;
  ctx.parent = outer;
  std::string savedNs = h.readNamespace, savedRef = h.readReference;
  // The referenced file can change the selection, and later ".attr" lines of the outer file must
  // still reach the node they were written for.
  MSelectionList savedSelection = h.selection;
  // A nested reference's namespace sits inside its parent's.
  h.readNamespace = savedNs.empty() ? ns : (ns.empty() ? savedNs : savedNs + ":" + ns);
  // Unlike the namespace, the reference node is replaced and not combined with the outer one.
  h.readReference = rfn;
  std::string readError;
  bool ok = readMaFile(h, found.string(), ctx, &readError);
  h.readNamespace = savedNs;
  h.readReference = savedRef;
  h.selection = savedSelection;
  rec.resolved = found.string();
  rec.loaded = ok;
  // Added after the read, so references nested in this file come before it in the list.
  h.references.push_back(rec);
  h.fireScene(MSceneMessage::kAfterReference);
  if (!ok) return fail(readError);
  return true;
}

}  // namespace detail
}  // namespace mayahost
