#include "files/library_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/texture_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

// The library of one 64 x 64 texture with one solid colour layer (10, 20, 30).
const Bytes WorkedExample = {0x4C, 0x0F, 0x01, 0x06, 0x06, 0x01,
                             0x00, 0xFF, 0x00, 0x0A, 0x14, 0x1E};
const Bytes ExampleEntry(WorkedExample.begin() + 3, WorkedExample.end());

// A copy of a library's contents, to compare a library with what it held before.
struct Snapshot {
    explicit Snapshot(const TextureLibrary& library) {
        for (int i = 0; i < library.size(); ++i) textures.push_back(library.at(i));
    }
    std::vector<Texture> textures;
};

void expectLibraryHolds(const TextureLibrary& library, const Snapshot& expected) {
    ASSERT_EQ(library.size(), static_cast<int>(expected.textures.size()));
    for (int i = 0; i < library.size(); ++i) {
        SCOPED_TRACE("texture " + std::to_string(i));
        expectSameDescription(library.at(i), expected.textures[static_cast<std::size_t>(i)]);
        EXPECT_EQ(library.at(i).image.pixels, expected.textures[i].image.pixels);
    }
}

// Three textures that differ in size and layers, so that order and sizes show.
void fillThree(TextureLibrary& library) {
    library.clear();
    Texture& a = library.append();
    a.setSize(32, 512);
    a.appendLayer().solidColor = {1, 2, 3};
    Layer& text = a.appendLayer();
    text.kind = LayerKind::Text;
    text.text.textLength = 4;
    text.text.textString[0] = 'k', text.text.textString[1] = 'v', text.text.textString[2] = 'l';
    Texture& b = library.append();
    b.setSize(128, 64);
    Texture& c = library.append();
    c.setSize(512, 256);
    c.appendLayer().kind = LayerKind::Emboss;
    Layer& plasma = c.appendLayer();
    plasma.kind = LayerKind::Plasma;
    plasma.plasma.plasmaSineB = 0xBEEF;
    c.appendLayer().kind = LayerKind::Convolution;
    // An image that no decode would give back.
    library.at(0).image.pixels.assign(library.at(0).image.byteCount(), 0);
    library.at(0).image.pixels[0] = 200;
}

class LibraryFileTest : public ::testing::Test {
  protected:
    LibraryFileTest() { fillThree(library); }

    Bytes encodeOf(TextureLibrary& source) {
        LibraryFile file(folder.file("unused.kvl"), source);
        EXPECT_EQ(file.encode(), EncodeStatus::Ok);
        EXPECT_EQ(file.cursor, file.buffer().size());
        return file.buffer();
    }
    DecodeStatus loadBytes(const Bytes& bytes) {
        LibraryFile file(folder.write("in.kvl", bytes), library);
        return file.load();
    }

    TempFolder folder;
    TextureLibrary library;  // holds three textures before every test
};

TEST_F(LibraryFileTest, WorkedExampleBothWays) {
    TextureLibrary one;
    Texture& t = one.append();
    t.setSize(64, 64);
    t.appendLayer().solidColor = {10, 20, 30};
    EXPECT_EQ(encodeOf(one), WorkedExample);

    ASSERT_EQ(loadBytes(WorkedExample), StatusOk);
    ASSERT_EQ(library.size(), 1);
    expectSameDescription(library.at(0), t);
}

TEST_F(LibraryFileTest, EmptyLibraryBothWays) {
    TextureLibrary empty;
    EXPECT_EQ(encodeOf(empty), (Bytes{0x4C, 0x0F, 0x00}));
    ASSERT_EQ(loadBytes({0x4C, 0x0F, 0x00}), StatusOk);
    EXPECT_EQ(library.size(), 0);
}

TEST_F(LibraryFileTest, ThreeTexturesSaveAndLoadInOrder) {
    const Snapshot before(library);
    const std::string name = folder.file("three.kvl");
    LibraryFile saver(name, library);
    ASSERT_TRUE(saver.save());
    EXPECT_EQ(readBytes(name), saver.buffer());

    TextureLibrary loaded;
    loaded.append();
    LibraryFile loader(name, loaded);
    ASSERT_EQ(loader.load(), StatusOk);
    EXPECT_EQ(loader.cursor, saver.cursor);
    ASSERT_EQ(loaded.size(), 3);
    for (int i = 0; i < 3; ++i) expectSameDescription(loaded.at(i), before.textures[i]);
    EXPECT_EQ(encodeOf(loaded), saver.buffer());
}

TEST_F(LibraryFileTest, TheCountByteIsTheNumberOfTextures) {
    library.removeAt(2);
    library.removeAt(1);
    const Bytes bytes = encodeOf(library);
    EXPECT_EQ(bytes[2], 1);
    TextureFile first("", library.at(0));
    first.encode();
    EXPECT_EQ(bytes,
              (Bytes{0x4C, 0x0F, 0x01} + Bytes(first.buffer().begin() + 2, first.buffer().end())));
}

