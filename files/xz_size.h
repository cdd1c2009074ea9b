#pragma once
// How small a library's bytes get under strong general-purpose compression: an estimate of
// what an executable packer makes of them.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvl {

// The length of the bytes as an .xz stream made with liblzma's strongest preset (9, extreme)
// and no integrity check, as `xz -9e --check=none` makes it, or 0 when compression failed. The
// dictionary is cut to the length of the input: a larger one finds nothing more and only costs
// memory (the preset's own would take some 700 MB).
std::size_t xzCompressedSize(std::span<const std::uint8_t> bytes);

}  // namespace kvl
