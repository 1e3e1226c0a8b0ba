/*
 * Implements a string class on top of one std::string of bytes. Positions come in two kinds: plain
 * methods such as substring and index count bytes, while numChars and the methods ending in W
 * count UTF-8 characters, converting through charOffset and charIndexOfByte. Numbers are written
 * through formatDouble, snprintf or std::to_string and read back with strtol, strtoul and strtod.
 * The "is" tests judge the whole text, whereas the "as" conversions take whatever number it starts
 * with. A null char pointer acts as empty text.
 */
#include <maya/MString.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>

#include <maya/MStringArray.h>

namespace {

// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 is written as "0.3".
// Trailing zeros are dropped, so 2.0 gives "2".
std::string formatDouble(double v) {
  std::ostringstream os;
  os.precision(15);
  os << v;
  return os.str();
}

// Byte offset of the n-th UTF-8 character (size() when past the end).
size_t charOffset(const std::string& s, int n) {
  size_t i = 0;
  int count = 0;
  while (i < s.size() && count < n) {
    // Steps over one byte and then over its continuation bytes (those of the form 10xxxxxx), so
    // the offset lands on the start of a character. For the bytes C3 A9 61, n = 1 gives offset 2.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return i;
}

// The reverse of charOffset: it counts the bytes before the given one that start a character. In
// C3 A9 61, byte 2 is character 1.
int charIndexOfByte(const std::string& s, size_t byte) {
  int count = 0;
  for (size_t i = 0; i < byte && i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++count;
  return count;
}

// Accepts one number with optional white space on both sides; empty or blank text is not a number,
// and neither is "12abc".
bool parseWhole(const std::string& s, bool integer) {
  const char* b = s.c_str();
  while (*b && std::isspace(static_cast<unsigned char>(*b))) ++b;
  if (!*b) return false;
  char* end = nullptr;
  errno = 0;
  if (integer) {
    long v = std::strtol(b, &end, 10);
    // Where long has 64 bits, strtol reads 2147483648 without an error, so the 32-bit range is
    // tested by hand.
    if (errno == ERANGE || v < -2147483648L || v > 2147483647L) return false;
  } else {
    // strtod also takes forms such as "1e3", "inf" and "nan", so these count as numbers here.
    std::strtod(b, &end);
  }
  while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  return *end == '\0' && end != b;
}

}  // namespace

MString::MString(const char* text) : s_(text ? text : "") {}
// A negative length counts as zero. Otherwise exactly that many bytes are copied, zeros included,
// so the buffer must be at least that long.
MString::MString(const char* text, int length) : s_(text ? std::string(text, static_cast<size_t>(std::max(length, 0))) : "") {}
MString::MString(const std::string& text) : s_(text) {}

MString& MString::operator=(const char* text) {
  s_ = text ? text : "";
  return *this;
}
MString& MString::operator=(double value) {
  s_ = formatDouble(value);
  return *this;
}

MString& MString::operator+=(const MString& other) { s_ += other.s_; return *this; }
MString& MString::operator+=(const char* text) { if (text) s_ += text; return *this; }
MString& MString::operator+=(char c) { s_ += c; return *this; }
MString& MString::operator+=(double value) { s_ += formatDouble(value); return *this; }
// The float is widened first and then written with 15 digits, so 0.1f appends "0.100000001490116".
MString& MString::operator+=(float value) { s_ += formatDouble(value); return *this; }
MString& MString::operator+=(int value) { s_ += std::to_string(value); return *this; }
MString& MString::operator+=(unsigned int value) { s_ += std::to_string(value); return *this; }
MString& MString::operator+=(long value) { s_ += std::to_string(value); return *this; }
MString& MString::operator+=(unsigned long value) { s_ += std::to_string(value); return *this; }

MString MString::operator+(const MString& other) const { MString r(*this); r += other; return r; }
MString MString::operator+(const char* text) const { MString r(*this); r += text; return r; }
MString MString::operator+(double value) const { MString r(*this); r += value; return r; }
MString MString::operator+(int value) const { MString r(*this); r += value; return r; }

bool MString::operator==(const char* o) const { return s_ == (o ? o : ""); }

// The length is in bytes, not characters, and the pointer holds only until the string is changed
// or destroyed.
const char* MString::asChar(int& length) const {
  length = static_cast<int>(s_.size());
  return s_.c_str();
}
const char* MString::asUTF8(int& length) const { return asChar(length); }

MStatus MString::set(const char* text) { s_ = text ? text : ""; return MS::kSuccess; }
MStatus MString::set(const char* text, int length) {
  s_ = text ? std::string(text, static_cast<size_t>(std::max(length, 0))) : "";
  return MS::kSuccess;
}
MStatus MString::set(double value) { s_ = formatDouble(value); return MS::kSuccess; }
MStatus MString::set(double value, int precision) {
  char buf[64];
  // The precision is clamped to 0 through 30, so -1 acts as 0 and 2.7 becomes "3".
  std::snprintf(buf, sizeof buf, "%.*f", std::max(0, std::min(precision, 30)), value);
  s_ = buf;
  return MS::kSuccess;
}

unsigned int MString::numChars() const {
  return static_cast<unsigned int>(charIndexOfByte(s_, s_.size()));
}

// Both ends are inclusive byte positions and are clamped to the text: on "hello", (1, 3) gives
// "ell" and (-2, 99) gives the whole word.
MString MString::substring(int start, int end) const {
  int n = static_cast<int>(s_.size());
  start = std::max(start, 0);
  end = std::min(end, n - 1);
  if (start > end) return MString();
  return MString(s_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1)));
}

