#include "files/text_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/library_file.h"
#include "files/texture_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/random_texture.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// The KVT bytes of a texture.
Bytes kvtBytes(Texture& texture) {
    TextureFile file("", texture);
    file.encode();
    return file.buffer();
}

Bytes kvlBytes(TextureLibrary& library) {
    LibraryFile file("", library);
    EXPECT_EQ(file.encode(), EncodeStatus::Ok);
    return file.buffer();
}

// Reads a text that must be valid.
TextShape readOk(const std::string& text, TextureLibrary& library) {
    TextShape shape = TextShape::Texture;
    TextError error;
    EXPECT_TRUE(readText(text, library, shape, error))
        << error.line << ":" << error.column << ": " << error.field << ": " << error.message << "\n"
        << text;
    return shape;
}

// Text -> bytes -> text and bytes -> text -> bytes, for bytes that the codecs keep as they are.
void expectRoundTrip(const Bytes& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    TextureLibrary decoded;
    std::string text;
    if (bytes.at(0) == TextureSignature) {
        Texture texture;
        ASSERT_EQ(TextureFile("", texture).decode(bytes), StatusOk);
        ASSERT_EQ(kvtBytes(texture), bytes) << "not a description the codec keeps unchanged";
        text = textureText(texture);
    } else {
        ASSERT_EQ(LibraryFile("", decoded).decode(bytes), StatusOk);
        ASSERT_EQ(kvlBytes(decoded), bytes) << "not a library the codec keeps unchanged";
        text = libraryText(decoded);
    }
    TextureLibrary built;
    const TextShape shape = readOk(text, built);
    if (bytes[0] == TextureSignature) {
        ASSERT_EQ(shape, TextShape::Texture);
        ASSERT_EQ(built.size(), 1);
        EXPECT_EQ(kvtBytes(built.at(0)), bytes);
        EXPECT_EQ(textureText(built.at(0)), text);
    } else {
        ASSERT_EQ(shape, TextShape::Library);
        EXPECT_EQ(kvlBytes(built), bytes);
        EXPECT_EQ(libraryText(built), text);
    }
}

// A small texture with something of every kind of field: names and codes of kinds and blends,
// a filter, a text with a 0 byte, an undefined code-page byte and a quote, a kernel.
Texture mixedTexture() {
    Texture t;
    t.setSize(64, 128);
    Layer& solid = t.appendLayer();
    solid.kind = LayerKind::SolidColor;
    solid.intensity = 200;
    solid.blendMode = BlendMode::Multiply;
    solid.solidColor = {10, 20, 30};
    Layer& unnamed = t.appendLayer();
    unnamed.kind = static_cast<LayerKind>(42);
    unnamed.intensity = 7;
    unnamed.blendMode = static_cast<BlendMode>(40);
    t.appendLayer().kind = LayerKind::Blur;
    t.appendLayer().kind = static_cast<LayerKind>(200);
    Layer& text = t.appendLayer();
    text.kind = LayerKind::Text;
    text.text = {1, 2, 3, 4, 5, 2, 30, 6, {'a', 0, '\x81', '\xE9', '"'}};
    Layer& kernel = t.appendLayer();
    kernel.kind = LayerKind::Convolution;
    kernel.convolution = {{1, -2, 3, -4, 5, -6, 7, -8, 127}, 1, 0};
    return t;
}

const char* const kMixedText = R"({
  "width": 64,
  "height": 128,
  "layers": [
    {
      "kind": "SolidColor",
      "intensity": 200,
      "blend": "Multiply",
      "solidRed": 10,
      "solidGreen": 20,
      "solidBlue": 30
    },
    {
      "kind": 42,
      "intensity": 7,
      "blend": 40
    },
    {
      "kind": "Blur"
    },
    {
      "kind": 200
    },
    {
      "kind": "Text",
      "intensity": 255,
      "blend": "Add",
      "textRed": 1,
      "textGreen": 2,
      "textBlue": 3,
      "textX": 4,
      "textY": 5,
      "textFont": 2,
      "textHeight": 30,
      "textString": "a\u0000\u0081)"
                               "\xC3\xA9"
                               R"(\""
    },
    {
      "kind": "Convolution",
      "convKernel": [
        1,
        -2,
        3,
        -4,
        5,
        -6,
        7,
        -8,
        127
      ],
      "convDivisor": 1,
      "convBias": 0
    }
  ]
}
)";

