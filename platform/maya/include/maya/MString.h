/*
 * Wraps a std::string that holds UTF-8 bytes, and adds conversions to and from numbers, searching,
 * splitting and substitution. Positions and sizes come in two units: the plain forms work in
 * bytes, the ones ending in W in characters, and an index from one family must not be passed to
 * the other once the text goes beyond ASCII. Operations that can fail return an MStatus and give
 * their result through the string itself or an out parameter.
 */
#pragma once
// A UTF-8 string, the host's string type.

#include <iosfwd>
#include <string>

#include <maya/MStatus.h>
#include <maya/MTypes.h>

// Used by reference only, so a caller of split needs the array's own header.
class MStringArray;

class OPENMAYA_EXPORT MString {
 public:
  MString() = default;
  MString(const char* text);
  MString(const char* text, int length);
  MString(const std::string& text);
  MString(const MString& other) = default;
  MString(MString&& other) noexcept = default;
  ~MString() = default;

  MString& operator=(const MString& other) = default;
  MString& operator=(MString&& other) noexcept = default;
  MString& operator=(const char* text);
  // Also takes integers: with no int overload, s = 5 converts 5 to double.
  MString& operator=(double value);

  MString& operator+=(const MString& other);
  MString& operator+=(const char* text);
  // The argument's type picks the overload: 'A' is appended as a character, 65 goes to the int
  // form.
  MString& operator+=(char c);
  MString& operator+=(double value);
  MString& operator+=(float value);
  MString& operator+=(int value);
  MString& operator+=(unsigned int value);
  MString& operator+=(long value);
  MString& operator+=(unsigned long value);
  MString operator+(const MString& other) const;
  MString operator+(const char* text) const;
  MString operator+(double value) const;
  // With only double and int here, a float promotes to double and a char to int, so + 'A' takes
  // this overload, unlike += 'A'. An unsigned or long argument fits neither better and needs a
  // cast.
  MString operator+(int value) const;

  bool operator==(const MString& o) const { return s_ == o.s_; }
  bool operator==(const char* o) const;
  bool operator!=(const MString& o) const { return s_ != o.s_; }
  bool operator!=(const char* o) const { return !(*this == o); }
  // Orders by byte value, not by language rules: "B" (66) comes before "a" (97).
  bool operator<(const MString& o) const { return s_ < o.s_; }
  bool operator>(const MString& o) const { return s_ > o.s_; }

  // Text access. asChar and asUTF8 are the same bytes.
  const char* asChar() const { return s_.c_str(); }
  const char* asChar(int& length) const;
  // The pointer belongs to this string and ends with its next change or its destruction, so don't
  // keep one taken from a temporary.
  const char* asUTF8() const { return s_.c_str(); }
  const char* asUTF8(int& length) const;
  MStatus set(const char* text);
  MStatus set(const char* text, int length);
  MStatus set(double value);
  MStatus set(double value, int precision);
  MStatus setUTF8(const char* text) { return set(text); }
  void clear() { s_.clear(); }

  // Bytes and characters (UTF-8 code points).
  unsigned int length() const { return static_cast<unsigned int>(s_.size()); }
  // For "é", two bytes in UTF-8, length() is 2 and this is 1.
  unsigned int numChars() const;
  bool isEmpty() const { return s_.empty(); }

  // Byte-indexed, end inclusive, as the host has them.
  MString substring(int start, int end) const;
  // Character-indexed forms.
  MString substringW(int start, int end) const;
  int index(char c) const;
  int rindex(char c) const;
  // A char holds one byte, so a character beyond ASCII has to be searched for with this form.
  int indexW(const MString& text) const;
  int indexW(char c) const;
  int rindexW(const MString& text) const;
  int rindexW(char c) const;
  MStatus split(char separator, MStringArray& out) const;
  MString toLowerCase() const;
  MString toUpperCase() const;
  // Changes this string in place and returns a status, whereas toLowerCase and toUpperCase are
  // const and return a new string.
  MStatus substitute(const MString& from, const MString& to);
  MStatus substituteFirst(const MString& from, const MString& to);
  MString expandEnvironmentVariablesAndTilde(MStatus* status = nullptr) const;

  // Numbers: the value the text starts with. isInt/isFloat test the whole text.
  int asInt() const;
  short asShort() const;
  unsigned int asUnsigned() const;
  float asFloat() const;
  double asDouble() const;
  bool isInt() const;
  bool isShort() const;
  bool isUnsigned() const;
  bool isFloat() const;
  bool isDouble() const;

  // Replaces "^1s" ... "^9s" of fmt by the arguments.
  MStatus format(const MString& fmt, const MString& arg1 = MString(), const MString& arg2 = MString(),
                 const MString& arg3 = MString(), const MString& arg4 = MString(),
                 const MString& arg5 = MString(), const MString& arg6 = MString(),
                 const MString& arg7 = MString(), const MString& arg8 = MString(),
                 const MString& arg9 = MString());

  // Our own convenience: the text as a std::string.
  const std::string& str() const { return s_; }

 private:
  // May contain zero bytes when built from a std::string; length() counts them, but C functions
  // reading asChar() stop at the first.
  std::string s_;
};

// A free function because the left operand is a plain C string, which the member operators cannot
// take.
OPENMAYA_EXPORT MString operator+(const char* text, const MString& s);
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MString& s);
