#include "files/texture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/format_version.h"
#include "testsupport/fixtures.h"
#include "testsupport/random_texture.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

const Bytes Header = {0x4B, 0x0F};

// A generator code the list of kinds does not hold: a kind without an operation or a block.
const std::uint8_t UnnamedGenerator =
    static_cast<std::uint8_t>(kindCode(unnamedKinds(0, FirstFilterCode - 1).front()));
// A 64 x 64 texture with one solid colour layer: intensity 255, Add, colour (10, 20, 30).
const Bytes SolidExample = {0x4B, 0x0F, 0x06, 0x06, 0x01, 0x00, 0xFF, 0x00, 0x0A, 0x14, 0x1E};

// A texture that no decode would produce, to see that failures leave it alone.
Texture heldTexture() {
    Texture t;
    t.setSize(32, 512);
    t.appendLayer().kind = LayerKind::Blur;
    t.appendLayer().solidColor.solidGreen = 77;
    t.image.pixels.assign(t.image.byteCount(), 0);
    t.image.pixels[5] = 9;
    return t;
}

DecodeStatus decodeInto(Texture& texture, const Bytes& bytes, std::uint8_t hasHeader = 1,
                        std::size_t* cursor = nullptr) {
    TextureFile file("", texture);
    file.hasHeader = hasHeader;
    const DecodeStatus status = file.decode(bytes);
    if (cursor != nullptr) *cursor = file.cursor;
    return status;
}

Bytes encodeOf(Texture& texture) {
    TextureFile file("", texture);
    file.encode();
    EXPECT_EQ(file.cursor, file.buffer().size());
    return file.buffer();
}

TEST(SizeCode, ReadsAndWritesTheTable) {
    const struct {
        std::uint8_t code;
        std::uint16_t side;
    } read[] = {{5, 32},  {6, 64},  {7, 128}, {8, 256},  {9, 512},
                {0, 256}, {3, 256}, {4, 256}, {10, 256}, {255, 256}};
    for (const auto& c : read) EXPECT_EQ(sideForCode(c.code), c.side) << int{c.code};
    const struct {
        std::uint16_t side;
        std::uint8_t code;
    } written[] = {{32, 5}, {64, 6},  {128, 7}, {256, 8},  {512, 9},  {0, 8},
                   {31, 8}, {100, 8}, {257, 8}, {1024, 8}, {65535, 8}};
    for (const auto& c : written) EXPECT_EQ(codeForSide(c.side), c.code) << c.side;
}

TEST(TextureFile, FiveByteDescriptionBothWays) {
    const Bytes bytes = {0x4B, 0x0F, 0x06, 0x07, 0x00};
    Texture t = heldTexture();
    std::size_t cursor = 0;
    ASSERT_EQ(decodeInto(t, bytes, 1, &cursor), StatusOk);
    EXPECT_EQ(cursor, 5u);
    EXPECT_EQ(t.image.width, 64);
    EXPECT_EQ(t.image.height, 128);
    EXPECT_EQ(t.layerCount(), 0);
    EXPECT_TRUE(t.layers.empty());
    EXPECT_EQ(t.image.pixels.capacity(), 0u);  // the image held before is gone, none is made
    EXPECT_EQ(encodeOf(t), bytes);
}

TEST(TextureFile, ElevenByteSolidColourExampleBothWays) {
    Texture t;
    ASSERT_EQ(decodeInto(t, SolidExample), StatusOk);
    EXPECT_EQ(t.image.width, 64);
    EXPECT_EQ(t.image.height, 64);
    ASSERT_EQ(t.layerCount(), 1);
    Layer expected;
    expected.solidColor = {10, 20, 30};
    EXPECT_TRUE(t.layer(0) == expected);
    EXPECT_EQ(encodeOf(t), SolidExample);

    // A library entry: the same bytes without the header decode to the same texture.
    Texture entry;
    std::size_t cursor = 0;
    ASSERT_EQ(decodeInto(entry, Bytes(SolidExample.begin() + 2, SolidExample.end()), 0, &cursor),
              StatusOk);
    EXPECT_EQ(cursor, 9u);
    expectSameTexture(entry, t);
}

TEST(TextureFile, UnknownSizeCodesReadAs256AndOddSidesWriteAs8) {
    Texture t;
    ASSERT_EQ(decodeInto(t, Header + Bytes{0x03, 0x08, 0x00}), StatusOk);
    EXPECT_EQ(t.image.width, 256);
    EXPECT_EQ(t.image.height, 256);
    t.setSize(100, 512);
    EXPECT_EQ(encodeOf(t), (Header + Bytes{0x08, 0x09, 0x00}));
}