TEST(TextForm, WritesKindsBlendsFieldsAndTextAsDocumented) {
    Texture t = mixedTexture();
    EXPECT_EQ(textureText(t), kMixedText);

    TextureLibrary built;
    ASSERT_EQ(readOk(kMixedText, built), TextShape::Texture);
    ASSERT_EQ(built.size(), 1);
    expectSameDescription(built.at(0), t);
    EXPECT_EQ(kvtBytes(built.at(0)), kvtBytes(t));
}

TEST(TextForm, LibraryIsAListOfTextures) {
    TextureLibrary library;
    library.append() = mixedTexture();
    library.append().setSize(32, 512);
    const std::string text = libraryText(library);
    EXPECT_EQ(text.rfind("{\n  \"textures\": [\n    {\n      \"width\": 64,\n", 0), 0u) << text;
    EXPECT_NE(text.find("{\n      \"width\": 32,\n      \"height\": 512,\n      \"layers\": []\n"),
              std::string::npos)
        << text;

    TextureLibrary built;
    ASSERT_EQ(readOk(text, built), TextShape::Library);
    EXPECT_EQ(kvlBytes(built), kvlBytes(library));

    TextureLibrary empty;
    EXPECT_EQ(libraryText(empty), "{\n  \"textures\": []\n}\n");
    ASSERT_EQ(readOk("{\"textures\": []}", built), TextShape::Library);
    EXPECT_EQ(built.size(), 0);
}

TEST(TextForm, ExamplesAndReferenceLibrariesRoundTripToTheSameBytes) {
    int files = 0;
    for (const fs::path& folder :
         {fs::path(KVL_SOURCE_DIR "/examples"), fs::path(KVL_TESTDATA_DIR)}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".kvt" && ext != ".kvl") continue;
            expectRoundTrip(readBytes(entry.path().string()), entry.path().filename().string());
            ++files;
        }
    }
    EXPECT_GE(files, 13);  // the ten examples, their library and the two reference libraries
}

TEST(TextFormProperty, RandomDescriptionsRoundTripToTheSameBytesAndText) {
    Rng rng(1313);
    for (int n = 0; n < 400; ++n) {
        Texture texture = randomTexture(rng, n % 25 == 0 ? 255 : 10, 5);
        expectRoundTrip(kvtBytes(texture), "description " + std::to_string(n));
        if (HasFailure()) return;
    }
    for (int n = 0; n < 30; ++n) {
        TextureLibrary library;
        const int count = static_cast<int>(rng.below(8));
        for (int i = 0; i < count; ++i) library.append() = randomTexture(rng, 6);
        expectRoundTrip(kvlBytes(library), "library " + std::to_string(n));
        if (HasFailure()) return;
    }
}

// Every byte of the code page survives the text, the unassigned ones and 0 included.
TEST(TextForm, EveryByteOfATextRoundTrips) {
    Texture t;
    Layer& l = t.appendLayer();
    l.kind = LayerKind::Text;
    l.text.textLength = 255;
    for (int i = 0; i < 254; ++i) l.text.textString[i] = static_cast<char>(i + 1);
    l.text.textString[100] = 0;
    expectRoundTrip(kvtBytes(t), "every byte");
    const std::string text = textureText(t);
    EXPECT_NE(text.find("\\u0000"), std::string::npos);
    EXPECT_NE(text.find("\\u0081"), std::string::npos);
    EXPECT_NE(text.find("\xE2\x82\xAC"), std::string::npos);  // 0x80, the euro sign
    // No C1 control or DEL reaches a terminal as itself.
    EXPECT_EQ(text.find("\xC2\x81"), std::string::npos);
    EXPECT_EQ(text.find('\x7F'), std::string::npos);
}

