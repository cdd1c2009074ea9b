// A texture keeps its picture wherever it goes: for every code that version 16 assigns, a
// version-15 file that uses it (testsupport/extended_codes.h, built from the lists) draws the
// same picture after each path into another context: a library saved as 16 and read back, a
// paste or an insert into a texture of version 16, the JSON text and back, the recovery copy,
// a new operator added to it and the undo of that. Base textures stay version 15 byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/fake_host.h"
#include "editor/library_editor.h"
#include "editor/recovery_keeper.h"
#include "editor/texture_editor.h"
#include "engine/layer_fields.h"
#include "engine/pipeline.h"
#include "files/library_file.h"
#include "files/text_form.h"
#include "files/texture_file.h"
#include "testsupport/encoded.h"
#include "testsupport/extended_codes.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;

Texture decoded(const Bytes& bytes) {
    Texture texture;
    TextureFile file("", texture);
    EXPECT_EQ(file.decode(bytes), StatusOk);
    return texture;
}

Bytes image(Texture texture) {
    generate(texture);
    return texture.image.pixels;
}

// A texture that needs version 16: one of the list's new kinds, or else a layer with one of its
// new blend modes. None when the list has neither.
std::optional<Texture> textureNeeding16() {
    Texture texture;
    texture.setSize(32, 32);
    for (const LayerKindEntry& entry : LayerKinds) {
        if (!isExtendedKind(entry.kind)) continue;
        texture.layers.push_back(newLayer(entry.kind));
        return texture;
    }
    for (const BlendModeEntry& entry : BlendModes) {
        if (!isExtendedBlendMode(entry.mode)) continue;
        Layer& layer = texture.layers.emplace_back(newLayer(LayerKind::SolidColor));
        layer.blendMode = entry.mode;
        return texture;
    }
    return std::nullopt;
}

// The version byte and what reading gives back, for the file paths.
TEST(FormatVersions, FilesKeepThePictureOfEveryCodeVersion16Assigns) {
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        SCOPED_TRACE(c.name);
        const Texture marked = decoded(c.kvt15);
        ASSERT_TRUE(marked.baseCodes);
        const Bytes expected = image(decoded(c.plain15));
        EXPECT_EQ(image(marked), expected);

        // Written again as the 15 file it was, byte for byte.
        EXPECT_EQ(kvtBytes(marked), c.kvt15);

        // A library of it alone is a 15 library holding the same record.
        TextureLibrary alone;
        alone.append() = marked;
        Bytes library15 = {'L', 15, 1};
        library15.insert(library15.end(), c.kvt15.begin() + 2, c.kvt15.end());
        EXPECT_EQ(libraryBytes(alone), library15);

        // With a texture that needs 16, the library is a 16 one and the texture is moved.
        const std::optional<Texture> needing = textureNeeding16();
        ASSERT_TRUE(needing.has_value());
        TextureLibrary mixed;
        mixed.append() = marked;
        mixed.append() = *needing;
        const Bytes bytes = libraryBytes(mixed);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[1], ExtendedFormatVersion);
        TextureLibrary back;
        LibraryFile file("", back);
        ASSERT_EQ(file.decode(bytes), StatusOk);
        ASSERT_EQ(back.size(), 2);
        EXPECT_FALSE(back.at(0).baseCodes);
        EXPECT_EQ(image(back.at(0)), expected);
        EXPECT_TRUE(sameDescription(back.at(1), *needing));

        // The JSON text of it, read back, is an unmarked texture of the same picture.
        TextureLibrary fromText;
        TextShape shape = TextShape::Library;
        TextError error;
        ASSERT_TRUE(readText(textureText(marked), fromText, shape, error)) << error.message;
        ASSERT_EQ(fromText.size(), 1);
        EXPECT_FALSE(fromText.at(0).baseCodes);
        EXPECT_EQ(image(fromText.at(0)), expected);
    }
}

