#include "editor/code_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/temporary_folder.h"
#include "files/status.h"

namespace kvl {
namespace {

// One texture of `filters` one-byte filter layers: an entry of 3 + filters bytes.
void appendFilterTexture(TextureLibrary& library, int filters) {
    Texture& texture = library.append();
    for (int i = 0; i < filters; ++i) texture.appendLayer().kind = LayerKind::Grayscale;
    library.textureCount = library.size();
}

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

TEST(CodeView, EmptyLibraryWithAndWithoutHeader) {
    TextureLibrary library;
    CodeView view(library);
    view.initialize();
    EXPECT_FALSE(view.includeHeader());
    EXPECT_EQ(view.codeText(), "unsigned char TEX_LIB[1]={0};");
    EXPECT_EQ(view.sizeText(), "Library size: 1");

    view.includeHeaderClicked(true);
    EXPECT_EQ(view.codeText(), "unsigned char TEX_LIB[3]={76,\r\n15,0};");
    EXPECT_EQ(view.sizeText(), "Library size: 3");

    for (bool header : {false, true}) EXPECT_EQ(buildCodeText(library, header).length, 3);
}

// 31 bytes: index 30 is the last, so the closing "};" is followed by a line break.
TEST(CodeView, ThirtyOneByteEncodingEndsWithALineBreak) {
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

    CodeView view(library);
    view.initialize();
    EXPECT_EQ(view.sizeText(), "Library size: 29");
    view.includeHeaderClicked(true);
    EXPECT_EQ(view.sizeText(), "Library size: 31");
}

TEST(CodeView, LinesBreakAfterEveryIndexThatIsAMultipleOfThirty) {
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

TEST(CodeView, TogglingGivesTheSameTwoTextsAndLeavesTheLibraryAlone) {
    TextureLibrary library;
    appendFilterTexture(library, 40);
    appendFilterTexture(library, 2);
    CodeView view(library);
    view.initialize();
    const std::string without = view.codeText();
    const std::string withoutSize = view.sizeText();
    view.includeHeaderClicked(true);
    const std::string with = view.codeText();
    EXPECT_NE(with, without);
    for (int round = 0; round < 3; ++round) {
        view.includeHeaderClicked(false);
        EXPECT_EQ(view.codeText(), without);
        EXPECT_EQ(view.sizeText(), withoutSize);
        view.includeHeaderClicked(true);
        EXPECT_EQ(view.codeText(), with);
        EXPECT_EQ(view.sizeText(), "Library size: 51");
    }
    ASSERT_EQ(library.size(), 2);
    EXPECT_EQ(library.textureCount, 2);
    EXPECT_EQ(library.at(0).layerCount, 40);
    EXPECT_EQ(library.at(1).layerCount, 2);
}

// A count byte cannot describe more than 255 textures: the view says so instead of
// printing an array that would read back wrong.
TEST(CodeView, MoreThan255TexturesShowWhyInsteadOfAnArray) {
    TextureLibrary library;
    for (int i = 0; i < 256; ++i) library.append().setSize(32, 32);
    library.textureCount = library.size();
    for (bool header : {false, true}) {
        const CodeText code = buildCodeText(library, header);
        EXPECT_EQ(code.length, 0);
        EXPECT_EQ(code.text, MessageTooManyTexturesToShow);
    }
    CodeView view(library);
    view.initialize();
    EXPECT_EQ(view.codeText(), MessageTooManyTexturesToShow);
    EXPECT_EQ(view.sizeText(), "Library size: 0");
    view.includeHeaderClicked(true);
    EXPECT_EQ(view.sizeText(), "Library size: 0");
}

TEST(CodeView, EncodingCreatesNoFile) {
    TemporaryFolder folder;
    WorkingDirectory inFolder(folder.path());
    TextureLibrary library;
    appendFilterTexture(library, 1);
    CodeView view(library);
    view.initialize();
    view.includeHeaderClicked(true);
    EXPECT_TRUE(folder.entries().empty());
}

TEST(AboutBox, VersionTexts) {
    EXPECT_EQ(kvtVersionText(), "KVT file version: 15");
    EXPECT_EQ(kvlVersionText(), "KVL file version: 15");
}

}  // namespace
}  // namespace kvl