// A text layer whose textLength says L and whose string is what kvl text writes for it.
TEST(TextForm, TextLengthIsWrittenOnlyWhereTheStringCannotTellIt) {
    struct Case {
        int textLength;
        std::string stored;  // the textLength - 1 stored bytes
        const char* fields;  // what the text shows after textHeight
    } cases[] = {
        {0, "", "\"textString\": \"\""},
        {1, "", "\"textLength\": 1,\n      \"textString\": \"\""},
        {2, std::string(1, '\0'), "\"textString\": \"\\u0000\""},
        {4, "a\x7F\x1B", "\"textString\": \"a\\u007f\\u001b\""},
        {255, std::string(254, 'x'), nullptr},
    };
    for (const Case& c : cases) {
        Texture t;
        Layer& l = t.appendLayer();
        l.kind = LayerKind::Text;
        l.text.textLength = static_cast<std::uint8_t>(c.textLength);
        std::copy(c.stored.begin(), c.stored.end(), l.text.textString);
        const std::string text = textureText(t);
        if (c.fields != nullptr) {
            EXPECT_NE(text.find(std::string("\"textHeight\": 50,\n      ") + c.fields + "\n"),
                      std::string::npos)
                << text;
        }
        expectRoundTrip(kvtBytes(t), "textLength " + std::to_string(c.textLength));
    }

    // Given by hand: the length follows from the string; a length that contradicts it is an
    // error, so an edited text never stores something else than it shows.
    TextureLibrary built;
    readOk(R"({"layers": [{"kind": "Text", "textString": "Hello"}]})", built);
    EXPECT_EQ(built.at(0).layer(0).text.textLength, 6);
    EXPECT_STREQ(built.at(0).layer(0).text.textString, "Hello");
    readOk(R"({"layers": [{"kind": "Text", "textLength": 6, "textString": "Hello"}]})", built);
    readOk(R"({"layers": [{"kind": "Text", "textString": ""}]})", built);
    EXPECT_EQ(built.at(0).layer(0).text.textLength, 0);
    readOk(R"({"layers": [{"kind": "Text"}]})", built);  // a new layer's text
    EXPECT_EQ(built.at(0).layer(0).text.textLength, sizeof NewTextString);
}

TEST(TextForm, ColourTriplesAsHexStrings) {
    TextureLibrary built;
    readOk(R"({"layers": [{"kind": "SolidColor", "solid": "#0a141E"},
                          {"kind": "CosineBands", "bandsA": "#010203", "bandsB": "#fffefd"},
                          {"kind": "Plasma", "plasmaStart": "#102030", "plasmaEndRed": 7},
                          {"kind": "Text", "text": "#ff8000", "textString": "x"}]})",
           built);
    const Texture& t = built.at(0);
    EXPECT_EQ(t.layer(0).solidColor, (SolidColorParams{10, 20, 30}));
    const CosineBandsParams& b = t.layer(1).cosineBands;
    EXPECT_EQ((std::vector<int>{b.bandsRedA, b.bandsGreenA, b.bandsBlueA, b.bandsRedB,
                                b.bandsGreenB, b.bandsBlueB}),
              (std::vector<int>{1, 2, 3, 255, 254, 253}));
    const PlasmaParams& p = t.layer(2).plasma;
    EXPECT_EQ((std::vector<int>{p.plasmaStartRed, p.plasmaStartGreen, p.plasmaStartBlue,
                                p.plasmaEndRed, p.plasmaEndGreen, p.plasmaEndBlue}),
              (std::vector<int>{16, 32, 48, 7, 255, 255}));  // the rest as a new layer's
    EXPECT_EQ(t.layer(3).text.textRed, 255);
    EXPECT_EQ(t.layer(3).text.textGreen, 128);
    EXPECT_EQ(t.layer(3).text.textBlue, 0);
    // Written back, colours are numbers.
    EXPECT_NE(textureText(t).find("\"solidRed\": 10,"), std::string::npos);
}