// One record per kind with distinct bytes, intensity 0x80 and blend 3 for generators: the
// record's length and the field each byte lands in, and the same bytes back from encode. Every
// kind of the list with a block has its case here; those without one are the kind byte alone.
TEST(TextureFile, LayerRecordOfEveryKind) {
    struct Case {
        int kind;
        Bytes block;                         // the bytes after kind (and intensity, blend)
        std::function<void(Layer&)> expect;  // the fields those bytes set
    };
    std::vector<Case> cases = {
        {0,
         {1, 2, 3},
         [](Layer& l) {
             l.solidColor = {1, 2, 3};
         }},
        {1,
         {4, 5, 6},
         [](Layer& l) {
             l.hashNoise = {4, 5, 6};
         }},
        {2, {1, 2, 3, 4, 5, 6}, [](Layer& l) { l.valueNoise = {1, 2, 3, 4, 5, 6}; }},
        {3, {7, 6, 5, 4, 3, 2, 1}, [](Layer& l) { l.cellNoise = {7, 6, 5, 4, 3, 2, 1}; }},
        {4,
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
          0x0C, 0x0D, 0xFE, 21,   22,   23,   24,   25,   26,   27},
         [](Layer& l) {
             l.plasma = {0x0201, 0x0403, 0x0605, 0x0807, 0x0A09, 0x0C0B, 0xFE0D,
                         21,     22,     23,     24,     25,     26,     27};
         }},
        {5, {9, 8, 7, 6, 5, 4, 3}, [](Layer& l) { l.radialGlow = {9, 8, 7, 6, 5, 4, 3}; }},
        {6,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         [](Layer& l) {
             auto& b = l.cosineBands;
             b = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
             EXPECT_EQ(b.bandsAlongB, 7);  // along-B is stored before along-A
             EXPECT_EQ(b.bandsAlongA, 8);
         }},
        {7,
         {1, 2, 3, 4, 5, 6, 7, 6, 'H', 'e', 'l', 'l', 'o'},
         [](Layer& l) {
             l.text.textRed = 1, l.text.textGreen = 2, l.text.textBlue = 3;
             l.text.textX = 4, l.text.textY = 5, l.text.textFont = 6, l.text.textHeight = 7;
             l.text.textLength = 6;
             std::strcpy(l.text.textString, "Hello");
         }},
        {7, {1, 2, 3, 4, 5, 6, 7, 0}, [](Layer& l) { l.text = {1, 2, 3, 4, 5, 6, 7, 0, {}}; }},
        {7, {1, 2, 3, 4, 5, 6, 7, 1}, [](Layer& l) { l.text = {1, 2, 3, 4, 5, 6, 7, 1, {}}; }},
        // A zero inside the text is stored and written back as it is.
        {7,
         {0, 0, 0, 0, 0, 0, 0, 4, 'A', 0, 'B'},
         [](Layer& l) {
             l.text = {0, 0, 0, 0, 0, 0, 0, 4, {'A', 0, 'B'}};
         }},
        {8,
         {0xF0, 0x0F, 0x3C},
         [](Layer& l) {
             l.xorPattern = {0xF0, 0x0F, 0x3C};
         }},
        {9,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         [](Layer& l) { l.bricks = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }},
        {10, {1, 2, 3, 4, 5, 6}, [](Layer& l) { l.tilingNoise = {1, 2, 3, 4, 5, 6}; }},
        {11,
         {1, 2, 3, 4, 5},
         [](Layer& l) {
             l.tilingCells = {1, 2, 3, 4, 5};
         }},
        {12,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         [](Layer& l) { l.gradient = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; }},
        {UnnamedGenerator, {}, [](Layer&) {}},
        {99, {}, [](Layer&) {}},
        {113,
         {1, 2, 3, 4},
         [](Layer& l) {
             l.warp = {1, 2, 3, 4};
         }},
        {114,
         {1, 2, 3, 4, 5},
         [](Layer& l) {
             l.levels = {1, 2, 3, 4, 5};
         }},
        {116,
         {1, 2},
         [](Layer& l) {
             l.threshold = {1, 2};
         }},
        {117,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         [](Layer& l) { l.colorize = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }},
        // The two shifts are 16-bit, low byte first.
        {118,
         {0x01, 0x02, 0x03, 0x04, 5, 6, 7, 8},
         [](Layer& l) { l.transform = {0x0201, 0x0403, 5, 6, 7, 8}; }},
        {119, {7}, [](Layer& l) { l.normalMap = {7}; }},
        {120,
         {3, 0xFF, 0x80, 0x7F, 0, 1, 2, 3, 4, 5, 9, 17},
         [](Layer& l) {
             l.wrappedKernel = {3, {-1, -128, 127, 0, 1, 2, 3, 4, 5}, 9, 17};
         }},
        {150,
         {0xFF, 0x80, 0x7F, 0, 1, 2, 3, 4, 5, 200, 17},
         [](Layer& l) {
             l.convolution = {{-1, -128, 127, 0, 1, 2, 3, 4, 5}, 200, 17};
         }},
        {100, {}, [](Layer&) {}},
        {112, {}, [](Layer&) {}},
        {149, {}, [](Layer&) {}},
        {151, {}, [](Layer&) {}},
        {255, {}, [](Layer&) {}},
    };
    for (const LayerKindEntry& entry : LayerKinds) {
        const int code = kindCode(entry.kind);
        if (!entry.hasBlock) {
            cases.push_back({code, {}, [](Layer&) {}});
            continue;
        }
        EXPECT_TRUE(
            std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.kind == code; }))
            << entry.name << " has a block and no case";
    }
    for (const Case& c : cases) {
        const bool generator = c.kind < 100;
        Bytes record = {static_cast<std::uint8_t>(c.kind)};
        if (generator) record = record + Bytes{0x80, 0x03};
        record = record + c.block;
        // A kind of version 16 is written, and must be read, in a version-16 description.
        const Bytes header =
            isExtendedKind(static_cast<LayerKind>(c.kind)) ? Bytes{0x4B, 0x10} : Header;
        const Bytes bytes = header + Bytes{0x06, 0x07, 0x01} + record;

        Layer expected;
        expected.kind = static_cast<LayerKind>(c.kind);
        if (generator) {
            expected.intensity = 0x80;
            expected.blendMode = BlendMode::Multiply;
        }
        c.expect(expected);

        Texture t;
        std::size_t cursor = 0;
        ASSERT_EQ(decodeInto(t, bytes, 1, &cursor), StatusOk) << "kind " << c.kind;
        EXPECT_EQ(cursor, bytes.size()) << "kind " << c.kind;
        ASSERT_EQ(t.layerCount(), 1);
        EXPECT_TRUE(t.layer(0) == expected) << "kind " << c.kind;
        EXPECT_EQ(encodeOf(t), bytes) << "kind " << c.kind;
    }
}

