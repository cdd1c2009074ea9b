#include "files/code_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "files/status.h"
#include "testsupport/fixtures.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

// How many values each "\r\n"-separated line of the array holds.
std::vector<int> valuesPerLine(const std::string& text) {
    std::vector<int> counts;
    std::size_t start = text.find('{') + 1;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        int values = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (isdigit(static_cast<unsigned char>(line[i])) &&
                (i + 1 == line.size() || !isdigit(static_cast<unsigned char>(line[i + 1])))) {
                ++values;
            }
        }
        counts.push_back(values);
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return counts;
}

TEST(CodeText, EmptyLibraryWithAndWithoutHeader) {
    TextureLibrary library;
    EXPECT_EQ(buildCodeText(library, false).text, "unsigned char TEX_LIB[1]={0};");
    EXPECT_EQ(buildCodeText(library, true).text, "unsigned char TEX_LIB[3]={76,\r\n15,0};");
    for (bool header : {false, true}) EXPECT_EQ(buildCodeText(library, header).length, 3);
}

// 31 bytes: index 30 is the last, so the closing "};" is followed by a line break.
TEST(CodeText, ThirtyOneByteEncodingEndsWithALineBreak) {
    TextureLibrary library;
    appendFilterTexture(library, 25);  // 4C 0F 01, 08 08 19, then 25 times 64
    std::string values;
    for (int i = 0; i < 24; ++i) values += "100,";
    values += "100};\r\n";

    const CodeText ticked = buildCodeText(library, true);
    EXPECT_EQ(ticked.text, "unsigned char TEX_LIB[31]={76,\r\n15,1,8,8,25," + values);
    EXPECT_EQ(ticked.length, 31);

    const CodeText unticked = buildCodeText(library, false);
    EXPECT_EQ(unticked.text, "unsigned char TEX_LIB[29]={1,8,8,25," + values);
    EXPECT_EQ(unticked.length, 31);
}

TEST(CodeText, LinesBreakAfterEveryIndexThatIsAMultipleOfThirty) {
    TextureLibrary library;
    appendFilterTexture(library, 30);
    appendFilterTexture(library, 35);  // 3 + 33 + 38 = 74 bytes
    const CodeText ticked = buildCodeText(library, true);
    const CodeText unticked = buildCodeText(library, false);
    EXPECT_EQ(ticked.length, 74);
    EXPECT_EQ(valuesPerLine(ticked.text), (std::vector<int>{1, 30, 30, 13}));
    EXPECT_EQ(valuesPerLine(unticked.text), (std::vector<int>{29, 30, 13}));

    // Leaving the header out drops its two values and nothing else.
    const std::string tickedBody = ticked.text.substr(ticked.text.find('{') + 1);
    const std::string untickedBody = unticked.text.substr(unticked.text.find('{') + 1);
    ASSERT_EQ(tickedBody.rfind("76,\r\n15,", 0), 0u);
    EXPECT_EQ(untickedBody, tickedBody.substr(8));
    EXPECT_EQ(unticked.text.substr(0, unticked.text.find('{') + 1), "unsigned char TEX_LIB[72]={");
    EXPECT_EQ(tickedBody.substr(tickedBody.size() - 5), "100};");  // no line break after 73
}

// A count byte cannot describe more than 255 textures: the text says so instead of printing
// an array that would read back wrong.
TEST(CodeText, MoreThan255TexturesGiveTheReasonInsteadOfAnArray) {
    TextureLibrary library;
    for (int i = 0; i < 256; ++i) library.append().setSize(32, 32);
    for (bool header : {false, true}) {
        const CodeText code = buildCodeText(library, header);
        EXPECT_EQ(code.length, 0);
        EXPECT_EQ(code.text, MessageTooManyTexturesToShow);
    }
}

TEST(CodeText, EncodingCreatesNoFile) {
    TempFolder folder;
    WorkingDirectory inFolder(folder.path());
    TextureLibrary library;
    appendFilterTexture(library, 1);
    buildCodeText(library, true);
    EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace kvl
