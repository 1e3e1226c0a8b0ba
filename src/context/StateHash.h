#pragma once
// The mixing step of the state hashes that translated objects store and the
// render context folds into its scene state hash. A change detector within
// one run of the program: the bytes it mixes include host handles and
// matrices as they lie in memory, so values are never written anywhere.

#include <cstddef>
#include <cstdint>

// Folds n bytes into h: for each byte b[i], h = rotr(h, 17) xor
// ((h + (b[i] + i + 1)) * (2^61 - 1)) in unsigned 64-bit arithmetic, with
// b[i] + i + 1 formed as a signed 32-bit integer. Null data folds the count
// once instead: h = rotr(h, 17) xor ((h + n) * (2^61 - 1)).
std::uint64_t mixHash(std::uint64_t h, const void* data, std::size_t n);

// The eight bytes of a value, lowest first.
std::uint64_t mixHash64(std::uint64_t h, std::uint64_t value);
