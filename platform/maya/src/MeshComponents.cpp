// A mesh shape's components read in bulk from scene files, turned back into
// element values when anything else touches them, and the shape's mesh
// built from them.
#include "internal/MeshComponents.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "internal/Access.h"
#include "internal/Graph.h"
#include "internal/Notify.h"

namespace mayahost {
namespace detail {

namespace {

// The component roots, by their long names.
const char* const kRoots[] = {"vrts", "pnts", "normals", "edge", "face", "uvSet"};

const AttributeData* childOf(const AttributeData* a, size_t i) {
  return a && i < a->children.size() ? a->children[i].get() : nullptr;
}

const AttributeData* rootNamed(const NodeData& n, const char* name) {
  AttrPtr a = n.findAttribute(name);
  return a.get();
}

const AttributeData* uvPointsOf(const NodeData& n) {
  const AttributeData* uvSet = rootNamed(n, "uvSet");
  if (!uvSet) return nullptr;
  for (const auto& c : uvSet->children)
    if (c->name == "uvSetPoints") return c.get();
  return nullptr;
}

// Dense element indices: a file's logical indices are its physical ones. A
// last index far beyond the elements set is refused rather than filled.
bool roomFor(size_t have, size_t last, size_t adding) { return last <= have + 2 * adding + 1024; }

}  // namespace

bool MeshComponentStore::empty() const {
  return vertices.count() == 0 && tweaks.count() == 0 && normals.count() == 0 && edgeSet.empty() &&
         faceStart.size() == 1 && uvPoints.empty();
}

bool isStoredComponent(const AttributeData* a) {
  if (!a) return false;
  const std::string& root = a->root()->name;
  for (const char* r : kRoots)
    if (root == r) return true;
  return false;
}

// ---- Spilling ------------------------------------------------------------------------------

namespace {

void spillFloats(NodeData& n, PackedFloats& packed, const AttributeData* compound, std::vector<int> prefix) {
  if (!compound || packed.count() == 0) return;
  prefix.push_back(0);
  for (size_t i = 0; i < packed.count(); ++i) {
    if (!packed.set[i]) continue;
    prefix.back() = static_cast<int>(i);
    for (int c = 0; c < packed.width; ++c) {
      Datum d;
      d.num = packed.values[i * static_cast<size_t>(packed.width) + static_cast<size_t>(c)];
      n.values[{childOf(compound, static_cast<size_t>(c)), prefix}] = d;
    }
  }
  packed.values.clear();
  packed.set.clear();
}

// A face as setAttr keeps a "polyFaces" element: its words, their numbers
// and its faces' data.
Datum faceDatum(const MeshComponentStore& store, size_t f) {
  Datum d;
  d.str = "polyFaces";
  auto word = [&](const std::string& w, bool number) {
    d.strs.push_back(w);
    if (number) d.nums.push_back(std::stod(w));
  };
  auto face = std::make_shared<std::vector<PolyFace>>(1);
  PolyFace& pf = face->front();
  const int begin = store.faceStart[f], end = store.faceStart[f + 1];
  pf.edges.assign(store.faceEdges.begin() + begin, store.faceEdges.begin() + end);
  word("f", false);
  word(std::to_string(end - begin), true);
  for (int e : pf.edges) word(std::to_string(e), true);
  for (const auto& [set, ids] : store.faceUvs) {
    std::vector<int> these(ids.begin() + begin, ids.begin() + end);
    while (!these.empty() && these.back() < 0) these.pop_back();
    if (these.empty()) continue;
    word("mu", false);
    word(std::to_string(set), true);
    word(std::to_string(these.size()), true);
    for (int id : these) word(std::to_string(id), true);
    pf.uvs.emplace_back(set, std::move(these));
  }
  auto obj = std::make_shared<DataObject>();
  obj->kind = MFn::kData;
  obj->str = "polyFaces";
  obj->payload = std::shared_ptr<PolyFace>(face, &face->front());
  d.obj = MObject(obj);
  return d;
}

}  // namespace

void spillMeshComponents(NodeData& n, const AttributeData* a) {
  if (!n.components) return;
  MeshComponentStore& s = *n.components;
  const std::string root = a ? a->root()->name : std::string();
  auto wanted = [&](const char* r) { return !a || root == r; };
  if (wanted("vrts")) spillFloats(n, s.vertices, rootNamed(n, "vrts"), {});
  if (wanted("pnts")) spillFloats(n, s.tweaks, rootNamed(n, "pnts"), {});
  if (wanted("normals")) spillFloats(n, s.normals, rootNamed(n, "normals"), {});
  if (wanted("edge") && !s.edgeSet.empty()) {
    const AttributeData* edge = rootNamed(n, "edge");
    for (size_t i = 0; i < s.edgeSet.size(); ++i) {
      if (!s.edgeSet[i]) continue;
      for (size_t c = 0; c < 3; ++c) {
        Datum d;
        d.num = s.edges[3 * i + c];
        n.values[{childOf(edge, c), {static_cast<int>(i)}}] = d;
      }
    }
    s.edges.clear();
    s.edgeSet.clear();
  }
  if (wanted("face") && s.faceStart.size() > 1) {
    const AttributeData* face = rootNamed(n, "face");
    for (size_t f = 0; f + 1 < s.faceStart.size(); ++f) n.values[{face, {static_cast<int>(f)}}] = faceDatum(s, f);
    s.faceStart = {0};
    s.faceEdges.clear();
    s.faceUvs.clear();
  }
  if (wanted("uvSet") && !s.uvPoints.empty()) {
    const AttributeData* points = uvPointsOf(n);
    for (auto& [set, packed] : s.uvPoints) spillFloats(n, packed, points, {set});
    s.uvPoints.clear();
  }
  if (s.empty()) n.components.reset();
}

// ---- Reading statements ----------------------------------------------------------------------

namespace {

// Words and numbers of one statement, up to its ';'. The hot loops (blanks,
// digits) stop at the text's terminating NUL (s[s.size()], which a string
// always has) rather than test the end at every character; a NUL inside
// the text is neither a blank nor a digit, so it stops them as any other
// character would.
class Scanner {
 public:
  Scanner(const std::string& s, size_t b) : s_(s.data()), i_(b), e_(s.size()) {}

