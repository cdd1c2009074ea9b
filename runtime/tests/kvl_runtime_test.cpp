// The runtime, built as C, against the engine: the reference libraries and thousands of random
// textures byte for byte, text through a hook that draws with the engine's rasteriser, and the
// library reader's statuses, also for every truncation of a library. Every call gets buffers of
// exactly the size it may use, so the sanitizer build catches any byte read or written beyond.

#include "runtime/kvl_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/format_version.h"
#include "engine/layer.h"
#include "engine/texture_library.h"
#include "files/library_file.h"
#include "files/whole_file.h"
#include "runtime/tests/base_runtime.h"
#include "runtime/tests/random_libraries.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A copy of some bytes in a heap block of exactly their size.
class Exact {
  public:
    explicit Exact(const Bytes& bytes, std::size_t from = 0)
        : size_(bytes.size() - from), data_(new unsigned char[size_]) {
        if (size_ != 0) std::memcpy(data_.get(), bytes.data() + from, size_);
    }
    Exact(const Bytes& bytes, std::size_t from, std::size_t size)
        : size_(size), data_(new unsigned char[size]) {
        if (size != 0) std::memcpy(data_.get(), bytes.data() + from, size);
    }
    const unsigned char* data() const { return data_.get(); }
    unsigned long size() const { return static_cast<unsigned long>(size_); }

  private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> data_;
};

struct Made {
    int status = 0;
    Bytes rgb;
};

// kvl_size, then kvl_generate into buffers of exactly 3 * W * H bytes.
Made runtimeImage(const Exact& lib, int index) {
    Made made;
    int width = 0, height = 0;
    made.status = kvl_size(lib.data(), lib.size(), index, &width, &height);
    if (made.status != KVL_OK) return made;
    const std::size_t bytes = 3u * static_cast<std::size_t>(width) * height;
    std::unique_ptr<unsigned char[]> rgb(new unsigned char[bytes]);
    std::unique_ptr<unsigned char[]> scratch(new unsigned char[bytes]);
    made.status = kvl_generate(lib.data(), lib.size(), index, rgb.get(), scratch.get());
    made.rgb.assign(rgb.get(), rgb.get() + bytes);
    return made;
}

TextureLibrary& decoded(const Bytes& library, TextureLibrary& textures) {
    LibraryFile file("", textures);
    EXPECT_EQ(file.decode(library), StatusOk);
    return textures;
}

// The first byte where two images differ, for the failure message.
std::size_t firstDifference(const Bytes& a, const Bytes& b) {
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    return k;
}

// The base runtime's images (KVL_NO_EXTENSIONS) beside those of every operator.
Made baseRuntimeImage(const Exact& lib, int index, const Made& full) {
    Made made;
    base_runtime_use_text_hook(kvl_text_hook);
    made.rgb.assign(full.rgb.size(), 0);
    std::vector<unsigned char> scratch(full.rgb.size());
    made.status =
        base_runtime_generate(lib.data(), lib.size(), index, made.rgb.data(), scratch.data());
    return made;
}

// Every texture of the library from the runtime equals the engine's image `textures` (made
// here); the even ones are made from the library with its header, the odd ones from the library
// without it, which is version 15: a version-16 library is read with its header alone. The
// base runtime gives the same bytes for a version-15 library and refuses one of 16.
void expectEngineBytes(const Bytes& library, TextureLibrary& textures, const std::string& name) {
    textures.regenerateAll();
    const bool extended = library[1] == ExtendedFormatVersion;
    const Exact withHeader(library), withoutHeader(library, 2);
    ASSERT_EQ(kvl_count(withHeader.data(), withHeader.size()), textures.size()) << name;
    if (!extended) {
        ASSERT_EQ(kvl_count(withoutHeader.data(), withoutHeader.size()), textures.size()) << name;
    }
    ASSERT_EQ(base_runtime_count(withHeader.data(), withHeader.size()),
              extended ? KVL_E_VERSION : textures.size())
        << name;
    for (int i = 0; i < textures.size(); ++i) {
        const ImageBuffer& image = textures.at(i).image;
        int width = 0, height = 0;
        ASSERT_EQ(kvl_size(withHeader.data(), withHeader.size(), i, &width, &height), KVL_OK);
        EXPECT_EQ(width, image.width) << name << " texture " << i;
        EXPECT_EQ(height, image.height) << name << " texture " << i;
        const Exact& lib = i % 2 && !extended ? withoutHeader : withHeader;
        const Made made = runtimeImage(lib, i);
        ASSERT_EQ(made.status, KVL_OK) << name << " texture " << i;
        ASSERT_TRUE(made.rgb == image.pixels)
            << name << " texture " << i << " (" << image.width << " x " << image.height
            << ") differs from the engine at byte " << firstDifference(made.rgb, image.pixels);
        const Made base = baseRuntimeImage(lib, i, made);
        if (extended) {
            ASSERT_EQ(base.status, KVL_E_VERSION) << name << " texture " << i;
        } else {
            ASSERT_EQ(base.status, KVL_OK) << name << " texture " << i;
            ASSERT_TRUE(base.rgb == image.pixels)
                << name << " texture " << i << ": the base runtime differs from the engine at byte "
                << firstDifference(base.rgb, image.pixels);
        }
    }
}