TEST_F(LibraryFileTest, BytesAfterTheLastEntryAreIgnored) {
    ASSERT_EQ(loadBytes(WorkedExample + Bytes{0x06, 0x06, 0x09}), StatusOk);
    EXPECT_EQ(library.size(), 1);
}

// Every failed load leaves the library, its textures and its count as they were; an entry
// that ends early included, even after earlier entries decoded.
TEST_F(LibraryFileTest, FailedLoadsLeaveTheLibraryUnchanged) {
    const Snapshot before(library);
    const struct {
        const char* what;
        Bytes bytes;
        DecodeStatus status;
    } cases[] = {
        {"a texture description", {0x4B, 0x0F, 0x06, 0x06, 0x00}, StatusBadSignature},
        {"version 14", {0x4C, 0x0E, 0x00}, StatusBadVersion},
        {"version 17", Bytes{0x4C, 0x11, 0x01} + ExampleEntry, StatusBadVersion},
        {"empty", {}, StatusBadSignature},
        {"signature only", {0x4C}, StatusBadSignature},
        {"no count", {0x4C, 0x0F}, StatusBadSignature},
        {"two announced, one there", Bytes{0x4C, 0x0F, 0x02} + ExampleEntry, StatusBadSignature},
        {"entry cut in its layer",
         {0x4C, 0x0F, 0x01, 0x06, 0x06, 0x01, 0x00, 0xFF},
         StatusBadSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loadBytes(c.bytes), c.status);
        expectLibraryHolds(library, before);
    }
}

TEST_F(LibraryFileTest, UnopenableFileIsNotOpenedAndLeavesTheLibraryUnchanged) {
    const Snapshot before(library);
    std::filesystem::create_directory(folder.path() / "folder.kvl");
    for (const std::string& name : {folder.file("missing.kvl"), folder.file("folder.kvl")}) {
        LibraryFile file(name, library);
        EXPECT_EQ(file.load(), StatusNotOpened) << name;
        expectLibraryHolds(library, before);
    }
}

TEST_F(LibraryFileTest, InputTooLongToBeALibraryIsInvalidAndLeavesTheLibraryUnchanged) {
    const Snapshot before(library);
    const std::string huge = folder.write("huge.kvl", WorkedExample);
    std::filesystem::resize_file(huge, std::uintmax_t{16} << 30);  // sparse
    for (const std::string& name : {huge, std::string("/dev/zero")}) {
        LibraryFile file(name, library);
        EXPECT_EQ(file.load(), StatusBadSignature) << name;
        expectLibraryHolds(library, before);
    }
}

// Decoding makes no images: a full library of 512 x 512 textures is 768 bytes, and reading it
// must cost about that, not 255 images of 786,432 bytes.
TEST_F(LibraryFileTest, DecodingMakesNoPixelStorage) {
    Bytes bytes = {0x4C, 0x0F, 0xFF};
    for (int i = 0; i < 255; ++i) bytes = bytes + Bytes{0x09, 0x09, 0x00};
    ASSERT_EQ(loadBytes(bytes), StatusOk);
    ASSERT_EQ(library.size(), 255);
    for (int i = 0; i < library.size(); ++i) {
        EXPECT_EQ(library.at(i).image.width, 512);
        ASSERT_EQ(library.at(i).image.pixels.capacity(), 0u) << "texture " << i;
    }
}

TEST_F(LibraryFileTest, DataEndingAtAnyOffsetLeavesTheLibraryUnchanged) {
    TextureLibrary source;
    fillThree(source);
    const Bytes full = encodeOf(source);
    library.append();  // four: differs from the file's count, so a premature change shows
    const Snapshot held(library);
    for (std::size_t n = 0; n < full.size(); ++n) {
        LibraryFile file("", library);
        ASSERT_EQ(file.decode(Bytes(full.begin(), full.begin() + n)), StatusBadSignature)
            << "length " << n;
        expectLibraryHolds(library, held);
    }
    LibraryFile file("", library);
    EXPECT_EQ(file.decode(full), StatusOk);
    EXPECT_EQ(file.cursor, full.size());
    EXPECT_EQ(library.size(), 3);
}

// 255 textures of eleven plasma layers each: 68,088 bytes, past any 16-bit length.
TEST_F(LibraryFileTest, LibraryPast65535BytesSavesAndLoadsWhole) {
    TextureLibrary big;
    for (int i = 0; i < 255; ++i) {
        Texture& t = big.append();
        t.setSize(32, static_cast<std::uint16_t>(32 << (i % 5)));
        for (int j = 0; j < 11; ++j) {
            Layer& l = t.appendLayer();
            l.kind = LayerKind::Plasma;
            l.plasma.plasmaPhaseB = static_cast<std::uint16_t>(i * 256 + j);
        }
    }
    const std::string name = folder.file("big.kvl");
    LibraryFile saver(name, big);
    ASSERT_TRUE(saver.save());
    ASSERT_EQ(saver.cursor, 3u + 255u * (3u + 11u * 24u));
    EXPECT_EQ(saver.buffer()[2], 255);

    LibraryFile loader(name, library);
    ASSERT_EQ(loader.load(), StatusOk);
    EXPECT_EQ(loader.length, saver.cursor);
    EXPECT_EQ(loader.cursor, saver.cursor);
    ASSERT_EQ(library.size(), 255);
    for (int i = 0; i < 255; i += 50) expectSameDescription(library.at(i), big.at(i));
    expectSameDescription(library.at(254), big.at(254));
}

