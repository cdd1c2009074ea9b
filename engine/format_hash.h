#pragma once
// The hash every operator of version 16 draws its random values from (docs/format-16.md,
// section 2): one value's hash, and the lattice hash of a seed and a point, each step modulo
// 2^32.

#include <cstdint>

namespace kvl {

constexpr std::uint32_t formatHash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}
constexpr std::uint32_t formatHash3(std::uint32_t seed, std::uint32_t i, std::uint32_t j) {
    return formatHash(i + formatHash(j + formatHash(seed + 0x9E3779B9u)));
}

}  // namespace kvl