// Base textures and textures without new codes are written as 15; only a new code makes a 16.
TEST(FormatVersions, Version16IsWrittenOnlyWhenATextureNeedsIt) {
    Texture base;
    base.setSize(64, 64);
    base.layers.push_back(newLayer(LayerKind::ValueNoise));
    base.layers.push_back(newLayer(LayerKind::Blur));
    base.layers.back().kind = static_cast<LayerKind>(255);
    EXPECT_EQ(kvtBytes(base)[1], BaseFormatVersion);
    EXPECT_EQ(formatVersionText(base), "format 15");
    for (const LayerKindEntry& entry : LayerKinds) {
        if (!isExtendedKind(entry.kind)) continue;
        Texture needing = base;
        needing.layers.insert(needing.layers.begin() + 1, newLayer(entry.kind));
        SCOPED_TRACE(entry.name);
        const Bytes bytes = kvtBytes(needing);
        EXPECT_EQ(bytes[1], ExtendedFormatVersion);
        Texture back = decoded(bytes);
        EXPECT_FALSE(back.baseCodes);
        EXPECT_TRUE(sameDescription(back, needing));
        EXPECT_EQ(formatVersionText(needing),
                  std::string("format 16: layer 1 (") + entry.name + ")");
        TextureLibrary library;
        library.append() = base;
        library.append() = needing;
        EXPECT_EQ(libraryBytes(library)[1], ExtendedFormatVersion);
    }
    TextureLibrary library;
    library.append() = base;
    EXPECT_EQ(libraryBytes(library)[1], BaseFormatVersion);
}

class FormatVersionsEditor : public ::testing::Test {
  protected:
    FakeHost host;
    TextureLibrary library;
    LibraryEditor libraryEditor{library, host};
};

// Copy and paste, insert, Add of a new operator and its undo, in both directions between a
// marked texture and an unmarked one.
TEST_F(FormatVersionsEditor, LayersMovedBetweenTexturesKeepTheirPicture) {
    libraryEditor.initialize();
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        SCOPED_TRACE(c.name);
        const Texture marked = decoded(c.kvt15);
        const Bytes expected = image(decoded(c.plain15));

        TextureEditor from(host, nullptr, marked);
        from.selectLayers({0, 1, 2}, 2);
        const std::string copied = from.copyText();

        // Pasted into an unmarked texture, which holds nothing else: the same picture.
        Texture empty;
        empty.setSize(32, 32);
        TextureEditor into(host, nullptr, empty);
        EXPECT_EQ(into.pasteText(copied), "");
        EXPECT_FALSE(into.texture().baseCodes);
        EXPECT_EQ(image(into.texture()), expected);

        // Inserted as the layers of a marked file into an unmarked texture: rewritten.
        TextureEditor inserted(host, nullptr, empty);
        inserted.insertLayers(marked.layers, "Insert", true);
        EXPECT_EQ(image(inserted.texture()), expected);

        // Into a marked texture they go as they are, and the mark stays.
        TextureEditor markedInto(host, nullptr, marked);
        markedInto.selectLayer(2);
        markedInto.insertLayers(marked.layers, "Insert", true);
        EXPECT_TRUE(markedInto.texture().baseCodes);

        // A new operator or blend mode put into the marked texture moves it first; the layers
        // below still draw what they drew, and undo brings the marked texture back.
        const std::optional<Texture> needing = textureNeeding16();
        ASSERT_TRUE(needing.has_value());
        TextureEditor grows(host, nullptr, marked);
        grows.selectLayer(2);
        grows.insertLayers(needing->layers, "Add");
        EXPECT_FALSE(grows.texture().baseCodes);
        EXPECT_EQ(grows.texture().layerCount(), 4);
        Texture below = grows.texture();
        below.layers.resize(3);
        EXPECT_EQ(image(below), expected);
        EXPECT_EQ(versionNeeded(grows.texture()), ExtendedFormatVersion);
        grows.undo();
        EXPECT_TRUE(grows.texture().baseCodes);
        EXPECT_TRUE(sameDescription(grows.texture(), marked));
        grows.redo();
        EXPECT_FALSE(grows.texture().baseCodes);
    }
}

