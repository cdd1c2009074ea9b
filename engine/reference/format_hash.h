#pragma once
// The hash every operator of version 16 draws its random values from (docs/format-16.md,
// section 2): one value's hash, and the lattice hash of a seed and a point.

#include <cstdint>

namespace kvl::reference {

std::uint32_t formatHash(std::uint32_t x);
std::uint32_t formatHash3(std::uint32_t seed, std::uint32_t i, std::uint32_t j);

}  // namespace kvl::reference