TEST(TextForm, MissingFieldsTakeTheValuesOfANewLayer) {
    TextureLibrary built;
    ASSERT_EQ(readOk("{}", built), TextShape::Texture);
    EXPECT_EQ(built.at(0).image.width, 256);
    EXPECT_EQ(built.at(0).image.height, 256);
    EXPECT_EQ(built.at(0).layerCount(), 0);

    readOk(R"({"width": 32, "layers": [{}, {"kind": "CellNoise", "cellSizeGreen": 9},
                                       {"kind": "Plasma"}, {"kind": "Text", "textRed": 7}]})",
           built);
    const Texture& t = built.at(0);
    EXPECT_EQ(t.image.width, 32);
    EXPECT_EQ(t.image.height, 256);
    ASSERT_EQ(t.layerCount(), 4);
    EXPECT_TRUE(t.layer(0) == newLayer(LayerKind::SolidColor));
    Layer cells = newLayer(LayerKind::CellNoise);
    EXPECT_EQ(cells.cellNoise.cellSizeRed, 32);  // the editor's cells, not the record's 1
    cells.cellNoise.cellSizeGreen = 9;
    EXPECT_TRUE(t.layer(1) == cells);
    EXPECT_TRUE(t.layer(2) == newLayer(LayerKind::Plasma));
    Layer text = newLayer(LayerKind::Text);
    text.text.textRed = 7;
    EXPECT_TRUE(t.layer(3) == text);
    EXPECT_STREQ(t.layer(3).text.textString, "Text");

    // Every field written out: the same layers again, whatever a new layer holds.
    Layer zeroed;
    zeroed.kind = LayerKind::CellNoise;
    zeroed.cellNoise.cellSizeRed = 0;
    Texture source;
    source.appendLayer() = zeroed;
    TextureLibrary again;
    readOk(textureText(source), again);
    EXPECT_TRUE(again.at(0).layer(0) == zeroed);
}

// A 0 byte anywhere, after a whole document too, makes the text invalid where it stands: a
// document is never read up to one and the rest ignored.
TEST(TextForm, AZeroByteAnywhereIsAnError) {
    const std::string document = "{\"width\": 64,\n \"height\": 64, \"layers\": []}";
    struct Case {
        std::string text;
        int line, column;
    } cases[] = {
        {document + std::string(1, '\0'), 2, 29},
        {document + std::string(1, '\0') + "garbage", 2, 29},
        {document + "\n" + std::string(1, '\0'), 3, 1},
        {std::string("{\"width\": 64") + std::string(1, '\0') + "}", 1, 13},
        {"\xEF\xBB\xBF" + document + std::string(1, '\0'), 2, 29},
    };
    for (const Case& c : cases) {
        TextureLibrary library;
        TextShape shape = TextShape::Library;
        TextError error;
        EXPECT_FALSE(readText(c.text, library, shape, error)) << c.text.size();
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
        EXPECT_EQ(error.message, "not valid JSON: a 0 byte, which no JSON text holds");
        EXPECT_EQ(library.size(), 0);
    }
    // With the byte-order mark alone the same document reads.
    TextureLibrary library;
    TextShape shape = TextShape::Library;
    TextError error;
    EXPECT_TRUE(readText("\xEF\xBB\xBF" + document, library, shape, error)) << error.message;
    EXPECT_EQ(library.size(), 1);
}

