#pragma once
// How small a library's bytes get under strong general-purpose compression: an estimate of
// what an executable packer makes of them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvl {

// The length of the bytes as an .xz stream made with liblzma's strongest preset (9, extreme)
// and no integrity check, as `xz -9e --check=none` makes it, or 0 when compression failed. The
// dictionary is cut to the length of the input: a larger one finds nothing more and only costs
// memory (the preset's own would take some 700 MB).
std::size_t xzCompressedSize(std::span<const std::uint8_t> bytes);

// The length of the bytes as raw LZMA1 data at the same preset, with no container around it
// (no stream header, no block header, no index), or 0 when compression failed: what a packer
// that stores the bare LZMA data comes close to. The xz container adds some 30 bytes or more,
// which would make a small library look as if it grew under compression.
std::size_t lzmaRawSize(std::span<const std::uint8_t> bytes);
// Those raw LZMA1 bytes themselves (with the end mark, since no length is stored), empty when
// compression failed. lzma_raw_decoder with the same filter and options gives the input back.
std::vector<std::uint8_t> lzmaRawCompress(std::span<const std::uint8_t> bytes);

}  // namespace kvl
