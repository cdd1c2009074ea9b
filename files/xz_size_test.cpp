#include "files/xz_size.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "testsupport/random_texture.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

// The sizes `xz -9e --check=none` gives these files: the same preset with its full dictionary,
// made by another program.
TEST(XzSize, MatchesTheStrongestPresetOfTheXzTool) {
    const struct {
        const char* file;
        std::size_t size;
    } cases[] = {
        {KVL_TESTDATA_DIR "/public.kvl", 1300},
        {KVL_TESTDATA_DIR "/large.kvl", 4388},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = readBytes(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        EXPECT_EQ(xzCompressedSize(bytes), c.size) << c.file;
    }
}

TEST(XzSize, RepetitionShrinksAndNoiseDoesNot) {
    Rng rng(5);
    std::vector<std::uint8_t> noise(3000);
    rng.fill(noise.data(), noise.size());
    EXPECT_GT(xzCompressedSize(noise), noise.size());
    EXPECT_LT(xzCompressedSize(std::vector<std::uint8_t>(100000, 'K')), 200u);
    EXPECT_GT(xzCompressedSize({}), 0u);  // a stream of nothing still has its header
}

// The raw data must be the bare LZMA1 stream: it decodes back to the input with the raw decoder
// and the same options, and it is smaller than the .xz container of the same bytes, down to a
// library of one tiny texture (which the container makes look larger than it is).
TEST(XzSize, RawLzmaDecodesBackAndHasNoContainer) {
    Rng rng(9);
    std::vector<std::uint8_t> noise(500);
    rng.fill(noise.data(), noise.size());
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {0x4C, 0x0F, 1, 6, 6, 1, 0, 0xFF, 0, 10, 20, 30},
        readBytes(KVL_TESTDATA_DIR "/public.kvl"),
        noise,
    };
    for (const std::vector<std::uint8_t>& input : inputs) {
        ASSERT_FALSE(input.empty());
        const std::vector<std::uint8_t> raw = lzmaRawCompress(input);
        ASSERT_FALSE(raw.empty());
        EXPECT_EQ(lzmaRawSize(input), raw.size());
        EXPECT_LT(raw.size(), xzCompressedSize(input)) << input.size() << " bytes";

        lzma_options_lzma options;
        ASSERT_FALSE(lzma_lzma_preset(&options, 9 | LZMA_PRESET_EXTREME));
        options.dict_size =
            std::max<std::uint32_t>(LZMA_DICT_SIZE_MIN, static_cast<std::uint32_t>(input.size()));
        const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream stream = LZMA_STREAM_INIT;
        ASSERT_EQ(lzma_raw_decoder(&stream, filters), LZMA_OK);
        std::vector<std::uint8_t> decoded(input.size() + 64);
        stream.next_in = raw.data();
        stream.avail_in = raw.size();
        stream.next_out = decoded.data();
        stream.avail_out = decoded.size();
        const lzma_ret status = lzma_code(&stream, LZMA_FINISH);
        decoded.resize(decoded.size() - stream.avail_out);
        lzma_end(&stream);
        EXPECT_EQ(status, LZMA_STREAM_END);
        EXPECT_EQ(decoded, input);
    }
}

}  // namespace
}  // namespace kvl