TEST(TextForm, ErrorsNameLineColumnAndFieldAndChangeNothing) {
    std::string kindNames;  // every name of the list, in its order
    for (const LayerKindEntry& entry : LayerKinds) kindNames += std::string(entry.name) + ", ";
    struct Case {
        const char* text;
        int line, column;
        const char* field;
        std::string message;
    } cases[] = {
        {"{\"layers\": [\n  {\"kind\": \"ValueNoise\",\n   \"noiseOctavesRed\": 300}]}", 3, 23,
         "noiseOctavesRed", "300 is out of range 0..255"},
        {R"({"layers": [{"kind": "ValueNoise", "valueNoiseOctavesRed": 5}]})", 1, 36,
         "valueNoiseOctavesRed", "not a field of a ValueNoise layer"},
        {R"({"layers": [{"kind": "SolidColor", "solidRed": -1}]})", 1, 48, "solidRed",
         "-1 is out of range 0..255"},
        {R"({"layers": [{"kind": "SolidColor", "solidRed": 2.5}]})", 1, 48, "solidRed",
         "expects a whole number 0..255, not 2.5"},
        {R"({"layers": [{"kind": "SolidColor", "solidRed": "ten"}]})", 1, 48, "solidRed",
         "expects a whole number 0..255, not \"ten\""},
        {R"({"layers": [{"kind": "Plasma", "plasmaSineA": 65536}]})", 1, 47, "plasmaSineA",
         "65536 is out of range 0..65535"},
        {R"({"layers": [{"kind": "Plasma", "plasmaSineA": 99999999999999999999}]})", 1, 47,
         "plasmaSineA", "99999999999999999999 is out of range 0..65535"},
        {R"({"layers": [{"kind": "Blur", "intensity": 3}]})", 1, 30, "intensity",
         "not a field of a Blur layer"},
        {R"({"layers": [{"kind": 130, "blend": "Add"}]})", 1, 27, "blend",
         "not a field of a kind 130 layer"},
        {R"({"layers": [{"kind": "Valuenoise"}]})", 1, 22, "kind",
         "\"Valuenoise\" is not a layer kind: " + kindNames + "or a code 0..255"},
        {R"({"layers": [{"kind": 256}]})", 1, 22, "kind", "256 is out of range 0..255"},
        {R"({"layers": [{"blend": "add"}]})", 1, 23, "blend",
         "\"add\" is not a blend mode: Add, Subtract, Average, Multiply, Minimum, Maximum, "
         "QuadraticMean, And, Or, Xor, Mix, Screen, Overlay, Difference, or a code 0..255"},
        {R"({"layers": [{"kind": "Convolution", "convKernel": [1, 2, 3]}]})", 1, 51, "convKernel",
         "expects 9 weights, not 3"},
        {R"({"layers": [{"kind": "Convolution", "convKernel": [1,1,1,1,128,1,1,1,1]}]})", 1, 60,
         "convKernel", "128 is out of range -128..127"},
        {R"({"layers": [{"solid": "#12345"}]})", 1, 23, "solid",
         "expects a colour \"#rrggbb\", not \"#12345\""},
        {R"({"layers": [{"solid": "#1234g6"}]})", 1, 23, "solid",
         "expects a colour \"#rrggbb\", not \"#1234g6\""},
        {R"({"layers": [{"solidGreen": 3, "solid": "#123456"}]})", 1, 40, "solid",
         "gives solidGreen too, which is also given alone"},
        {R"({"layers": [{"solidRed": 1, "solidRed": 2}]})", 1, 29, "solidRed", "given twice"},
        // A name is shown in printable characters, whatever the error: no escape sequence
        // of the document reaches a terminal.
        {R"({"a\u001b]0;x\u0007": 1, "a\u001b]0;x\u0007": 2})", 1, 26, "a\\x1B]0;x\\x07",
         "given twice"},
        {R"({"a\u001b]0;x\u0007": 1})", 1, 2, "a\\x1B]0;x\\x07",
         "not a field of a texture (width, height, layers)"},
        {R"({"layers": [{"kind": "ValueNoise", "noiseOctaves": "#050505"}]})", 1, 36,
         "noiseOctaves", "not a field of a ValueNoise layer"},
        {"{\"layers\": [{\"kind\": \"Text\", \"textString\": \"\xC2\x80\"}]}", 1, 44, "textString",
         "the character U+0080 has no Windows-1252 byte; a text holds only those"},
        {R"({"width": 100})", 1, 11, "width", "100 is not a side length: 32, 64, 128, 256 or 512"},
        {R"({"width": 64, "depth": 2})", 1, 15, "depth",
         "not a field of a texture (width, height, layers)"},
        {R"({"textures": [], "width": 64})", 1, 18, "width",
         "not a field of a library (it holds only \"textures\")"},
        {R"({"textures": {}})", 1, 14, "textures", "expects a list of textures, not an object"},
        {R"({"textures": [3]})", 1, 15, "textures", "expects a texture object, not 3"},
        {R"({"layers": "none"})", 1, 12, "layers", "expects a list of layers, not \"none\""},
        {R"({"layers": [null]})", 1, 13, "layers", "expects a layer object, not null"},
        {"[1, 2]", 1, 1, "",
         "the document is not an object: it holds one texture, or a library as "
         "{\"textures\": [...]}"},
        {R"({"layers": [{"kind": "Text", "textString": "ab", "textLength": 5}]})", 1, 64,
         "textLength", "5 does not match textString, which stores 2 characters (textLength 3)"},
        {R"({"layers": [{"kind": "Text", "textString": "", "textLength": 5}]})", 1, 62,
         "textLength", "5 does not match textString, which is empty (textLength 0 or 1)"},
        {R"({"layers": [{"kind": "Text", "textLength": 3}]})", 1, 44, "textLength",
         "3 does not match textString, which stores 4 characters (textLength 5)"},
        {"{\"layers\": [{\"kind\": \"Text\", \"textString\": \"\xE2\x82\xAC\xE6\xBC\xA2\"}]}", 1,
         44, "textString",
         "the character U+6F22 has no Windows-1252 byte; a text holds only those"},
        {R"({"layers": [{"kind": "Text", "textString": 5}]})", 1, 44, "textString",
         "expects a string, not 5"},
        // Columns count characters, not bytes.
        {"{\"layers\": [{\"kind\": \"Text\", \"textString\": \"\xC3\xA9\xC3\xA9\", \"x\": 1}]}", 1,
         50, "x", "not a field of a Text layer"},
        {"{\n  \"width\": 64,\n  \"height\": tru\n}", 3, 13, "", "not valid JSON: invalid literal"},
        {"{\"width\": 64,}", 1, 14, "", "not valid JSON: unexpected '}'; expected string literal"},
        {"{\"width\": 64} x", 1, 15, "", "not valid JSON: invalid literal; expected end of input"},
        {"{\"width\": 64 ", 1, 14, "", "not valid JSON: unexpected end of input; expected '}'"},
        {"{\"width\": 1e400}", 1, 11, "", "not valid JSON: number overflow parsing '1e400'"},
        {"", 1, 1, "", "not valid JSON: unexpected end of input; expected '[', '{', or a literal"},
        {"{\"layers\": [{\"kind\": \"Text\", \"textString\": \"\xFF\"}]}", 1, 45, "",
         "not valid JSON: invalid string: ill-formed UTF-8 byte"},
    };
    for (const Case& c : cases) {
        TextureLibrary library;
        library.append().setSize(32, 32);
        TextShape shape = TextShape::Library;
        TextError error;
        EXPECT_FALSE(readText(c.text, library, shape, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.column, c.column) << c.text;
        EXPECT_EQ(error.field, c.field) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
        ASSERT_EQ(library.size(), 1);
        EXPECT_EQ(library.size(), 1);
        EXPECT_EQ(library.at(0).image.width, 32);
        EXPECT_EQ(shape, TextShape::Library);
    }
}

