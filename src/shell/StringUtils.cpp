/*
 * Stateless conversions between narrow, wide and quoted text. Bad input is answered in two ways:
 * parseInteger throws a character pointer, while toWide gives an empty string. toWide and fromWide
 * treat one wide character as one whole code point, which relies on the 32-bit wchar_t of Linux.
 */
#include "shell/StringUtils.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

MString makeMString(const char* characters, int length) {
  if (!characters || length <= 0) return MString();
  return MString(characters, length);
}

std::string replaceChars(const std::string& text, const std::string& set, char replacement) {
  std::string out = text;
  if (set.empty()) return out;
  // The search resumes behind the replaced character, so the loop ends even when the replacement
  // itself belongs to the set.
  for (std::size_t pos = out.find_first_of(set); pos != std::string::npos; pos = out.find_first_of(set, pos + 1))
    out[pos] = replacement;
  return out;
}

std::vector<std::wstring> splitString(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    if (end == std::wstring::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    // For "a,,b" split at commas the pieces are "a", "" and "b". After a trailing separator start
    // equals the text's size, where substr still returns an empty piece instead of throwing.
    start = end + 1;
  }
}

// wcstol skips leading blanks and takes a sign, so " -12" gives -12, but "12 " leaves a character
// over and throws. Callers must catch a const char*, not a std::exception.
int parseInteger(const std::wstring& text) {
  const wchar_t* begin = text.c_str();
  wchar_t* end = nullptr;
  errno = 0;
  long value = std::wcstol(begin, &end, 10);
  // A NUL inside the text also leaves characters over.
  if (end != begin + text.size()) throw "invalid_string";
  // A 64-bit long holds 2147483648 without ERANGE, hence the separate check against the int
  // limits. Leftover characters are tested first, so an oversized number with a trailing letter
  // reports "invalid_string".
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) throw "overflow";
  return static_cast<int>(value);
}

std::string melStringLiteral(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

MString melStringLiteral(const MString& text) { return MString(melStringLiteral(text.str())); }

std::string pythonStringLiteral(const std::string& text) {
  std::string out = "\"";
  // The unsigned type matters: with a signed char, UTF-8 bytes from 0x80 up would be negative,
  // fall below 0x20 and be escaped.
  for (unsigned char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char code[8];
          // Python reads exactly two digits after \x, so a digit that follows in the text is not
          // drawn into the escape. The four characters and the terminator fit the buffer.
          std::snprintf(code, sizeof code, "\\x%02x", c);
          out += code;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The lead byte gives the number of continuation bytes, and each of those adds six bits. E2 82 AC
// starts with 2, becomes 0x82 and ends as 0x20AC.
std::wstring toWide(const std::string& text) {
  std::wstring out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    unsigned long code = 0;
    std::size_t extra = 0;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      code = c & 0x07;
      extra = 3;
    } else {
      return std::wstring();
    }
    // The index i + extra is that of the sequence's last byte; a sequence cut off by the end of
    // the text is refused before the loop reads past it.
    if (i + extra >= text.size() && extra > 0) return std::wstring();
    for (std::size_t k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return std::wstring();
      code = (code << 6) | (d & 0x3F);
    }
    out += static_cast<wchar_t>(code);
    i += extra + 1;
  }
  return out;
}

// The reverse of toWide, choosing one to four bytes by the size of the code: 0x20AC lies below
// 0x10000 and becomes E2 82 AC.
std::string fromWide(const std::wstring& text) {
  std::string out;
  for (wchar_t wc : text) {
    auto c = static_cast<unsigned long>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