TEST(TextureFile, RecordLengthsOfNamedKinds) {
    const struct {
        int kind;
        std::size_t recordLength;
    } cases[] = {{0, 6},   {2, 9},    {3, 10},
                 {4, 24},  {5, 10},   {6, 13},
                 {7, 11},  {8, 6},    {UnnamedGenerator, 3},
                 {100, 1}, {150, 12}, {200, 1}};
    for (const auto& c : cases) {
        Texture t;
        t.appendLayer().kind = static_cast<LayerKind>(c.kind);
        EXPECT_EQ(encodeOf(t).size(), 5 + c.recordLength) << "kind " << c.kind;
    }
}

// The encoder writes exactly textLength - 1 bytes of the string as stored, whatever the string
// itself holds.
TEST(TextureFile, TextBytesFollowTheStoredLengthNotTheString) {
    Texture t;
    Layer& layer = t.appendLayer();
    layer.kind = LayerKind::Text;
    std::strcpy(layer.text.textString, "Hello world");
    layer.text.textLength = 3;
    EXPECT_EQ(encodeOf(t),
              (Header + Bytes{8, 8, 1, 7, 255, 0, 255, 255, 255, 0, 0, 0, 50, 3, 'H', 'e'}));
    std::memset(layer.text.textString, 0, sizeof layer.text.textString);
    std::strcpy(layer.text.textString, "Hi");
    layer.text.textLength = 6;
    EXPECT_EQ(encodeOf(t), (Header + Bytes{8, 8, 1, 7, 255, 0, 255, 255, 255, 0, 0, 0, 50, 6, 'H',
                                           'i', 0, 0, 0}));
    layer.text.textLength = 1;
    EXPECT_EQ(encodeOf(t).size(), 5u + 11u);
}