TEST(TextForm, LimitsOfTheByteFormatAreErrors) {
    std::string layers = "{\"layers\": [";
    for (int i = 0; i < 256; ++i) layers += i ? ",{}" : "{}";
    layers += "]}";
    TextureLibrary library;
    TextShape shape;
    TextError error;
    EXPECT_FALSE(readText(layers, library, shape, error));
    EXPECT_EQ(error.field, "layers");
    EXPECT_EQ(error.message, "a texture holds at most 255 layers");
    EXPECT_EQ(error.column, 12 + 255 * 3 + 1);

    std::string textures = "{\"textures\": [";
    for (int i = 0; i < 256; ++i) textures += i ? ",{}" : "{}";
    textures += "]}";
    EXPECT_FALSE(readText(textures, library, shape, error));
    EXPECT_EQ(error.message, "a library holds at most 255 textures");

    const std::string tooLong =
        "{\"layers\": [{\"kind\": \"Text\", \"textString\": \"" + std::string(255, 'x') + "\"}]}";
    EXPECT_FALSE(readText(tooLong, library, shape, error));
    EXPECT_EQ(error.message, "holds 255 characters, more than the 254 a text layer stores");

    // Nesting far beyond any description is refused before it costs anything.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(readText(deep, library, shape, error));
    EXPECT_EQ(error.message, "lists and objects nest too deeply");
    EXPECT_EQ(error.column, 33);

    // So is a document of more values than any library holds, before they cost memory.
    std::string many = "[0";
    for (int i = 0; i < (1 << 21); ++i) many += ",0";
    many += "]";
    EXPECT_FALSE(readText(many, library, shape, error));
    EXPECT_EQ(error.message, "holds more values than any library can");
    EXPECT_EQ(error.column, 2 * (1 << 21));  // the list is one value, its n-th 0 at column 2n

    // The largest layer count and text are fine.
    layers = "{\"layers\": [{}";
    for (int i = 1; i < 255; ++i) layers += ",{}";
    layers += "]}";
    EXPECT_TRUE(readText(layers, library, shape, error)) << error.message;
    EXPECT_EQ(library.at(0).layerCount(), 255);
}

}  // namespace
}  // namespace kvl