void expectEngineBytes(const Bytes& library, const std::string& name) {
    TextureLibrary textures;
    decoded(library, textures);
    expectEngineBytes(library, textures, name);
}

// A random library of either version against the engine.
void expectEngineBytes(std::uint32_t seed, int count, int onlyKind, int version,
                       const std::string& name) {
    TextureLibrary textures;
    randomLibraryTextures(seed, count, onlyKind, version, textures);
    expectEngineBytes(randomLibrary(seed, count, onlyKind, version), textures, name);
}

Bytes fileBytes(const std::string& path) {
    Bytes bytes;
    EXPECT_GE(readWholeFile(path, bytes), 0) << path;
    return bytes;
}

TEST(RuntimeAgainstEngine, PublicLibrary) {
    expectEngineBytes(fileBytes(std::string(KVL_TESTDATA_DIR) + "/public.kvl"), "public.kvl");
}

TEST(RuntimeAgainstEngine, LargeLibrary) {
    expectEngineBytes(fileBytes(std::string(KVL_TESTDATA_DIR) + "/large.kvl"), "large.kvl");
}

// Seeds other than the ones the compiler checks use, so that together they see more. The
// libraries of version 15 also hold the codes that 16 assigns, which keep their base meaning.
TEST(RuntimeAgainstEngine, RandomLibrariesOfEveryKindButText) {
    for (int version : {BaseFormatVersion, ExtendedFormatVersion}) {
        for (std::uint32_t seed = 2000; seed < 2012; ++seed) {
            expectEngineBytes(seed, 250, -1, version,
                              "random library " + std::to_string(seed) + " of version " +
                                  std::to_string(version));
        }
    }
}

// Every blend mode of the list, and a code after it, at opacities and intensities from 0 to 255
// over a picture with every byte value: the runtime's blends are the engine's, Mix's two ends
// included. (A library of the base version's header still, as the codecs write it today.)
TEST(RuntimeAgainstEngine, EveryBlendModeAtEveryIntensityStep) {
    TextureLibrary textures;
    for (std::size_t m = 0; m <= std::size(BlendModes); ++m) {
        Texture& t = textures.append();
        t.setSize(64, 32);
        Layer& below = t.appendLayer();
        below.kind = LayerKind::XorPattern;
        below.xorPattern = {0, 85, 170};
        for (int intensity : {0, 1, 100, 128, 254, 255}) {
            Layer& over = t.appendLayer();
            over.kind = intensity % 2 ? LayerKind::ValueNoise : LayerKind::HashNoise;
            over.hashNoise = {3, 50, 201};
            over.blendMode = static_cast<BlendMode>(m);
            over.intensity = static_cast<std::uint8_t>(intensity);
        }
    }
    LibraryFile file("", textures);
    ASSERT_EQ(file.encode(), EncodeStatus::Ok);
    expectEngineBytes(file.buffer(), "blend modes");
}

