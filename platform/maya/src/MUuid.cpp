/*
 * Holds a 16-byte identifier, reads and writes it as 36-character hexadecimal text, and makes
 * random ones. All zeros stands for "no identifier": the default constructor and a failed parse
 * leave that state, and valid() tests for it. Comparison is bytewise, which gives a total order
 * fit for sorted containers.
 */
#include <maya/MUuid.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

MUuid::MUuid() { std::memset(b_, 0, sizeof b_); }

MUuid::MUuid(const unsigned char bytes[16]) { std::memcpy(b_, bytes, sizeof b_); }

MUuid::MUuid(const MString& text, MStatus* status) {
  std::memset(b_, 0, sizeof b_);
  const std::string& s = text.str();
  // Parsed into a scratch buffer, so bad text leaves b_ at the zeros set above and not half
  // filled.
  unsigned char out[16];
  int n = 0;
  bool ok = s.size() == 36;
  for (size_t i = 0; ok && i < s.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      ok = s[i] == '-';
      continue;
    }
    int v = -1;
    char c = s[i];
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) { ok = false; break; }
    // The first digit of a pair is the high half: "4F" gives 0x40, then 0x4F.
    if (n % 2 == 0) out[n / 2] = static_cast<unsigned char>(v << 4);
    else out[n / 2] = static_cast<unsigned char>(out[n / 2] | v);
    ++n;
  }
  ok = ok && n == 32;
  if (ok) std::memcpy(b_, out, sizeof b_);
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
}

void MUuid::generate() {
  static std::mutex m;
  static std::mt19937_64 rng{std::random_device{}()};
  // The generator is shared by all threads and changes with each draw, so drawing needs the lock.
  std::lock_guard<std::mutex> lock(m);
  for (int i = 0; i < 16; i += 8) {
    unsigned long long v = rng();
    std::memcpy(b_ + i, &v, 8);
  }
  b_[6] = static_cast<unsigned char>((b_[6] & 0x0F) | 0x40);  // version 4
  b_[8] = static_cast<unsigned char>((b_[8] & 0x3F) | 0x80);  // variant 1
}

bool MUuid::valid() const {
  for (unsigned char c : b_)
    if (c) return true;
  return false;
}

void MUuid::get(unsigned char bytes[16]) const { std::memcpy(bytes, b_, sizeof b_); }

MString MUuid::asString() const {
  // The text takes 36 characters and a terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b_[0], b_[1],
                b_[2], b_[3], b_[4], b_[5], b_[6], b_[7], b_[8], b_[9], b_[10], b_[11], b_[12], b_[13],
                b_[14], b_[15]);
  return MString(buf);
}

MStatus MUuid::copy(const MUuid& other) {
  std::memcpy(b_, other.b_, sizeof b_);
  return MS::kSuccess;
}

bool MUuid::operator==(const MUuid& o) const { return std::memcmp(b_, o.b_, sizeof b_) == 0; }
bool MUuid::operator<(const MUuid& o) const { return std::memcmp(b_, o.b_, sizeof b_) < 0; }
