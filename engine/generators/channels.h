#pragma once
// Generators that compute a line channel by channel write it through here: three planes of
// one byte per position become the line's red, green, blue triples.

#include <cstddef>
#include <cstdint>

namespace kvl {

// out[3v + c] = plane c [v] for v < count.
void interleaveChannels(const std::uint8_t* red, const std::uint8_t* green,
                        const std::uint8_t* blue, std::size_t count, std::uint8_t* out);

}  // namespace kvl
