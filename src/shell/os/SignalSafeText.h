#pragma once
// A fixed-size text buffer that can be filled inside a signal handler: no
// allocation, no locale, no stdio. Text that does not fit is cut.

#include <cstddef>
#include <cstdint>

namespace os {

template <std::size_t Capacity>
class SignalSafeText {
 public:
  SignalSafeText& add(const char* text) {
    if (!text) return *this;
    while (*text && length_ + 1 < Capacity) data_[length_++] = *text++;
    data_[length_] = '\0';
    return *this;
  }
  SignalSafeText& add(char c) {
    if (length_ + 1 < Capacity) data_[length_++] = c;
    data_[length_] = '\0';
    return *this;
  }
  // Lowercase hexadecimal without prefix; at least minDigits digits.
  SignalSafeText& addHex(std::uint64_t value, int minDigits = 1) {
    char digits[16];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value & 0xf];
      value >>= 4;
    } while (value != 0 && count < 16);
    while (count < minDigits && count < 16) digits[count++] = '0';
    while (count > 0) add(digits[--count]);
    return *this;
  }
  SignalSafeText& addDecimal(std::uint64_t value) {
    char digits[20];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 && count < 20);
    while (count > 0) add(digits[--count]);
    return *this;
  }
  SignalSafeText& addSigned(std::int64_t value) {
    if (value < 0) {
      add('-');
      return addDecimal(static_cast<std::uint64_t>(-(value + 1)) + 1);
    }
    return addDecimal(static_cast<std::uint64_t>(value));
  }

  const char* text() const { return data_; }
  std::size_t length() const { return length_; }
  void clear() {
    length_ = 0;
    data_[0] = '\0';
  }

 private:
  char data_[Capacity] = {};
  std::size_t length_ = 0;
};

}  // namespace os
