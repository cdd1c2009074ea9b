#include "editor/long_work.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

TEST(ProgressText, CountsTexturesAndTellsTheExpectedTimeOfLongWorkOnly) {
    const struct {
        int textures;
        double expectedSeconds;
        int done;
        const char* text;
    } cases[] = {
        {0, 0, 0, "Reading..."},
        {0, 500, 0, "Reading..."},
        {1, 0.5, 0, "0 of 1 texture done"},
        {128, 3, 12, "12 of 128 textures done"},
        {128, 10, 12, "12 of 128 textures done"},
        {128, 10.5, 12, "12 of 128 textures done\nExpected time: about 11 seconds in all"},
        {255, 64 * 60, 255, "255 of 255 textures done\nExpected time: about 64 minutes in all"},
    };
    for (const auto& c : cases) {
        LongWork work;
        work.textures = c.textures;
        work.expectedSeconds = c.expectedSeconds;
        EXPECT_EQ(progressText(work, c.done), c.text) << c.textures << " " << c.expectedSeconds;
    }
}

}  // namespace
}  // namespace kvl
