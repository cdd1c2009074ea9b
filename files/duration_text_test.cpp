#include "files/duration_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace kvl {
namespace {

TEST(AboutDuration, RoundsToTheNearestUnitAndNamesItInTheRightNumber) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "about 1 second"},
        {-3, "about 1 second"},
        {std::numeric_limits<double>::quiet_NaN(), "about 1 second"},
        {1.4, "about 1 second"},
        {10.6, "about 11 seconds"},
        {59.4, "about 59 seconds"},
        {59.6, "about 1 minute"},
        {89, "about 1 minute"},
        {91, "about 2 minutes"},
        {64 * 60, "about 64 minutes"},
        {119.4 * 60, "about 119 minutes"},
        {119.6 * 60, "about 2 hours"},
        {5.4 * 3600, "about 5 hours"},
        {std::numeric_limits<double>::infinity(), "about 1000000 hours"},
    };
    for (const auto& c : cases) EXPECT_EQ(aboutDuration(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace kvl
