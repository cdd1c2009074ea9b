#include "engine/text/font_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace kvl {
namespace {

std::string lowerBaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

struct FaceCase {
    const char* typeface;
    const char* substitute;      // the family that stands in here
    const char* substituteFile;  // its file name, lower case
    const char* realFile;        // part of the real face's file name, lower case
};

constexpr FaceCase kFaces[] = {
    {"Arial", "Liberation Sans", "liberationsans-regular.ttf", "arial"},
    {"Courier", "Liberation Mono", "liberationmono-regular.ttf", "cour"},
    {"Verdana", "DejaVu Sans", "dejavusans.ttf", "verdana"},
};

// A case by its typeface, for the test listing.
void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.typeface; }

class FontLookupFace : public testing::TestWithParam<FaceCase> {};

TEST_P(FontLookupFace, ResolvesToTheRealFaceOrItsRegularSubstitute) {
    const FaceCase& c = GetParam();
    EXPECT_STREQ(substituteFamily(c.typeface), c.substitute);
    const std::string file = resolveFontFile(c.typeface);
    ASSERT_FALSE(file.empty());
    const std::string name = lowerBaseName(file);
    if (name.find(c.realFile) != std::string::npos) {
        GTEST_SKIP() << "the real face is installed: " << file;
    }
    EXPECT_EQ(name, c.substituteFile) << file;
    EXPECT_EQ(resolveFontFace(c.typeface).file, file);
}

INSTANTIATE_TEST_SUITE_P(Typefaces, FontLookupFace, testing::ValuesIn(kFaces),
                         [](const testing::TestParamInfo<FaceCase>& info) {
                             return std::string(info.param.typeface);
                         });

TEST(FontLookup, OnlyTheThreeTypefacesHaveSubstitutes) {
    EXPECT_STREQ(substituteFamily("arial"), "Liberation Sans");
    EXPECT_EQ(substituteFamily("Times New Roman"), nullptr);
    EXPECT_EQ(substituteFamily(""), nullptr);
}

}  // namespace
}  // namespace kvl
