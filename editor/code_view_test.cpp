#include "editor/code_view.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/format_text.h"
#include "engine/format_version.h"
#include "engine/layer_fields.h"
#include "files/status.h"
#include "testsupport/encoded.h"
#include "testsupport/fixtures.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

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
}

// A library that needs version 16 always shows its two header bytes, with or without the box,
// and the size line says why; for every new kind and blend mode of the list.
TEST(CodeView, AVersion16LibraryKeepsItsHeader) {
    std::vector<Layer> needing;
    for (const LayerKindEntry& entry : LayerKinds) {
        if (isExtendedKind(entry.kind)) needing.push_back(newLayer(entry.kind));
    }
    for (const BlendModeEntry& entry : BlendModes) {
        if (!isExtendedBlendMode(entry.mode)) continue;
        needing.push_back(newLayer(LayerKind::SolidColor));
        needing.back().blendMode = entry.mode;
    }
    for (const Layer& layer : needing) {
        TextureLibrary library;
        Texture& t = library.append();
        t.setSize(32, 32);
        t.layers.push_back(layer);
        CodeView view(library);
        view.initialize();
        const std::string shown = view.codeText();
        EXPECT_EQ(shown.find("]={76,\r\n16,1,5,5,1,"), shown.find(']')) << shown;
        const int length = static_cast<int>(kvtBytes(t).size()) + 1;  // + the count byte
        EXPECT_EQ(view.sizeText().rfind(formatText("Library size: %d (a version 16", length), 0),
                  0u)
            << view.sizeText();
        view.includeHeaderClicked(true);
        EXPECT_EQ(view.codeText(), shown);
        EXPECT_EQ(view.sizeText(), formatText("Library size: %d", length));
    }
}

TEST(CodeView, SizeLineCountsTheValuesShown) {
    TextureLibrary library;
    appendFilterTexture(library, 25);  // 31 bytes
    CodeView view(library);
    view.initialize();
    EXPECT_EQ(view.sizeText(), "Library size: 29");
    view.includeHeaderClicked(true);
    EXPECT_EQ(view.sizeText(), "Library size: 31");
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
    EXPECT_EQ(library.size(), 2);
    EXPECT_EQ(library.at(0).layerCount(), 40);
    EXPECT_EQ(library.at(1).layerCount(), 2);
}

// A count byte cannot describe more than 255 textures: the view shows why instead of an
// array that would read back wrong.
TEST(CodeView, MoreThan255TexturesShowWhyInsteadOfAnArray) {
    TextureLibrary library;
    for (int i = 0; i < 256; ++i) library.append().setSize(32, 32);
    CodeView view(library);
    view.initialize();
    EXPECT_EQ(view.codeText(), MessageTooManyTexturesToShow);
    // No array, and no size of 0 that no library has.
    EXPECT_EQ(view.sizeText(), "Library size: no array (256 textures, at most 255 fit)");
    view.includeHeaderClicked(true);
    EXPECT_EQ(view.sizeText(), "Library size: no array (256 textures, at most 255 fit)");
}

TEST(CodeView, EncodingCreatesNoFile) {
    TempFolder folder;
    WorkingDirectory inFolder(folder.path());
    TextureLibrary library;
    appendFilterTexture(library, 1);
    CodeView view(library);
    view.initialize();
    view.includeHeaderClicked(true);
    EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace kvl
