#include "files/xz_size.h"

#include <lzma.h>

#include <algorithm>
#include <cstdint>

namespace kvl {

namespace {

// The strongest preset, with the dictionary cut to the input's length.
bool strongestOptions(std::size_t inputLength, lzma_options_lzma& options) {
    if (lzma_lzma_preset(&options, 9 | LZMA_PRESET_EXTREME)) return false;
    const auto length =
        static_cast<std::uint32_t>(std::min<std::size_t>(inputLength, options.dict_size));
    options.dict_size = std::max<std::uint32_t>(LZMA_DICT_SIZE_MIN, length);
    return true;
}

// Runs an encoder set up in `stream` over the bytes and counts what it writes, keeping it in
// `kept` when one is given. 0 when the encoder failed.
std::size_t countEncoded(lzma_stream& stream, std::span<const std::uint8_t> bytes,
                         std::vector<std::uint8_t>* kept = nullptr) {
    stream.next_in = bytes.data();
    stream.avail_in = bytes.size();
    std::uint8_t out[4096];
    std::size_t total = 0;
    lzma_ret status = LZMA_OK;
    while (status == LZMA_OK) {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        status = lzma_code(&stream, LZMA_FINISH);
        const std::size_t written = sizeof out - stream.avail_out;
        if (kept != nullptr) kept->insert(kept->end(), out, out + written);
        total += written;
    }
    lzma_end(&stream);
    return status == LZMA_STREAM_END ? total : 0;
}

}  // namespace

std::size_t xzCompressedSize(std::span<const std::uint8_t> bytes) {
    lzma_options_lzma options;
    if (!strongestOptions(bytes.size(), options)) return 0;
    const lzma_filter filters[] = {
        {LZMA_FILTER_LZMA2, &options},
        {LZMA_VLI_UNKNOWN, nullptr},
    };
    // The streaming encoder, as the xz tool uses it: its blocks carry no size fields.
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_stream_encoder(&stream, filters, LZMA_CHECK_NONE) != LZMA_OK) return 0;
    return countEncoded(stream, bytes);
}

std::vector<std::uint8_t> lzmaRawCompress(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    lzma_options_lzma options;
    if (!strongestOptions(bytes.size(), options)) return out;
    const lzma_filter filters[] = {
        {LZMA_FILTER_LZMA1, &options},
        {LZMA_VLI_UNKNOWN, nullptr},
    };
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) return out;
    if (countEncoded(stream, bytes, &out) == 0) out.clear();
    return out;
}

std::size_t lzmaRawSize(std::span<const std::uint8_t> bytes) {
    return lzmaRawCompress(bytes).size();
}

}  // namespace kvl