  void skip() {
    while (blank(s_[i_])) ++i_;
  }
  // At the statement's ';'.
  bool done() {
    skip();
    return i_ < e_ && s_[i_] == ';';
  }
  size_t position() const { return i_; }
  bool peekFlag() {
    skip();
    return i_ + 1 < e_ && s_[i_] == '-' && ((s_[i_ + 1] >= 'a' && s_[i_ + 1] <= 'z') || (s_[i_ + 1] >= 'A' && s_[i_ + 1] <= 'Z'));
  }
  // A bare word: up to the next blank.
  bool word(const char*& begin, size_t& length) {
    skip();
    begin = s_ + i_;
    while (i_ < e_ && !delimiter(s_[i_])) ++i_;
    length = static_cast<size_t>(s_ + i_ - begin);
    return length > 0;
  }
  template <size_t N>
  bool is(const char (&w)[N]) {
    skip();
    const size_t n = N - 1;
    if (i_ + n <= e_ && std::memcmp(s_ + i_, w, n) == 0 && (i_ + n == e_ || delimiter(s_[i_ + n]))) {
      i_ += n;
      return true;
    }
    return false;
  }
  // A string in double quotes without escapes.
  bool quoted(std::string& out) {
    skip();
    if (i_ >= e_ || s_[i_] != '"') return false;
    const size_t b = ++i_;
    while (i_ < e_ && s_[i_] != '"') {
      // A plug's name: short, on one line, without escapes.
      if (s_[i_] == '\\' || s_[i_] == '\n' || i_ - b > 512) return false;
      ++i_;
    }
    if (i_ >= e_) return false;
    out.assign(s_ + b, i_ - b);
    ++i_;
    return true;
  }
  // The word that comes next, without taking it: "f", "h", "mu", "fc", "mf"
  // or "mc" as a code, kNone for anything else.
  enum Word { kNone, kFace, kHole, kMapUv, kFaceColor, kMapFace, kMapColor };
  Word nextWord() {
    skip();
    auto ends = [&](size_t n) { return i_ + n == e_ || delimiter(s_[i_ + n]); };
    if (i_ >= e_) return kNone;
    const char c = s_[i_], d = i_ + 1 < e_ ? s_[i_ + 1] : ' ';
    if (c == 'f' && ends(1)) return kFace;
    if (c == 'h' && ends(1)) return kHole;
    if (c == 'f' && d == 'c' && ends(2)) return kFaceColor;
    if (c == 'm' && i_ + 2 <= e_ && ends(2)) return d == 'u' ? kMapUv : d == 'f' ? kMapFace : d == 'c' ? kMapColor : kNone;
    return kNone;
  }
  void take(Word w) { i_ += w == kFace || w == kHole ? 1 : 2; }