TEST(TextureFile, WrongHeaderLeavesTheTextureUntouched) {
    const struct {
        Bytes bytes;
        DecodeStatus status;
        std::size_t cursor;
    } cases[] = {
        {{0x4C, 0x0F, 0x06, 0x06, 0x00}, StatusBadSignature, 1},
        {{0x00}, StatusBadSignature, 1},
        {{0x4B, 0x0E, 0x06, 0x06, 0x00}, StatusBadVersion, 2},
        {{0x4B, 0x11}, StatusBadVersion, 2},
        {{0x4B}, StatusBadSignature, 1},  // ends inside the header
        {{}, StatusBadSignature, 0},
    };
    for (const auto& c : cases) {
        Texture t = heldTexture();
        std::size_t cursor = 99;
        EXPECT_EQ(decodeInto(t, c.bytes, 1, &cursor), c.status)
            << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(cursor, c.cursor);
        expectSameTexture(t, heldTexture());
    }
}

// Several kinds, text included, so that the data can end inside every kind of field.
Bytes severalKinds() {
    return Header + Bytes{0x07, 0x05, 0x07} +           // 128 x 32, 7 layers
           Bytes{0x00, 0xFF, 0x00, 0x0A, 0x14, 0x1E} +  // solid colour
           Bytes{0x04, 0x40, 0x02, 1,  2,  3,  4,  5,  6,  7,  8,  9,
                 10,   11,   12,   13, 14, 15, 16, 17, 18, 19, 20, 21} +      // plasma
           Bytes{0x07, 0xFF, 0x00, 9, 9, 9, 1, 2, 0, 30, 4, 'a', 'b', 'c'} +  // text
           Bytes{0x2A, 0x10, 0x0C} +                                          // kind 42: no block
           Bytes{0x65} +                                                      // polar filter
           Bytes{0x96, 0xFF, 0xFE, 0xFD, 1, 2, 3, 4, 5, 6, 4, 0x80} +         // convolution
           Bytes{0x03, 0x11, 0x05, 1, 8, 8, 8, 3, 4, 5};                      // cell noise
}

TEST(TextureFile, DataEndingAtAnyOffsetIsInvalidAndChangesNothing) {
    const Bytes full = severalKinds();
    for (std::uint8_t hasHeader : {1, 0}) {
        const Bytes bytes = hasHeader ? full : Bytes(full.begin() + 2, full.end());
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            Texture t = heldTexture();
            EXPECT_EQ(decodeInto(t, Bytes(bytes.begin(), bytes.begin() + n), hasHeader),
                      StatusBadSignature)
                << "length " << n << " header " << int{hasHeader};
            expectSameTexture(t, heldTexture());
        }
        Texture t;
        std::size_t cursor = 0;
        ASSERT_EQ(decodeInto(t, bytes, hasHeader, &cursor), StatusOk);
        EXPECT_EQ(cursor, bytes.size());
    }
}

TEST(TextureFile, BytesAfterTheLastRecordAreIgnored) {
    const Bytes full = severalKinds();
    Texture t;
    std::size_t cursor = 0;
    ASSERT_EQ(decodeInto(t, full + Bytes{0x4B, 0x0F, 0xFF, 0x00}, 1, &cursor), StatusOk);
    EXPECT_EQ(cursor, full.size());
    EXPECT_EQ(t.image.width, 128);
    EXPECT_EQ(t.image.height, 32);
    ASSERT_EQ(t.layerCount(), 7);
    EXPECT_EQ(t.layer(2).kind, LayerKind::Text);
    EXPECT_STREQ(t.layer(2).text.textString, "abc");
    EXPECT_EQ(t.layer(5).convolution.convKernel[2], -3);
    EXPECT_EQ(encodeOf(t), full);
}

TEST(TextureFile, TwoHundredFiftyFiveLayersRoundTrip) {
    // Records of every length, 255 of them.
    const Bytes records[] = {{0x00, 0x10, 0x01, 1, 2, 3},
                             {0x70},
                             {UnnamedGenerator, 0x01, 0x0A},
                             {0x07, 0x20, 0x05, 1, 2, 3, 4, 5, 6, 7, 3, 'x', 'y'},
                             {0x04, 0x30, 0x08, 1,  2,  3,  4,  5,  6,  7,  8,  9,
                              10,   11,   12,   13, 14, 15, 16, 17, 18, 19, 20, 21}};
    Bytes bytes = Header + Bytes{0x09, 0x06, 0xFF};
    for (int i = 0; i < 255; ++i) bytes = bytes + records[i % 5];
    Texture t;
    ASSERT_EQ(decodeInto(t, bytes), StatusOk);
    EXPECT_EQ(t.layerCount(), 255);
    EXPECT_EQ(t.layers.size(), 255u);
    const Bytes again = encodeOf(t);
    EXPECT_EQ(again[4], 0xFF);
    EXPECT_EQ(again, bytes);
}