MString MString::substringW(int start, int end) const {
  if (start < 0) start = 0;
  if (end < start) return MString();
  size_t b = charOffset(s_, start);
  // The end is inclusive, so the cut falls at the start of the character after it; past the end,
  // charOffset stops at the size.
  size_t e = charOffset(s_, end + 1);
  return MString(s_.substr(b, e - b));
}

int MString::index(char c) const {
  size_t p = s_.find(c);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}
int MString::rindex(char c) const {
  size_t p = s_.rfind(c);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}
// The search runs on bytes. Valid UTF-8 text can only match at the start of a character, so the
// byte position converts exactly.
int MString::indexW(const MString& text) const {
  size_t p = s_.find(text.s_);
  return p == std::string::npos ? -1 : charIndexOfByte(s_, p);
}
int MString::indexW(char c) const {
  size_t p = s_.find(c);
  return p == std::string::npos ? -1 : charIndexOfByte(s_, p);
}
int MString::rindexW(const MString& text) const {
  size_t p = s_.rfind(text.s_);
  return p == std::string::npos ? -1 : charIndexOfByte(s_, p);
}
int MString::rindexW(char c) const {
  size_t p = s_.rfind(c);
  return p == std::string::npos ? -1 : charIndexOfByte(s_, p);
}

// Empty pieces are dropped: splitting "a,,b," at the comma gives just "a" and "b".
MStatus MString::split(char separator, MStringArray& out) const {
  out.clear();
  std::string cur;
  for (char c : s_) {
    if (c == separator) {
      if (!cur.empty()) out.append(MString(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.append(MString(cur));
  return MS::kSuccess;
}

// Works byte by byte, so in the default C locale only ASCII letters change and multi-byte
// characters pass through whole.
MString MString::toLowerCase() const {
  std::string r = s_;
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return MString(r);
}
MString MString::toUpperCase() const {
  std::string r = s_;
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return MString(r);
}

// An empty search text would match without moving forward and loop forever, so it is refused.
// Inserted text is not searched again: replacing "a" with "aa" in "aba" gives "aabaa". The result
// is built aside, so either argument may be this string.
MStatus MString::substitute(const MString& from, const MString& to) {
  if (from.s_.empty()) return MS::kInvalidParameter;
  std::string r;
  size_t pos = 0;
  for (;;) {
    size_t p = s_.find(from.s_, pos);
    if (p == std::string::npos) break;
    r += s_.substr(pos, p - pos);
    r += to.s_;
    pos = p + from.s_.size();
  }
  r += s_.substr(pos);
  s_ = r;
  return MS::kSuccess;
}

// Finding no match still counts as success and leaves the text as it was.
MStatus MString::substituteFirst(const MString& from, const MString& to) {
  if (from.s_.empty()) return MS::kInvalidParameter;
  size_t p = s_.find(from.s_);
  if (p != std::string::npos) s_.replace(p, from.s_.size(), to.s_);
  return MS::kSuccess;
}

// A leading tilde becomes HOME, and $NAME or ${NAME} becomes that variable's value, or nothing
// when it is unset. Values are copied in without being expanded again.
MString MString::expandEnvironmentVariablesAndTilde(MStatus* status) const {
  std::string r;
  size_t i = 0;
  if (!s_.empty() && s_[0] == '~') {
    const char* home = std::getenv("HOME");
    r += home ? home : "";
    i = 1;
  }
  while (i < s_.size()) {
    if (s_[i] == '$') {
      size_t j = i + 1;
      bool braced = j < s_.size() && s_[j] == '{';
      if (braced) ++j;
      size_t k = j;
      while (k < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[k])) || s_[k] == '_')) ++k;
      std::string var = s_.substr(j, k - j);
      if (braced && k < s_.size() && s_[k] == '}') ++k;
      const char* v = var.empty() ? nullptr : std::getenv(var.c_str());
      // A dollar sign with no name after it is kept as text, so "a$-b" and "${}" come through
      // unchanged.
      if (var.empty()) r += s_.substr(i, k - i);
      else r += v ? v : "";
      i = k == i ? i + 1 : k;
    } else {
      r += s_[i++];
    }
  }
  if (status) *status = MS::kSuccess;
  return MString(r);
}

// Reads the leading number and ignores the rest, so "12abc" gives 12 and "abc" gives 0; isInt
// tells whether the whole text is a number.
int MString::asInt() const { return static_cast<int>(std::strtol(s_.c_str(), nullptr, 10)); }
short MString::asShort() const { return static_cast<short>(asInt()); }
unsigned int MString::asUnsigned() const { return static_cast<unsigned int>(std::strtoul(s_.c_str(), nullptr, 10)); }
float MString::asFloat() const { return static_cast<float>(asDouble()); }
double MString::asDouble() const { return std::strtod(s_.c_str(), nullptr); }
bool MString::isInt() const { return parseWhole(s_, true); }
bool MString::isShort() const { return isInt() && asInt() >= -32768 && asInt() <= 32767; }
bool MString::isUnsigned() const { return isInt() && asInt() >= 0; }
bool MString::isFloat() const { return parseWhole(s_, false); }
bool MString::isDouble() const { return parseWhole(s_, false); }

// Replaces ^1s through ^9s with the matching argument and leaves anything else, such as ^0s, as
// written. Arguments are not scanned, so a placeholder inside one stays.
MStatus MString::format(const MString& fmt, const MString& a1, const MString& a2, const MString& a3,
                        const MString& a4, const MString& a5, const MString& a6, const MString& a7,
                        const MString& a8, const MString& a9) {
  const MString* args[] = {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
  const std::string& f = fmt.s_;
  std::string r;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '^' && i + 2 < f.size() && f[i + 1] >= '1' && f[i + 1] <= '9' && f[i + 2] == 's') {
      r += args[f[i + 1] - '1']->s_;
      i += 2;
    } else {
      r += f[i];
    }
  }
  // Assigned last, because the format or an argument may be this same string.
  s_ = r;
  return MS::kSuccess;
}

MString operator+(const char* text, const MString& s) { return MString(text) + s; }

std::ostream& operator<<(std::ostream& os, const MString& s) { return os << s.str(); }
