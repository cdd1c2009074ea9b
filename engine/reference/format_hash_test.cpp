#include "engine/reference/format_hash.h"

#include <gtest/gtest.h>

namespace kvl::reference {
namespace {

// The worked values of docs/format-16.md, section 2, and one more.
TEST(PlainHash, GivesTheDocumentsValues) {
    EXPECT_EQ(formatHash(1), 0x688990C0u);
    EXPECT_EQ(formatHash3(0, 0, 0), 0x944FB554u);
    EXPECT_EQ(formatHash3(0, 1, 0), 0x1ECE84A6u);
    EXPECT_EQ(formatHash3(7, 3, 5), 0xECAE474Fu);
    EXPECT_EQ(formatHash3(0, 2, 1), 0xFF0C29B0u);
}

}  // namespace
}  // namespace kvl::reference