TEST_F(LibraryFileTest, MoreThan255TexturesAreRefusedAndNothingIsWritten) {
    const std::string name = folder.write("kept.kvl", WorkedExample);
    TextureLibrary many;
    for (int i = 0; i < 256; ++i) many.append();

    LibraryFile encoder("", many);
    EXPECT_EQ(encoder.encode(), EncodeStatus::TooManyTextures);
    EXPECT_EQ(encoder.encodeStatus(), EncodeStatus::TooManyTextures);
    EXPECT_TRUE(encoder.buffer().empty());
    EXPECT_EQ(encoder.cursor, 0u);

    LibraryFile saver(name, many);
    EXPECT_FALSE(saver.save());
    EXPECT_EQ(saver.encodeStatus(), EncodeStatus::TooManyTextures);
    EXPECT_EQ(readBytes(name), WorkedExample);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"kept.kvl"});

    // One fewer is fine again.
    many.removeAt(0);
    EXPECT_TRUE(saver.save());
    EXPECT_EQ(saver.encodeStatus(), EncodeStatus::Ok);
    EXPECT_EQ(readBytes(name).size(), 3u + 255u * 3u);
}

// The bytes of any list of textures are those of a library holding exactly that list.
TEST_F(LibraryFileTest, BytesOfAListOfTexturesAreThoseOfItsLibrary) {
    Texture extra;
    extra.setSize(64, 64);
    extra.appendLayer().solidColor = {10, 20, 30};
    const std::vector<const Texture*> lists[] = {
        {},
        {&extra},
        {&library.at(2), &extra, &library.at(0), &library.at(1)},
    };
    for (const std::vector<const Texture*>& list : lists) {
        TextureLibrary holding;
        for (const Texture* t : list) holding.append() = *t;
        Bytes bytes = {1, 2, 3};
        EXPECT_EQ(encodeLibraryBytes(list, bytes), EncodeStatus::Ok);
        EXPECT_EQ(bytes, encodeOf(holding)) << list.size() << " textures";
    }
    const std::vector<const Texture*> tooMany(256, &extra);
    Bytes bytes = {1};
    EXPECT_EQ(encodeLibraryBytes(tooMany, bytes), EncodeStatus::TooManyTextures);
    EXPECT_TRUE(bytes.empty());
    const Texture* one[] = {&extra};
    EXPECT_EQ(encodeLibraryBytes(one, bytes), EncodeStatus::Ok);
    EXPECT_EQ(bytes, WorkedExample);
}

TEST_F(LibraryFileTest, SaveReplacesAnEarlierFile) {
    const std::string name = folder.write("lib.kvl", Bytes(5000, 0xAA));
    TextureLibrary empty;
    LibraryFile file(name, empty);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readBytes(name), (Bytes{0x4C, 0x0F, 0x00}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"lib.kvl"});
}

TEST_F(LibraryFileTest, SaveIntoAMissingFolderFails) {
    LibraryFile file(folder.file("missing/lib.kvl"), library);
    EXPECT_FALSE(file.save());
    EXPECT_EQ(file.encodeStatus(), EncodeStatus::Ok);
    EXPECT_EQ(file.writeStatus(), WriteStatus::Failed);
    EXPECT_TRUE(folder.entries().empty());
}

// A save that cannot write says why, so the caller can tell the user.
TEST_F(LibraryFileTest, SaveNamesWhyItCouldNotWrite) {
    std::filesystem::create_directory(folder.path() / "folder.kvl");
    std::filesystem::create_symlink("nowhere/lib.kvl", folder.path() / "dangling.kvl");
    std::filesystem::create_symlink("loop.kvl", folder.path() / "loop.kvl");
    struct Case {
        const char* name;
        WriteStatus status;
    } cases[] = {{"folder.kvl", WriteStatus::IsFolder},
                 {"dangling.kvl", WriteStatus::DanglingLink},
                 {"loop.kvl", WriteStatus::LinkLoop},
                 {"lib.kvl", WriteStatus::Ok}};
    for (const Case& c : cases) {
        LibraryFile file(folder.file(c.name), library);
        EXPECT_EQ(file.save(), c.status == WriteStatus::Ok) << c.name;
        EXPECT_EQ(file.writeStatus(), c.status) << c.name;
    }
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{"dangling.kvl", "folder.kvl", "lib.kvl", "loop.kvl"}));
}

TEST_F(LibraryFileTest, EncodeAloneCreatesNoFile) {
    LibraryFile file(folder.file("temp.kvt"), library);
    EXPECT_EQ(file.encode(), EncodeStatus::Ok);
    EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace kvl
