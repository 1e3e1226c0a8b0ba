/*
 * Folds bytes, or a 64-bit value split into bytes, into a running 64-bit hash in which the
 * position of each byte counts; the result depends on the hash passed in, so calls can be chained.
 */
#include "context/StateHash.h"

namespace {

constexpr std::uint64_t kMultiplier = 0x1fffffffffffffffull;  // 2^61 - 1

std::uint64_t rotateRight17(std::uint64_t h) { return (h >> 17) | (h << 47); }

}  // namespace

std::uint64_t mixHash(std::uint64_t h, const void* data, std::size_t n) {
  if (!data) return rotateRight17(h) ^ ((h + static_cast<std::uint64_t>(n)) * kMultiplier);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    // A signed 32-bit sum, sign-extended to 64 bits.
    const std::int32_t term = static_cast<std::int32_t>(bytes[i]) + static_cast<std::int32_t>(i) + 1;
    const std::uint64_t extended = static_cast<std::uint64_t>(static_cast<std::int64_t>(term));
    h = rotateRight17(h) ^ ((h + extended) * kMultiplier);
  }
  return h;
}

std::uint64_t mixHash64(std::uint64_t h, std::uint64_t value) {
  unsigned char bytes[8];
  // Shifting rather than copying memory gives the same bytes on hosts of either byte order.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  return mixHash(h, bytes, sizeof bytes);
}