// The recovery copy keeps an editor's marked texture as its 15 file (restored marked) and the
// library as it would be saved (16 once a texture needs it, the marked one then moved).
TEST_F(FormatVersionsEditor, TheRecoveryCopyRestoresThePicture) {
    const std::optional<Texture> needing = textureNeeding16();
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        SCOPED_TRACE(c.name);
        const Texture marked = decoded(c.kvt15);
        const Bytes expected = image(decoded(c.plain15));
        TextureLibrary held;
        LibraryEditor heldEditor{held, host};
        held.append() = marked;
        held.append() = *needing;
        heldEditor.initialize();
        TextureEditor editor(host, &heldEditor, marked);
        editor.setLayerOn(2, false);  // a change that leaves the description as it was
        RecoveryKeeper keeper(heldEditor);
        const std::optional<RecoveryCopy> copy = keeper.snapshot();
        ASSERT_TRUE(copy.has_value());
        ASSERT_EQ(copy->editors.size(), 1u);
        EXPECT_EQ(copy->editors[0].description, c.kvt15);
        const Texture restored = decoded(copy->editors[0].description);
        EXPECT_TRUE(restored.baseCodes);
        EXPECT_EQ(image(restored), expected);

        TextureLibrary back;
        LibraryFile file("", back);
        ASSERT_EQ(file.decode(copy->library), StatusOk);
        EXPECT_EQ(copy->library[1], ExtendedFormatVersion);
        EXPECT_EQ(image(back.at(0)), expected);
    }
}

// A marked texture's layer shows what it draws: a kind by its code without fields and seeds, a
// blend mode by its code, as codes without operation are shown.
TEST_F(FormatVersionsEditor, AMarkedTexturesLayersShowTheirBaseMeaning) {
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        SCOPED_TRACE(c.name);
        TextureEditor e(host, nullptr, decoded(c.kvt15));
        TextureEditor plain(host, nullptr, decoded(c.plain15));
        e.selectLayer(1);
        plain.selectLayer(1);
        const std::string row = e.layerRows()[1];
        if (c.name.starts_with("kind")) {
            EXPECT_EQ(row.rfind("Kind " + c.name.substr(5), 0), 0u) << row;
            EXPECT_EQ(e.form().fields.size(), plain.form().fields.size()) << row;
            e.varySeeds();
            EXPECT_FALSE(e.canUndo());
        } else {
            EXPECT_NE(row.find(", " + c.name + ","), std::string::npos) << row;
        }
    }
}

// The status line says which version the texture needs and why.
TEST_F(FormatVersionsEditor, TheStatusLineNamesTheVersionAndTheLayersThatNeed16) {
    Texture base;
    base.setSize(32, 32);
    base.layers.push_back(newLayer(LayerKind::SolidColor));
    TextureEditor e(host, nullptr, base);
    EXPECT_NE(e.statusText().find(" | format 15 |"), std::string::npos) << e.statusText();
    for (const BlendModeEntry& entry : BlendModes) {
        if (!isExtendedBlendMode(entry.mode)) continue;
        e.selectLayer(0);
        e.setField("blendMode", static_cast<int>(entry.mode));
        e.endMerge();
        EXPECT_NE(e.statusText().find(std::string(" | format 16: layer 0 (") + entry.name + ") |"),
                  std::string::npos)
            << e.statusText();
    }
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        TextureEditor m(host, nullptr, decoded(c.kvt15));
        EXPECT_NE(m.statusText().find(" | format 15 |"), std::string::npos) << m.statusText();
    }
}

}  // namespace
}  // namespace kvl
