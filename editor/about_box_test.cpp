#include "editor/about_box.h"

#include <gtest/gtest.h>

#include "generated/version.h"

namespace kvl {
namespace {

TEST(AboutBox, VersionTexts) {
    EXPECT_EQ(programVersionText(), std::string("Version: ") + ProgramVersion);
    EXPECT_EQ(kvtVersionText(), "KVT file versions: 15 (base) and 16");
    EXPECT_EQ(kvlVersionText(), "KVL file versions: 15 (base) and 16");
}

}  // namespace
}  // namespace kvl
