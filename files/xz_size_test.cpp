#include "files/xz_size.h"

#include <gtest/gtest.h>
#include <lzma.h>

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

}  // namespace
}  // namespace kvl