// Every kind of the list on its own but text (drawn by the hook, below), so that each operator
// meets its edge parameters many times; and a generator and a filter the list does not hold.
TEST(RuntimeAgainstEngine, RandomLibrariesOfOneKind) {
    std::vector<int> kinds;
    for (const LayerKindEntry& entry : LayerKinds) {
        if (entry.kind != LayerKind::Text) kinds.push_back(kindCode(entry.kind));
    }
    for (int first : {0, FirstFilterCode}) {
        int code = first;
        while (isNamedKind(static_cast<LayerKind>(code))) ++code;
        kinds.push_back(code);
    }
    // A kind of version 16 in a library of 16, and in one of 15, where it has no operation.
    for (int kind : kinds) {
        const bool extended = isExtendedKind(static_cast<LayerKind>(kind));
        for (int version : {BaseFormatVersion, ExtendedFormatVersion}) {
            if (!extended && version == ExtendedFormatVersion) continue;
            expectEngineBytes(
                static_cast<std::uint32_t>(kind), 40, kind, version,
                "kind " + std::to_string(kind) + " in version " + std::to_string(version));
        }
    }
}

// Every code that 16 assigns (the kinds of 16 and any other code outside the base ones) keeps
// its base meaning in a version-15 library and in the array of one without its header: a
// generator without operation draws a black layer image, a filter without effect does nothing,
// a blend mode past 9 gives 0. The picture before it is a solid colour.
TEST(RuntimeAgainstEngine, TheCodesOfVersion16KeepTheirBaseMeaningIn15) {
    const Bytes below = {0, 255, 0, 200, 100, 50};
    const Bytes colour = [] {
        Bytes c;
        for (int k = 0; k < 32 * 32; ++k) c.insert(c.end(), {200, 100, 50});
        return c;
    }();
    struct Case {
        Bytes layer;
        Bytes expected;
    };
    std::vector<Case> cases;
    for (int code = 0; code < 256; ++code) {
        if (isBaseKindCode(code)) continue;
        const auto k = static_cast<std::uint8_t>(code);
        if (code < FirstFilterCode) {
            // Added at full intensity: the black layer image leaves the picture; multiplied, it
            // turns it black.
            cases.push_back({{k, 255, 0}, colour});
            cases.push_back({{k, 255, 3}, Bytes(colour.size(), 0)});
        } else {
            cases.push_back({{k}, colour});
        }
    }
    // A solid colour blended with each blend code past 9 gives 0.
    for (int blend = 10; blend < 256; ++blend) {
        cases.push_back(
            {{0, 255, static_cast<std::uint8_t>(blend), 1, 2, 3}, Bytes(colour.size())});
    }
    for (const Case& c : cases) {
        Bytes layers = below;
        layers.insert(layers.end(), c.layer.begin(), c.layer.end());
        // One texture of 32 x 32 with two layers, then the same with the layers reversed
        // (the colour last, with Add), with the header 15 and without one.
        Bytes lib = {'L', 15, 2, 5, 5, 2};
        lib.insert(lib.end(), layers.begin(), layers.end());
        lib.insert(lib.end(), {5, 5, 2});
        lib.insert(lib.end(), c.layer.begin(), c.layer.end());
        lib.insert(lib.end(), below.begin(), below.end());
        const std::string what = "layer of code " + std::to_string(c.layer[0]) +
                                 (c.layer.size() > 3 ? " blend " + std::to_string(c.layer[2]) : "");
        for (std::size_t from : {std::size_t{0}, std::size_t{2}}) {
            const Exact exact(lib, from);
            ASSERT_EQ(kvl_count(exact.data(), exact.size()), 2) << what;
            const Made made = runtimeImage(exact, 0);
            ASSERT_EQ(made.status, KVL_OK) << what;
            EXPECT_TRUE(made.rgb == c.expected) << what;
            // First in the stack, the layer leaves a black picture, to which the colour adds.
            const Made second = runtimeImage(exact, 1);
            ASSERT_EQ(second.status, KVL_OK) << what;
            EXPECT_TRUE(second.rgb == colour) << what << ", first";
        }
        TextureLibrary textures;
        decoded(lib, textures);
        expectEngineBytes(lib, textures, what);
    }
}

}  // namespace
}  // namespace kvl

// The example program's text hook (examples/embed/engine_text.cpp): the engine's own
// rasteriser, so that text layers come out as the engine's Text generator draws them.
extern "C" void embed_draw_text(const kvl_text* text, int canvasWidth, int canvasHeight,
                                unsigned char* rgb);