// 255 plasma layers need 6,125 bytes, three times the initial encode buffer.
TEST(TextureFile, TallPlasmaStackRoundTripsPastTheInitialBuffer) {
    Texture t;
    t.setSize(512, 32);
    for (int i = 0; i < 255; ++i) {
        Layer& l = t.appendLayer();
        l.kind = LayerKind::Plasma;
        l.intensity = static_cast<std::uint8_t>(i);
        l.plasma.plasmaPhaseA = static_cast<std::uint16_t>(i * 257 + 1);
        l.plasma.plasmaOffset = static_cast<std::uint16_t>(65535 - i);
        l.plasma.plasmaEndBlue = static_cast<std::uint8_t>(255 - i);
    }
    const Bytes bytes = encodeOf(t);
    ASSERT_EQ(bytes.size(), 5u + 255u * 24u);
    Texture back;
    ASSERT_EQ(decodeInto(back, bytes), StatusOk);
    expectSameTexture(back, t);
    EXPECT_EQ(encodeOf(back), bytes);
}

TEST(TextureFile, StackTallerThanTheCountByteIsWrittenAsItsFirst255Layers) {
    Texture t;
    for (int i = 0; i < 256; ++i) t.appendLayer().kind = static_cast<LayerKind>(100 + i % 13);
    const Bytes bytes = encodeOf(t);
    ASSERT_EQ(bytes.size(), 5u + 255u);
    EXPECT_EQ(bytes[4], 255);
    Texture back;
    ASSERT_EQ(decodeInto(back, bytes), StatusOk);
    ASSERT_EQ(back.layerCount(), 255);
    EXPECT_TRUE(back.layer(254) == t.layer(254));
}

// The encoded bytes handed straight back to the same object, as a caller may do.
TEST(TextureFile, DecodesItsOwnBuffer) {
    Texture t;
    ASSERT_EQ(decodeInto(t, severalKinds()), StatusOk);
    Texture copy = t;
    TextureFile file("", t);
    file.encode();
    EXPECT_EQ(file.decode(file.buffer()), StatusOk);
    expectSameTexture(t, copy);
}

class TextureFileLoadTest : public ::testing::Test {
  protected:
    TempFolder folder;
};

TEST_F(TextureFileLoadTest, LoadsAFile) {
    const std::string name = folder.write("solid.kvt", SolidExample + Bytes{0x00});
    Texture t = heldTexture();
    TextureFile file(name, t);
    EXPECT_EQ(file.load(), StatusOk);
    EXPECT_EQ(file.cursor, SolidExample.size());
    ASSERT_EQ(t.layerCount(), 1);
    EXPECT_EQ(t.layer(0).solidColor.solidBlue, 30);
}

TEST_F(TextureFileLoadTest, UnopenableFileIsNotOpenedAndLeavesTheTextureUntouched) {
    std::filesystem::create_directory(folder.path() / "folder.kvt");
    for (const std::string& name : {folder.file("missing.kvt"), folder.file("folder.kvt")}) {
        Texture t = heldTexture();
        TextureFile file(name, t);
        EXPECT_EQ(file.load(), StatusNotOpened) << name;
        expectSameTexture(t, heldTexture());
    }
}

TEST_F(TextureFileLoadTest, EmptyFileIsInvalid) {
    const std::string name = folder.write("empty.kvt", {});
    Texture t = heldTexture();
    TextureFile file(name, t);
    EXPECT_EQ(file.load(), StatusBadSignature);
    expectSameTexture(t, heldTexture());
}

// A file longer than any description can be is not valid, and is refused before it is read:
// this one is a sparse file of 16 GiB, and /dev/zero never ends.
TEST_F(TextureFileLoadTest, InputTooLongToBeADescriptionIsInvalid) {
    const std::string huge = folder.write("huge.kvt", SolidExample);
    std::filesystem::resize_file(huge, std::uintmax_t{16} << 30);
    for (const std::string& name : {huge, std::string("/dev/zero")}) {
        Texture t = heldTexture();
        TextureFile file(name, t);
        EXPECT_EQ(file.load(), StatusBadSignature) << name;
        expectSameTexture(t, heldTexture());
    }
}

}  // namespace
}  // namespace kvl
