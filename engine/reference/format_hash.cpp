#include "engine/reference/format_hash.h"

namespace kvl::reference {

// Each step modulo 2^32, as the document writes it.
std::uint32_t formatHash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

std::uint32_t formatHash3(std::uint32_t seed, std::uint32_t i, std::uint32_t j) {
    return formatHash(i + formatHash(j + formatHash(seed + 0x9E3779B9u)));
}

}  // namespace kvl::reference