  // A decimal integer of at most 18 digits.
  __attribute__((always_inline)) bool integer(long long& v) {
    skip();
    const char* p = s_ + i_;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* const first = p;
    std::uint64_t x = 0;  // wraps harmlessly past 18 digits, which are refused
    p = digitRun(p, x);
    const size_t digits = static_cast<size_t>(p - first);
    if (digits == 0 || digits > 18 || !endsWord(p)) return false;
    const long long y = static_cast<long long>(x);
    v = negative ? -y : y;
    i_ = static_cast<size_t>(p - s_);
    return true;
  }

  // A decimal number, correctly rounded to a double: Clinger's fast path
  // (Clinger 1990, "How to read floating point numbers accurately") for at
  // most 15 significant digits and a power of ten within 22, where one
  // multiplication or division of two exact doubles rounds once; any other
  // text goes to std::from_chars.
  __attribute__((always_inline)) bool number(double& v) {
    skip();
    const char* p = s_ + i_;
    const char* e = s_ + e_;
    const char* q = p;
    const bool negative = *q == '-';
    if (negative || *q == '+') ++q;
    // Leading zeros add no significant digit.
    const char* const integral = q;
    while (*q == '0') ++q;
    const char* const firstSignificant = q;
    std::uint64_t mantissa = 0;  // wraps harmlessly past 19 digits, which take the slow path
    q = digitRun(q, mantissa);
    int significant = static_cast<int>(q - firstSignificant);
    bool digits = q != integral;
    int exponent = 0;
    if (*q == '.') {
      const char* const fraction = ++q;
      if (mantissa == 0)
        while (*q == '0') ++q;
      const char* const fractionSignificant = q;
      q = digitRun(q, mantissa);
      significant += static_cast<int>(q - fractionSignificant);
      const long long fractionDigits = q - fraction;
      digits = digits || fractionDigits > 0;
      // Past any exponent the text can add back (four digits at most).
      exponent = fractionDigits > 100000 ? -100000 : -static_cast<int>(fractionDigits);
    }
    bool fast = digits && significant <= 15;
    if (fast && (*q == 'e' || *q == 'E')) {
      ++q;
      const bool down = *q == '-';
      if (down || *q == '+') ++q;
      int power = 0, powerDigits = 0;
      for (; digit(*q); ++q)
        if (++powerDigits <= 4) power = 10 * power + (*q - '0');
      fast = powerDigits > 0 && powerDigits <= 4;
      exponent += down ? -power : power;
    }
    if (fast && endsWord(q) && exponent >= -22 && exponent <= 22) {
      static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      const double m = static_cast<double>(mantissa);
      const double x = exponent >= 0 ? m * kPowers[exponent] : m / kPowers[-exponent];
      v = negative ? -x : x;
      i_ = static_cast<size_t>(q - s_);
      return true;
    }
    auto r = std::from_chars(p, e, v);
    if (r.ec != std::errc() || (r.ptr < e && !delimiter(*r.ptr))) return false;
    i_ = static_cast<size_t>(r.ptr - s_);
    return true;
  }

 private:
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool delimiter(char c) { return blank(c) || c == ';'; }
  static bool digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
  // Whether a word ends at p: at a delimiter or at the end of the text.
  bool endsWord(const char* p) const { return p == s_ + e_ || delimiter(*p); }