namespace kvl {
namespace {

class RuntimeText : public ::testing::Test {
  protected:
    void TearDown() override { kvl_text_hook = nullptr; }
};

// With the engine's rasteriser behind the hook, text layers come out as the engine makes them,
// also on textures that are not square.
TEST_F(RuntimeText, WithTheEngineRasteriserEqualsTheEngine) {
    kvl_text_hook = embed_draw_text;
    expectEngineBytes(randomLibrary(7, 40, 7), "text layers");
    expectEngineBytes(fileBytes(std::string(KVL_SOURCE_DIR) + "/examples/examples.kvl"),
                      "examples.kvl");
}

struct HookCall {
    int calls = 0;
    kvl_text text{};
    std::string typeface, string;
    int canvasWidth = 0, canvasHeight = 0;
    bool zeroOnEntry = true;
};
HookCall lastCall;

// Records what it is given and lights the canvas's top-left pixel and the pixel to its right.
extern "C" void recordingHook(const kvl_text* t, int canvasWidth, int canvasHeight,
                              unsigned char* rgb) {
    ++lastCall.calls;
    lastCall.text = *t;
    lastCall.typeface = KVL_TYPEFACE(t->font);
    lastCall.string.assign(t->string, static_cast<std::size_t>(t->length));
    lastCall.canvasWidth = canvasWidth;
    lastCall.canvasHeight = canvasHeight;
    for (long k = 0; k < 3L * canvasWidth * canvasHeight; ++k) {
        if (rgb[k] != 0) lastCall.zeroOnEntry = false;
    }
    // The buffer is the canvas bottom row first: the top row is the last.
    unsigned char* top = rgb + 3L * canvasWidth * (canvasHeight - 1);
    top[0] = 10;
    top[3 + 1] = 20;
}

// A one-texture library: width and height codes, then the layer records.
Bytes library(std::uint8_t widthCode, std::uint8_t heightCode, const Bytes& layers, int count) {
    Bytes bytes = {'L', 15, 1, widthCode, heightCode, static_cast<std::uint8_t>(count)};
    for (std::uint8_t b : layers) bytes.push_back(b);
    return bytes;
}

TEST_F(RuntimeText, TheHookGetsTheFieldsAndTheCanvasOfTheEngine) {
    // 32 wide, 64 high: the canvas is 64 wide and 32 high. Colour (1, 2, 3), x 4, y 5,
    // font 2, cell height 7; the stored length 6 carries "ab", a 0 byte and "cd".
    const Bytes text = {7, 255, 0, 1, 2, 3, 4, 5, 2, 7, 6, 'a', 'b', 0, 'c', 'd'};
    kvl_text_hook = recordingHook;
    lastCall = HookCall{};
    const Made made = runtimeImage(Exact(library(5, 6, text, 1)), 0);
    ASSERT_EQ(made.status, KVL_OK);
    ASSERT_EQ(lastCall.calls, 1);
    EXPECT_EQ(lastCall.text.red, 1);
    EXPECT_EQ(lastCall.text.green, 2);
    EXPECT_EQ(lastCall.text.blue, 3);
    EXPECT_EQ(lastCall.text.x, 4);
    EXPECT_EQ(lastCall.text.y, 5);
    EXPECT_EQ(lastCall.text.font, 2);
    EXPECT_EQ(lastCall.text.height, 7);
    EXPECT_EQ(lastCall.typeface, "Courier");
    EXPECT_EQ(lastCall.string, "ab");  // the text ends at its first 0 byte
    EXPECT_EQ(lastCall.canvasWidth, 64);
    EXPECT_EQ(lastCall.canvasHeight, 32);
    EXPECT_TRUE(lastCall.zeroOnEntry);

    // The canvas's top row is the texture's last line (u = 31), column x its position x.
    Bytes expected(3u * 32 * 64, 0);
    expected[3u * (31 * 64 + 0)] = 10;
    expected[3u * (31 * 64 + 1) + 1] = 20;
    EXPECT_TRUE(made.rgb == expected) << "at byte " << firstDifference(made.rgb, expected);

    // The typeface follows the font code: 1 Verdana, 2 Courier, anything else Arial.
    const std::pair<std::uint8_t, const char*> faces[] = {
        {0, "Arial"}, {1, "Verdana"}, {2, "Courier"}, {3, "Arial"}, {255, "Arial"}};
    for (const auto& [font, face] : faces) {
        const Bytes one = {7, 255, 0, 9, 9, 9, 0, 0, font, 20, 2, 'x'};
        ASSERT_EQ(runtimeImage(Exact(library(5, 5, one, 1)), 0).status, KVL_OK);
        EXPECT_EQ(lastCall.typeface, face) << int{font};
        EXPECT_EQ(lastCall.string, "x");
    }
}

// Without a hook a text layer is an empty layer image: blended with Multiply it turns the
// image black, with Add it leaves it as it was.
TEST_F(RuntimeText, WithoutAHookTextDrawsNothing) {
    const Bytes solid = {0, 255, 0, 200, 100, 50};
    const Bytes textAdd = {7, 255, 0, 255, 255, 255, 0, 0, 0, 40, 4, 'k', 'v', 'l'};
    const Bytes textMultiply = {7, 255, 3, 255, 255, 255, 0, 0, 0, 40, 4, 'k', 'v', 'l'};
    Bytes layers = solid;
    layers.insert(layers.end(), textAdd.begin(), textAdd.end());
    Made made = runtimeImage(Exact(library(5, 5, layers, 2)), 0);
    ASSERT_EQ(made.status, KVL_OK);
    Bytes expected;
    for (int k = 0; k < 32 * 32; ++k) expected.insert(expected.end(), {200, 100, 50});
    EXPECT_TRUE(made.rgb == expected);

    layers = solid;
    layers.insert(layers.end(), textMultiply.begin(), textMultiply.end());
    made = runtimeImage(Exact(library(5, 5, layers, 2)), 0);
    ASSERT_EQ(made.status, KVL_OK);
    EXPECT_TRUE(made.rgb == Bytes(3u * 32 * 32, 0));
}

// The library of examples/examples.kvl, the corpus for the reader's tests.
Bytes examples() { return fileBytes(std::string(KVL_SOURCE_DIR) + "/examples/examples.kvl"); }

TEST(RuntimeLibrary, Statuses) {
    const Bytes solid = {6, 6, 1, 0, 255, 0, 10, 20, 30};  // one 64 x 64 entry
    auto with = [](Bytes head, const Bytes& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int count;
    } cases[] = {
        {"no bytes", {}, KVL_E_INVALID},
        {"an empty library", {'L', 15, 0}, 0},
        {"an empty library without its header", {0}, 0},
        {"one texture", with({'L', 15, 1}, solid), 1},
        {"one texture without the header", with({1}, solid), 1},
        {"bytes after the last entry", with(with({'L', 15, 1}, solid), {1, 2, 3}), 1},
        {"version 14", {'L', 14, 0}, KVL_E_VERSION},
        {"version 14 without a count", {'L', 14}, KVL_E_VERSION},
        {"version 16", with({'L', 16, 1}, solid), 1},
        {"version 17", with({'L', 17, 1}, solid), KVL_E_VERSION},
        {"version 255", {'L', 255, 0}, KVL_E_VERSION},
        {"a header alone", {'L', 15}, KVL_E_INVALID},
        {"the signature alone", {'L'}, KVL_E_INVALID},
        {"two textures announced, one there", with({'L', 15, 2}, solid), KVL_E_INVALID},
        {"a texture description (KVT) in place of a library", with({'K', 15}, solid),
         KVL_E_INVALID},
    };
    for (const Case& c : cases) {
        const Exact lib(c.bytes);
        EXPECT_EQ(kvl_count(lib.data(), lib.size()), c.count) << c.what;
        const int expected = c.count < 0 ? c.count : c.count == 0 ? KVL_E_INDEX : KVL_OK;
        int width = -1, height = -1;
        EXPECT_EQ(kvl_size(lib.data(), lib.size(), 0, &width, &height), expected) << c.what;
        EXPECT_EQ(runtimeImage(lib, 0).status, expected) << c.what;
        if (expected != KVL_OK) {
            EXPECT_EQ(width, -1) << c.what << ": a failed kvl_size leaves the sides alone";
        }
        // The base runtime reads version 15 alone: a header 16 is an unknown version.
        const bool sixteen = c.bytes.size() > 1 && c.bytes[0] == 'L' && c.bytes[1] == 16;
        EXPECT_EQ(base_runtime_count(lib.data(), lib.size()), sixteen ? KVL_E_VERSION : c.count)
            << c.what;
    }

    // Indexes outside the library.
    const Exact lib(examples());
    const int count = kvl_count(lib.data(), lib.size());
    TextureLibrary textures;
    ASSERT_EQ(count, decoded(examples(), textures).size());
    int width = 0, height = 0;
    for (int index : {-1, count, count + 1, 1 << 30}) {
        EXPECT_EQ(kvl_size(lib.data(), lib.size(), index, &width, &height), KVL_E_INDEX) << index;
        EXPECT_EQ(runtimeImage(lib, index).status, KVL_E_INDEX) << index;
    }
    EXPECT_EQ(kvl_size(lib.data(), lib.size(), count - 1, &width, &height), KVL_OK);
}

// Cut anywhere before its end, a library is not valid, and nothing beyond the cut is read
// (the copy ends where the cut is). With and without the header (a library of version 16 with
// it alone); the text library is of text layers alone, whose characters follow their fixed fields,
// with stored lengths 0 to 12.
TEST(RuntimeLibrary, EveryTruncationIsInvalid) {
    const Bytes libraries[] = {examples(),
                               fileBytes(std::string(KVL_TESTDATA_DIR) + "/public.kvl"),
                               fileBytes(std::string(KVL_TESTDATA_DIR) + "/large.kvl"),
                               randomLibrary(99, 60),
                               randomLibrary(98, 40, 7),
                               randomLibrary(97, 60, -1, ExtendedFormatVersion)};
    for (const Bytes& full : libraries) {
        for (std::size_t from : {std::size_t{0}, std::size_t{2}}) {
            // Without its header a library of version 16 is another one, of 15.
            if (from != 0 && full[1] == ExtendedFormatVersion) continue;
            const Exact whole(full, from);
            const int count = kvl_count(whole.data(), whole.size());
            ASSERT_GT(count, 0);
            for (std::size_t size = 0; size + from < full.size(); ++size) {
                const Exact cut(full, from, size);
                ASSERT_EQ(kvl_count(cut.data(), cut.size()), KVL_E_INVALID)
                    << size << " of " << full.size() - from << " bytes";
                int width = 0, height = 0;
                ASSERT_EQ(kvl_size(cut.data(), cut.size(), count - 1, &width, &height),
                          KVL_E_INVALID);
                ASSERT_EQ(kvl_generate(cut.data(), cut.size(), 0, nullptr, nullptr), KVL_E_INVALID);
            }
        }
    }
}

// Without its header, a library of 76 textures begins with 'L' like a header; the size code
// that follows tells them apart.
TEST(RuntimeLibrary, SeventySixTexturesWithoutTheHeader) {
    Bytes headerless = {76};
    for (int i = 0; i < 76; ++i) headerless.insert(headerless.end(), {5, 5, 1, 8, 255, 0, 1, 2, 3});
    const Exact lib(headerless);
    EXPECT_EQ(kvl_count(lib.data(), lib.size()), 76);
    Bytes withHeader = {'L', 15};
    withHeader.insert(withHeader.end(), headerless.begin(), headerless.end());
    expectEngineBytes(withHeader, "76 textures");
    const Made made = runtimeImage(lib, 75);
    ASSERT_EQ(made.status, KVL_OK);
    EXPECT_EQ(made.rgb[3], 1 ^ 1);  // pixel (0, 1): the XOR value 1 on red 1
}

// kvl_generate writes the 3 * W * H bytes of both buffers and nothing after them.
TEST(RuntimeLibrary, WritesNothingPastTheImage) {
    const Exact lib(examples());
    for (int i = 0; i < 10; ++i) {
        int width = 0, height = 0;
        ASSERT_EQ(kvl_size(lib.data(), lib.size(), i, &width, &height), KVL_OK);
        const std::size_t bytes = 3u * static_cast<std::size_t>(width) * height;
        Bytes rgb(bytes + 64, 0xA5), scratch(bytes + 64, 0x5A);
        ASSERT_EQ(kvl_generate(lib.data(), lib.size(), i, rgb.data(), scratch.data()), KVL_OK);
        EXPECT_TRUE(std::all_of(rgb.begin() + static_cast<long>(bytes), rgb.end(),
                                [](std::uint8_t b) { return b == 0xA5; }))
            << i;
        EXPECT_TRUE(std::all_of(scratch.begin() + static_cast<long>(bytes), scratch.end(),
                                [](std::uint8_t b) { return b == 0x5A; }))
            << i;
    }
}

}  // namespace
}  // namespace kvl
