#include "files/xz_size.h"

#include <lzma.h>

#include <algorithm>
#include <cstdint>

namespace kvl {

std::size_t xzCompressedSize(std::span<const std::uint8_t> bytes) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 9 | LZMA_PRESET_EXTREME)) return 0;
    const auto inputLength =
        static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), options.dict_size));
    options.dict_size = std::max<std::uint32_t>(LZMA_DICT_SIZE_MIN, inputLength);
    const lzma_filter filters[] = {
        {LZMA_FILTER_LZMA2, &options},
        {LZMA_VLI_UNKNOWN, nullptr},
    };

    // The streaming encoder, as the xz tool uses it: its blocks carry no size fields.
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_stream_encoder(&stream, filters, LZMA_CHECK_NONE) != LZMA_OK) return 0;
    stream.next_in = bytes.data();
    stream.avail_in = bytes.size();
    std::uint8_t out[4096];
    std::size_t total = 0;
    lzma_ret status = LZMA_OK;
    while (status == LZMA_OK) {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        status = lzma_code(&stream, LZMA_FINISH);
        total += sizeof out - stream.avail_out;
    }
    lzma_end(&stream);
    return status == LZMA_STREAM_END ? total : 0;
}

}  // namespace kvl