  // Takes the run of decimal digits at p into x (x * 10^n + the run's
  // value, modulo 2^64) and gives the end of the run. Eight characters at
  // a time where eight lie before the end of the text: their digit run's
  // length from the first byte that is not a digit, and its value by
  // three multiplications (the SWAR method of Lemire, "Number parsing at a
  // gigabyte per second", 2021); else one character at a time.
  __attribute__((always_inline)) const char* digitRun(const char* p, std::uint64_t& x) const {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    static const std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const char* const end = s_ + e_;
    while (end - p >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      // Digits become 0..9; any other byte is 10 or more. Adding 0x76 sets
      // a byte's top bit from 10 on; a carry out of a byte only comes from
      // one that is not a digit, so the bytes up to the first of those are
      // told right.
      const std::uint64_t d = chunk ^ 0x3030303030303030ull;
      const std::uint64_t others = ((d + 0x7676767676767676ull) | d) & 0x8080808080808080ull;
      const int n = others ? __builtin_ctzll(others) >> 3 : 8;
      if (n == 0) return p;
      // The run's digits at the top, as the last of eight with leading zeros.
      std::uint64_t v = d << (8 * (8 - n));
      v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
      v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
      v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
      x = x * kTens[n] + v;
      p += n;
      if (n < 8) return p;
    }
#endif
    for (; digit(*p); ++p) x = 10 * x + static_cast<std::uint64_t>(*p - '0');
    return p;
  }
  const char* s_;
  size_t i_, e_;
};

enum class Part { None, Vertices, Tweaks, Normals, Edges, Faces, UvPoints };

// ".vt[0:7]", ".uvst[0].uvsp[0:13]" and their long forms.
bool parsePlug(const std::string& p, Part& part, int& set, long long& first, long long& last) {
  auto range = [&](size_t open) {
    if (open >= p.size() || p[open] != '[' || p.back() != ']') return false;
    const char* b = p.data() + open + 1;
    const char* e = p.data() + p.size() - 1;
    auto r = std::from_chars(b, e, first);
    if (r.ec != std::errc() || first < 0) return false;
    if (r.ptr == e) {
      last = first;
      return true;
    }
    if (*r.ptr != ':') return false;
    auto r2 = std::from_chars(r.ptr + 1, e, last);
    return r2.ec == std::errc() && r2.ptr == e && last >= first;
  };
  auto head = [&](const char* shortName, const char* longName, size_t& open) {
    for (const char* name : {shortName, longName}) {
      const size_t n = std::strlen(name);
      if (p.size() > n + 1 && p[0] == '.' && p.compare(1, n, name) == 0 && p[n + 1] == '[') {
        open = n + 1;
        return true;
      }
    }
    return false;
  };
  size_t open = 0;
  if (head("vt", "vrts", open)) part = Part::Vertices;
  else if (head("pt", "pnts", open)) part = Part::Tweaks;
  else if (head("n", "normals", open)) part = Part::Normals;
  else if (head("ed", "edge", open)) part = Part::Edges;
  else if (head("fc", "face", open)) part = Part::Faces;
  else if (head("uvst", "uvSet", open)) {
    // The set's index, then ".uvsp[...]".
    const size_t close = p.find(']', open);
    if (close == std::string::npos) return false;
    long long s = -1;
    auto r = std::from_chars(p.data() + open + 1, p.data() + close, s);
    if (r.ec != std::errc() || r.ptr != p.data() + close || s < 0 || s > 1024) return false;
    set = static_cast<int>(s);
    const std::string rest = p.substr(close + 1);
    size_t at;
    if (rest.rfind(".uvsp[", 0) == 0) at = close + 6;
    else if (rest.rfind(".uvSetPoints[", 0) == 0) at = close + 13;
    else return false;
    part = Part::UvPoints;
    return range(at);
  } else {
    return false;
  }
  return range(open);
}

// Reads `total` values into out with read(Scanner&, T&); false when one
// is refused (the caller then puts the store back).
template <class T, class Read>
bool readValues(Scanner& in, T* out, size_t total, const Read& read) {
  for (size_t k = 0; k < total; ++k)
    if (!read(in, out[k])) return false;
  return true;
}

// A float as setAttr takes it: refused when a float cannot hold it
// (toFloat); what lies within the float range converts as it is.
__attribute__((always_inline)) inline bool readFloat(Scanner& in, float& out) {
  static constexpr double kLargest = std::numeric_limits<float>::max();
  double d;
  if (!in.number(d)) return false;
  if (std::fabs(d) <= kLargest) {
    out = static_cast<float>(d);
    return true;
  }
  return toFloat(d, out);
}

// An integer that an int holds.
__attribute__((always_inline)) inline bool readInt(Scanner& in, int& out) {
  long long x;
  if (!in.integer(x) || x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(x);
  return true;
}

bool readFloats(Scanner& in, PackedFloats& packed, long long first, long long last) {
  const size_t count = static_cast<size_t>(last - first + 1);
  const size_t end = static_cast<size_t>(last) + 1;
  const size_t width = static_cast<size_t>(packed.width);
  if (!roomFor(packed.count(), end, count)) return false;
  // Read in place; a refused value puts the part back as it was.
  const size_t had = packed.count();
  std::vector<float> overwritten;
  if (static_cast<size_t>(first) < had)
    overwritten.assign(packed.values.begin() + static_cast<long>(static_cast<size_t>(first) * width),
                       packed.values.begin() + static_cast<long>(std::min(end, had) * width));
  if (had < end) packed.values.resize(end * width, 0.0f);
  float* out = packed.values.data() + static_cast<size_t>(first) * width;
  const bool ok = readValues(in, out, count * width, readFloat);
  if (!ok || !in.done()) {
    packed.values.resize(had * width);
    std::copy(overwritten.begin(), overwritten.end(),
              packed.values.begin() + static_cast<long>(static_cast<size_t>(first) * width));
    return false;
  }
  if (packed.set.size() < end) packed.set.resize(end, 0);
  std::fill(packed.set.begin() + first, packed.set.begin() + static_cast<long>(end), 1);
  return true;
}

bool readEdges(Scanner& in, MeshComponentStore& s, long long first, long long last) {
  const size_t count = static_cast<size_t>(last - first + 1);
  const size_t end = static_cast<size_t>(last) + 1;
  if (!roomFor(s.edgeSet.size(), end, count)) return false;
  const size_t had = s.edgeSet.size();
  std::vector<int> overwritten;
  if (static_cast<size_t>(first) < had)
    overwritten.assign(s.edges.begin() + static_cast<long>(3 * static_cast<size_t>(first)),
                       s.edges.begin() + static_cast<long>(3 * std::min(end, had)));
  if (had < end) s.edges.resize(3 * end, 0);
  int* out = s.edges.data() + 3 * static_cast<size_t>(first);
  const bool ok = readValues(in, out, 3 * count, readInt);
  if (!ok || !in.done()) {
    s.edges.resize(3 * had);
    std::copy(overwritten.begin(), overwritten.end(), s.edges.begin() + static_cast<long>(3 * static_cast<size_t>(first)));
    return false;
  }
  if (s.edgeSet.size() < end) s.edgeSet.resize(end, 0);
  std::fill(s.edgeSet.begin() + first, s.edgeSet.begin() + static_cast<long>(end), 1);
  return true;
}

// Faces "f n e ... [mu set n uv ...] [fc n c ...] ...", appended after the
// faces read so far; holes ("h") are not read here. A refused face puts
// the faces back as they were.
bool readFaces(Scanner& in, MeshComponentStore& s, long long first, long long last) {
  if (static_cast<size_t>(first) + 1 != s.faceStart.size()) return false;
  const size_t count = static_cast<size_t>(last - first + 1);
  const size_t faces = s.faceStart.size(), corners = s.faceEdges.size();
  std::map<int, size_t> setsBefore;
  for (const auto& [set, flat] : s.faceUvs) setsBefore[set] = flat.size();
  auto undo = [&] {
    s.faceStart.resize(faces);
    s.faceEdges.resize(corners);
    for (auto it = s.faceUvs.begin(); it != s.faceUvs.end();) {
      auto before = setsBefore.find(it->first);
      if (before == setsBefore.end()) {
        it = s.faceUvs.erase(it);
      } else {
        it->second.resize(before->second);
        ++it;
      }
    }
    return false;
  };
  s.faceStart.reserve(faces + count);
  s.faceEdges.reserve(corners + 4 * count);
  // Appends k integers that an int holds; k is at most 1 << 20.
  auto ints = [&](std::vector<int>& out, long long k) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(k));
    return readValues(in, out.data() + at, static_cast<size_t>(k), readInt);
  };
  std::vector<int> skipped;
  // The UV ids of the set the previous face named: faces name the same
  // set, face after face.
  int lastSet = -1;
  std::vector<int>* lastFlat = nullptr;
  for (size_t f = 0; f < count; ++f) {
    long long n;
    if (in.nextWord() != Scanner::kFace) return undo();
    in.take(Scanner::kFace);
    if (!in.integer(n) || n < 0 || n > (1 << 20)) return undo();
    const size_t start = s.faceEdges.size();
    if (!ints(s.faceEdges, n)) return undo();
    s.faceStart.push_back(static_cast<int>(s.faceEdges.size()));
    for (Scanner::Word w = in.nextWord(); w != Scanner::kNone && w != Scanner::kFace; w = in.nextWord()) {
      in.take(w);
      long long set = 0, k;
      if (w == Scanner::kHole) return undo();  // holes: read the usual way
      if ((w == Scanner::kMapUv || w == Scanner::kMapColor) && !in.integer(set)) return undo();
      if (!in.integer(k) || k < 0 || k > (1 << 20)) return undo();
      if (w == Scanner::kMapUv) {
        if (set < 0 || set > 1024 || k > n) return undo();
        if (!lastFlat || set != lastSet) {
          lastFlat = &s.faceUvs[static_cast<int>(set)];
          lastSet = static_cast<int>(set);
          lastFlat->reserve(corners + 4 * count);
        }
        std::vector<int>& flat = *lastFlat;
        flat.resize(start, -1);
        if (!ints(flat, k)) return undo();
        flat.resize(s.faceEdges.size(), -1);
      } else {
        skipped.clear();
        if (!ints(skipped, k)) return undo();
      }
    }
  }
  if (!in.done()) return undo();
  // Sets the faces did not all name have no UVs there.
  for (auto& [set, flat] : s.faceUvs) flat.resize(s.faceEdges.size(), -1);
  return true;
}

}  // namespace

bool readMeshComponentStatement(Host& h, const std::string& text, size_t begin, size_t* end) {
  Scanner in(text, begin);
  if (!in.is("setAttr")) return false;
  std::string type, plug;
  auto flags = [&] {
    // Flags are "-" and a letter; a value may be a negative number.
    while (in.peekFlag()) {
      if (in.is("-s") || in.is("-ch")) {
        long long ignored;
        if (!in.integer(ignored)) return false;
      } else if (in.is("-type")) {
        if (!in.quoted(type)) return false;
      } else {
        return false;
      }
    }
    return true;
  };
  if (!flags() || !in.quoted(plug) || !flags()) return false;
  Part part = Part::None;
  int set = 0;
  long long first = 0, last = 0;
  if (!parsePlug(plug, part, set, first, last)) return false;
  const bool typeOk = (part == Part::Faces && type == "polyFaces") || (part == Part::Edges && type.empty()) ||
                      (part == Part::UvPoints && type == "float2") ||
                      ((part == Part::Vertices || part == Part::Tweaks || part == Part::Normals) &&
                       (type.empty() || type == "float3"));
  if (!typeOk || last - first >= (1 << 24)) return false;
  // The node the relative plug names: the first selected, a mesh.
  const auto items = Access::items(h.selection);
  if (items.empty()) return false;
  NodePtr n = nodeOf(items.front().node);
  if (!n || !n->alive || !n->type || n->type->name != "mesh") return false;
  const char* root = part == Part::Vertices ? "vrts" : part == Part::Tweaks ? "pnts" : part == Part::Normals ? "normals"
                   : part == Part::Edges  ? "edge" : part == Part::Faces ? "face" : "uvSet";
  const AttributeData* rootAttr = rootNamed(*n, root);
  if (!rootAttr) return false;
  // Element values set before (a script's setAttr of one element) stay the
  // truth: the part is then read the usual way.
  const AttributeData* elements = part == Part::UvPoints ? uvPointsOf(*n) : rootAttr;
  for (const auto& [key, value] : n->values) {
    const AttributeData* a = key.first;
    if (!a || (a != elements && a->parent != elements)) continue;
    if (part != Part::UvPoints || (!key.second.empty() && key.second[0] == set)) return false;
  }
  if (!n->components) n->components = std::make_shared<MeshComponentStore>();
  MeshComponentStore& s = *n->components;
  // The readers check every value before they store any: a refused
  // statement leaves the store as it was.
  bool ok = false;
  switch (part) {
    case Part::Vertices: ok = readFloats(in, s.vertices, first, last); break;
    case Part::Tweaks: ok = readFloats(in, s.tweaks, first, last); break;
    case Part::Normals: ok = readFloats(in, s.normals, first, last); break;
    case Part::Edges: ok = readEdges(in, s, first, last); break;
    case Part::Faces: ok = readFaces(in, s, first, last); break;
    case Part::UvPoints: {
      PackedFloats& packed = s.uvPoints.emplace(set, PackedFloats{2, {}, {}}).first->second;
      ok = readFloats(in, packed, first, last);
      if (!ok && packed.count() == 0) s.uvPoints.erase(set);
      break;
    }
    case Part::None: break;
  }
  if (!ok) {
    // The statement goes the usual way; what the store holds of the
    // attribute becomes element values first, so both meet in one place.
    spillMeshComponents(*n, rootAttr);
    return false;
  }
  *end = in.position();
  ++n->edits;
  ++h.graphEdits;
  if (!h.callbacks.empty()) {
    PlugRef p;
    p.node = n;
    p.attr = rootAttr;
    p.indices.assign(1, static_cast<int>(first));
    notifyAttributeSet(h, p);
  }
  return true;
}

// ---- The mesh -------------------------------------------------------------------------------------

namespace {

// The values of a numeric child over one array level: index -> value.
std::map<int, double> column(const NodeData& n, const AttributeData* leaf, const std::vector<int>& prefix) {
  std::map<int, double> out;
  if (!leaf) return out;
  for (const auto& [key, value] : n.values) {
    if (key.first != leaf || key.second.size() != prefix.size() + 1) continue;
    if (!std::equal(prefix.begin(), prefix.end(), key.second.begin())) continue;
    out[key.second.back()] = value.num;
  }
  return out;
}

bool denseSize(const std::map<int, double>& m, size_t& n) {
  if (m.empty()) {
    n = 0;
    return true;
  }
  const int last = m.rbegin()->first;
  if (last < 0 || static_cast<size_t>(last) > 2 * m.size() + 1024) return false;
  n = static_cast<size_t>(last) + 1;
  return true;
}

// An array of numeric compounds as element values: into packed form.
bool packedFromValues(const NodeData& n, const AttributeData* compound, std::vector<int> prefix, int width,
                      PackedFloats& out) {
  out.width = width;
  std::vector<std::map<int, double>> columns;
  size_t count = 0;
  for (int c = 0; c < width; ++c) {
    columns.push_back(column(n, childOf(compound, static_cast<size_t>(c)), prefix));
    size_t k;
    if (!denseSize(columns.back(), k)) return false;
    count = std::max(count, k);
  }
  out.values.assign(count * static_cast<size_t>(width), 0.0f);
  out.set.assign(count, 0);
  for (int c = 0; c < width; ++c)
    for (const auto& [i, v] : columns[static_cast<size_t>(c)]) {
      if (i < 0 || static_cast<size_t>(i) >= count) continue;
      out.values[static_cast<size_t>(i) * static_cast<size_t>(width) + static_cast<size_t>(c)] = static_cast<float>(v);
      out.set[static_cast<size_t>(i)] = 1;
    }
  return true;
}

}  // namespace

bool hasMeshComponents(const NodeData& n) {
  if (n.components && (n.components->vertices.count() > 0 || n.components->faceStart.size() > 1)) return true;
  const AttributeData* vrts = rootNamed(n, "vrts");
  const AttributeData* face = rootNamed(n, "face");
  for (const auto& [key, value] : n.values) {
    const AttributeData* a = key.first;
    if (face && a == face) return true;
    if (vrts && a && a->parent == vrts) return true;
  }
  return false;
}

std::shared_ptr<MeshGeometry> geometryFromComponents(Host& h, const NodePtr& node) {
  const NodeData& n = *node;
  static const MeshComponentStore none;
  const MeshComponentStore& s = n.components ? *n.components : none;
  auto g = std::make_shared<MeshGeometry>();

  // Vertices and their tweaks.
  PackedFloats vertices, tweaks;
  const PackedFloats* v = &s.vertices;
  if (v->count() == 0) {
    if (!packedFromValues(n, rootNamed(n, "vrts"), {}, 3, vertices)) {
      h.append(LogKind::Warning, "The mesh " + n.name + " has vertex indices far past its vertices: it is left empty.");
      return g;
    }
    v = &vertices;
  }
  g->points.assign(v->values.begin(), v->values.end());
  const PackedFloats* t = &s.tweaks;
  if (t->count() == 0 && packedFromValues(n, rootNamed(n, "pnts"), {}, 3, tweaks)) t = &tweaks;
  for (size_t i = 0; i < t->count() && i < v->count(); ++i)
    for (size_t c = 0; c < 3; ++c) g->points[3 * i + c] += t->values[3 * i + c];

  // Edges.
  if (!s.edgeSet.empty()) {
    g->edges.resize(s.edgeSet.size());
    for (size_t i = 0; i < s.edgeSet.size(); ++i) g->edges[i] = {s.edges[3 * i], s.edges[3 * i + 1], s.edges[3 * i + 2]};
  } else if (const AttributeData* edge = rootNamed(n, "edge")) {
    PackedFloats packed;
    std::map<int, double> e1 = column(n, childOf(edge, 0), {}), e2 = column(n, childOf(edge, 1), {}),
                          eh = column(n, childOf(edge, 2), {});
    size_t count = 0;
    if (!denseSize(e1, count)) count = 0;
    g->edges.assign(count, {0, 0, 0});
    for (const auto& [i, x] : e1) g->edges[static_cast<size_t>(i)][0] = static_cast<int>(x);
    for (const auto& [i, x] : e2)
      if (static_cast<size_t>(i) < count) g->edges[static_cast<size_t>(i)][1] = static_cast<int>(x);
    for (const auto& [i, x] : eh)
      if (static_cast<size_t>(i) < count) g->edges[static_cast<size_t>(i)][2] = static_cast<int>(x);
  }

  // Faces, in index order, and their UVs by set.
  // set -> per face-vertex: the store's own, or those of the element values.
  std::map<int, std::vector<int>> faceUvValues;
  const std::map<int, std::vector<int>>* faceUvs = &faceUvValues;
  if (s.faceStart.size() > 1) {
    const size_t faces = s.faceStart.size() - 1;
    g->counts.resize(faces);
    for (size_t f = 0; f < faces; ++f) g->counts[f] = s.faceStart[f + 1] - s.faceStart[f];
    g->faceEdges = s.faceEdges;
    faceUvs = &s.faceUvs;
  } else if (const AttributeData* face = rootNamed(n, "face")) {
    for (const auto& [key, value] : n.values) {
      if (key.first != face || key.second.size() != 1) continue;
      auto* d = value.obj.data() ? static_cast<DataObject*>(value.obj.data().get()) : nullptr;
      if (!d || !d->payload || d->str != "polyFaces") continue;
      const PolyFace* pf = static_cast<const PolyFace*>(d->payload.get());
      const size_t start = g->faceEdges.size();
      g->counts.push_back(static_cast<int>(pf->edges.size()));
      g->faceEdges.insert(g->faceEdges.end(), pf->edges.begin(), pf->edges.end());
      for (auto& [set, flat] : faceUvValues) flat.resize(g->faceEdges.size(), -1);
      for (const auto& [set, ids] : pf->uvs) {
        std::vector<int>& flat = faceUvValues[set];
        flat.resize(g->faceEdges.size(), -1);
        for (size_t k = 0; k < ids.size() && k < pf->edges.size(); ++k) flat[start + k] = ids[k];
      }
    }
  }
  std::string why;
  if (!resolveFaces(*g, &why)) {
    h.append(LogKind::Warning, "The mesh " + n.name + " is left without faces: " + why + ".");
    g->faceEdges.clear();
    g->counts.clear();
    g->connects.clear();
    faceUvValues.clear();
    faceUvs = &faceUvValues;
  }

  // UV sets: names and points per set, ids per face-vertex.
  std::set<int> sets;
  for (const auto& [set, packed] : s.uvPoints) sets.insert(set);
  for (const auto& [set, ids] : *faceUvs) sets.insert(set);
  const AttributeData* uvSet = rootNamed(n, "uvSet");
  const AttributeData* uvsn = nullptr;
  if (uvSet)
    for (const auto& c : uvSet->children)
      if (c->name == "uvSetName") uvsn = c.get();
  for (const auto& [key, value] : n.values)
    if (key.first && uvSet && key.first->root() == uvSet && !key.second.empty()) sets.insert(key.second[0]);
  for (int set : sets) {
    MeshUvSet out;
    auto it = uvsn ? n.values.find({uvsn, {set}}) : n.values.end();
    out.name = it != n.values.end() ? it->second.str : "map" + std::to_string(set + 1);
    PackedFloats fromValues;
    const PackedFloats* points = nullptr;
    auto stored = s.uvPoints.find(set);
    if (stored != s.uvPoints.end()) points = &stored->second;
    else if (packedFromValues(n, uvPointsOf(n), {set}, 2, fromValues)) points = &fromValues;
    if (points) {
      out.u.resize(points->count());
      out.v.resize(points->count());
      for (size_t i = 0; i < points->count(); ++i) {
        out.u[i] = points->values[2 * i];
        out.v[i] = points->values[2 * i + 1];
      }
    }
    out.faceVertexUvs.assign(g->connects.size(), -1);
    auto ids = faceUvs->find(set);
    if (ids != faceUvs->end())
      for (size_t k = 0; k < out.faceVertexUvs.size() && k < ids->second.size(); ++k) {
        const int id = ids->second[k];
        out.faceVertexUvs[k] = id >= 0 && static_cast<size_t>(id) < out.u.size() ? id : -1;
      }
    g->uvSets.push_back(std::move(out));
  }
  // The current set, when the file names one the mesh has.
  if (const AttributeData* current = rootNamed(n, "currentUVSet")) {
    auto it = n.values.find({current, {}});
    if (it != n.values.end() && g->uvSet(it->second.str)) g->currentUvSet = it->second.str;
  }

  // Normals per face-vertex, in face order.
  PackedFloats normalValues;
  const PackedFloats* normals = &s.normals;
  if (normals->count() == 0 && packedFromValues(n, rootNamed(n, "normals"), {}, 3, normalValues)) normals = &normalValues;
  if (normals->count() > 0) {
    g->normals.assign(3 * g->connects.size(), 1e20f);
    for (size_t i = 0; i < normals->count() && i < g->connects.size(); ++i) {
      if (!normals->set[i]) continue;
      for (size_t c = 0; c < 3; ++c) g->normals[3 * i + c] = normals->values[3 * i + c];
    }
  }
  return g;
}

}  // namespace detail
}  // namespace mayahost
