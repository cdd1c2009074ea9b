#include "cli/kvl_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command.h"
#include "cli/kvl_run.h"
#include "engine/layer_fields.h"
#include "engine/pipeline.h"
#include "engine/texture.h"
#include "engine/vector_units.h"
#include "files/code_text.h"
#include "files/library_file.h"
#include "files/text_form.h"
#include "files/texture_file.h"
#include "generated/version.h"
#include "testsupport/encoded.h"
#include "testsupport/extended_codes.h"
#include "testsupport/fixtures.h"
#include "testsupport/sha256.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;
// A 64 x 64 solid colour (10, 20, 30): the smallest useful description.
const Bytes kSolid = {0x4B, 0x0F, 0x06, 0x06, 0x01, 0x00, 0xFF, 0x00, 0x0A, 0x14, 0x1E};
// 32 wide, 64 high, an XOR pattern tinted red: asymmetric in both directions.
const Bytes kXor = {0x4B, 0x0F, 0x05, 0x06, 0x01, 0x08, 0xFF, 0x00, 0xC0, 0x00, 0x10};

const Bytes kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool startsWith(const Bytes& bytes, const Bytes& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

class KvlCommand : public ::testing::Test {
  protected:
    std::string file(const std::string& name, const Bytes& bytes) {
        return folder_.write(name, bytes);
    }
    std::string path(const std::string& name) const { return folder_.file(name); }
    static Bytes read(const std::string& p) { return readBytes(p); }

    TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

Texture decoded(const Bytes& kvt) {
    Texture t;
    TextureFile f("", t);
    EXPECT_EQ(f.decode(kvt), StatusOk);
    generate(t);
    return t;
}

// Reads a PNG back as top-first RGB rows.
bool readPng(const std::string& p, int& width, int& height, Bytes& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST_F(KvlCommand, RenderTexturePngShowsTheFirstStoredRowAtTheBottom) {
    const std::string in = file("xor.kvt", kXor);
    const KvlRun r = kvlRun({"render", in, "-o", path("xor.png")});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    int w = 0, h = 0;
    Bytes rgb;
    ASSERT_TRUE(readPng(path("xor.png"), w, h, rgb));
    const Texture t = decoded(kXor);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 64);
    const std::size_t row = 3 * 32;
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(0, std::memcmp(&rgb[(h - 1 - y) * row], &t.image.pixels[y * row], row)) << y;
    }
}

// --sheet writes one PNG of every texture, in cells of the largest size, each drawn as its
// picture is; alone it writes nothing else, beside -o the same sheet.
TEST_F(KvlCommand, RenderSheetPicturesEveryTextureInOneGrid) {
    const std::string a = file("a.kvt", kSolid), b = file("b.kvt", kXor);
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), a, b, a}).status, ExitOk);
    int pw = 0, ph = 0;
    Bytes xorPicture;
    ASSERT_EQ(kvlRun({"render", b, "-o", path("b.png")}).status, ExitOk);
    ASSERT_TRUE(readPng(path("b.png"), pw, ph, xorPicture));
    const auto before = folderContents(dir_);

    const KvlRun r = kvlRun({"render", path("lib.kvl"), "--sheet", path("s.png")});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    auto after = folderContents(dir_);
    EXPECT_EQ(after.erase("s.png"), 1u);
    EXPECT_EQ(after, before);
    int w = 0, h = 0;
    Bytes rgb;
    ASSERT_TRUE(readPng(path("s.png"), w, h, rgb));
    // Cells of 64 x 64 with gaps of 4 and labels 2 + 7 high, two columns of two rows.
    EXPECT_EQ(w, 4 + 2 * (64 + 4));
    EXPECT_EQ(h, 4 + 2 * (64 + 2 + 7 + 4));
    const auto pixel = [&](int x, int y) {
        return &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
    };
    EXPECT_EQ(Bytes(pixel(36, 36), pixel(36, 36) + 3), Bytes({10, 20, 30}));
    // The 32-wide texture centred in the second cell, as its own picture shows it.
    for (int y = 0; y < 64; ++y) {
        ASSERT_EQ(0, std::memcmp(pixel(4 + 68 + 16, 4 + y), &xorPicture[3 * 32 * y], 3 * 32)) << y;
    }

    const KvlRun both =
        kvlRun({"render", path("lib.kvl"), "-o", path("pics"), "--sheet", path("pics/sheet.png")});
    ASSERT_EQ(both.status, ExitOk) << both.err;
    EXPECT_EQ(read(path("pics/sheet.png")), read(path("s.png")));
    EXPECT_TRUE(fs::is_regular_file(path("pics/texture-002.png")));

    ASSERT_EQ(kvlRun({"render", b, "--sheet", path("b-sheet.png")}).status, ExitOk);
    ASSERT_TRUE(readPng(path("b-sheet.png"), w, h, rgb));
    EXPECT_EQ(w, 4 + 32 + 4);
    EXPECT_EQ(h, 4 + 64 + 2 + 7 + 4);
}

TEST_F(KvlCommand, RenderLibraryToAFolderAndRawToStandardOutput) {
    const std::string a = file("a.kvt", kSolid), b = file("b.kvt", kXor);
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), a, b, a}).status, ExitOk);

    const KvlRun folder = kvlRun({"render", path("lib.kvl"), "-o", path("out/pngs")});
    ASSERT_EQ(folder.status, ExitOk) << folder.err;
    for (const char* name : {"texture-000.png", "texture-001.png", "texture-002.png"}) {
        EXPECT_TRUE(fs::is_regular_file(dir_ / "out/pngs" / name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "out/pngs/texture-003.png"));

    const KvlRun raw = kvlRun({"render", path("lib.kvl"), "-o", "-", "--raw"});
    ASSERT_EQ(raw.status, ExitOk) << raw.err;
    Bytes expected;
    for (const Bytes* kvt : {&kSolid, &kXor, &kSolid}) {
        const Texture t = decoded(*kvt);
        expected.insert(expected.end(), t.image.pixels.begin(), t.image.pixels.end());
    }
    EXPECT_EQ(Bytes(raw.out.begin(), raw.out.end()), expected);

    ASSERT_EQ(kvlRun({"render", path("a.kvt"), "-o", path("a.raw"), "--raw"}).status, ExitOk);
    EXPECT_EQ(read(path("a.raw")), decoded(kSolid).image.pixels);
}

// The raw output of the reference library is exactly what its digest file says, on every core
// and on any number of threads.
TEST_F(KvlCommand, RawRenderOfTheReferenceLibraryMatchesItsDigest) {
    std::ifstream digests(KVL_TESTDATA_DIR "/public.sha256");
    std::string digest, name, expected;
    while (digests >> digest >> name) {
        if (name == "all") expected = digest;
        std::getline(digests, name);
    }
    // To standard output, and streamed into a file as the textures are made.
    for (const std::string& output : {std::string("-"), path("all.raw")}) {
        for (const std::vector<std::string>& jobs :
             {std::vector<std::string>{}, {"-j", "1"}, {"-j", "3"}, {"--jobs", "1024"}}) {
            std::vector<std::string> args = {"render", KVL_TESTDATA_DIR "/public.kvl", "-o", output,
                                             "--raw"};
            args.insert(args.end(), jobs.begin(), jobs.end());
            const KvlRun r = kvlRun(args);
            ASSERT_EQ(r.status, ExitOk) << r.err;
            const Bytes bytes =
                output == "-" ? Bytes(r.out.begin(), r.out.end()) : readBytes(output);
            testing::Sha256 sha;
            sha.update(bytes.data(), bytes.size());
            EXPECT_EQ(sha.hex(), expected)
                << output << ", " << (jobs.empty() ? "every core" : jobs[1] + " threads");
        }
    }
}

TEST_F(KvlCommand, PackWritesTheLibraryBytesAndCodeShowsThem) {
    const std::string a = file("a.kvt", kSolid);
    ASSERT_EQ(kvlRun({"pack", path("one.kvl"), a}).status, ExitOk);
    const Bytes expected = {0x4C, 0x0F, 0x01, 0x06, 0x06, 0x01, 0x00, 0xFF, 0x00, 0x0A, 0x14, 0x1E};
    EXPECT_EQ(read(path("one.kvl")), expected);

    const KvlRun code = kvlRun({"code", path("one.kvl")});
    ASSERT_EQ(code.status, ExitOk) << code.err;
    EXPECT_EQ(code.out, "unsigned char TEX_LIB[10]={1,6,6,1,0,255,0,10,20,30};");
    const KvlRun withHeader = kvlRun({"code", path("one.kvl"), "--header"});
    EXPECT_EQ(withHeader.out, "unsigned char TEX_LIB[12]={76,\r\n15,1,6,6,1,0,255,0,10,20,30};");
}

// Which version each texture needs, for every code that version 16 assigns: a 15 file that
// uses one reads with its base meaning (no name, no block) and needs 15; the same layer in a
// texture made in version 16 needs 16, and info, text and code say so.
TEST_F(KvlCommand, InfoTextAndCodeSayWhichVersionATextureNeeds) {
    const KvlRun base = kvlRun({"info", file("a.kvt", kSolid)});
    EXPECT_NE(base.out.find("texture 0: 64 x 64, 1 layer, format 15\n"), std::string::npos)
        << base.out;
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        SCOPED_TRACE(c.name);
        const std::string marked = file("marked.kvt", c.kvt15);
        const std::string plain = file("plain.kvt", c.plain15);
        const KvlRun info = kvlRun({"info", marked});
        ASSERT_EQ(info.status, ExitOk) << info.err;
        EXPECT_NE(info.out.find("3 layers, format 15\n"), std::string::npos) << info.out;
        // The layer is listed by its code, as a code without operation is, and a kind without
        // its block.
        const std::size_t layer = info.out.find("  layer 1: ");
        ASSERT_NE(layer, std::string::npos);
        const std::string line = info.out.substr(layer, info.out.find('\n', layer) - layer);
        EXPECT_NE(line.find(c.name), std::string::npos) << line;
        if (c.name.starts_with("kind")) EXPECT_EQ(line.find(':', 11), std::string::npos) << line;

        const KvlRun text = kvlRun({"text", marked});
        ASSERT_EQ(text.status, ExitOk) << text.err;
        EXPECT_EQ(text.out, kvlRun({"text", plain}).out);
        EXPECT_NE(text.err.find("texture 0: note: format 15, whose layers 1 use codes"),
                  std::string::npos)
            << text.err;
        // Built back, the text is the same picture with the codes that do the same in 16.
        const std::string json = file("marked.json", Bytes(text.out.begin(), text.out.end()));
        ASSERT_EQ(kvlRun({"build", json, "-o", path("built.kvt")}).status, ExitOk);
        EXPECT_EQ(readBytes(path("built.kvt")), c.plain15);

        // Packed with a texture that needs 16, the library is a 16 one, printed with its header.
        TextureLibrary needing;
        Texture& t = needing.append();
        t.setSize(32, 32);
        for (const LayerKindEntry& entry : LayerKinds) {
            if (isExtendedKind(entry.kind) && t.layers.empty())
                t.layers.push_back(newLayer(entry.kind));
        }
        if (t.layers.empty()) {
            t.layers.push_back(newLayer(LayerKind::SolidColor));
            for (const BlendModeEntry& entry : BlendModes) {
                if (isExtendedBlendMode(entry.mode)) t.layers[0].blendMode = entry.mode;
            }
        }
        const std::string extended = file("extended.kvt", kvtBytes(needing.at(0)));
        const KvlRun needs = kvlRun({"info", extended});
        EXPECT_NE(needs.out.find("1 layer, format 16: layer 0 ("), std::string::npos) << needs.out;
        const KvlRun needsText = kvlRun({"text", extended});
        EXPECT_NE(needsText.err.find("texture 0: format 16: layer 0 ("), std::string::npos)
            << needsText.err;
        ASSERT_EQ(kvlRun({"pack", path("both.kvl"), marked, extended}).status, ExitOk);
        const KvlRun code = kvlRun({"code", path("both.kvl")});
        ASSERT_EQ(code.status, ExitOk) << code.err;
        EXPECT_EQ(code.out.rfind("unsigned char TEX_LIB[", 0), 0u) << code.out;
        EXPECT_NE(code.out.find("]={76,\r\n16,2,"), std::string::npos) << code.out;
        const KvlRun both = kvlRun({"info", path("both.kvl")});
        EXPECT_NE(both.out.find("texture 0: 32 x 32, 3 layers, format 15\n"), std::string::npos)
            << both.out;
        EXPECT_EQ(kvlRun({"text", path("both.kvl")}).err.find("texture 0: note"),
                  std::string::npos);
    }
}

TEST_F(KvlCommand, InfoListsSizesLayersAndParameters) {
    const KvlRun r = kvlRun({"info", file("a.kvt", kSolid)});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_NE(r.out.find("texture 0: 64 x 64, 1 layer"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("layer 0: SolidColor, blend Add, intensity 255: solidRed=10 "
                         "solidGreen=20 solidBlue=30"),
              std::string::npos)
        << r.out;

    // A text layer names the font file its typeface resolved to; its text is quoted.
    const Bytes text = {0x4B, 0x0F, 0x08, 0x08, 0x01, 0x07, 0xFF, 0x00, 0xFF, 0xFF,
                        0xFF, 0x00, 0x00, 0x02, 0x14, 0x04, 'H',  0x22, 0x1B};
    const KvlRun t = kvlRun({"info", file("t.kvt", text)});
    ASSERT_EQ(t.status, ExitOk) << t.err;
    EXPECT_NE(t.out.find("textString=\"H\\\"\\x1B\" typeface=\"Courier\" fontFile="),
              std::string::npos)
        << t.out;
    EXPECT_EQ(t.out.find("fontFile=(none found)"), std::string::npos) << t.out;

    // A filter shows no blend or intensity; codes outside the tables show as numbers.
    const Bytes mixed = {0x4B, 0x0F, 0x08, 0x08, 0x03, 0x6D, 0x2A, 0x80, 0x0C, 0x78};
    const KvlRun m = kvlRun({"info", file("m.kvt", mixed)});
    ASSERT_EQ(m.status, ExitOk) << m.err;
    EXPECT_NE(m.out.find("layer 0: Emboss\n"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("layer 1: kind 42, blend 12, intensity 128\n"), std::string::npos)
        << m.out;
    EXPECT_NE(m.out.find("layer 2: kind 120\n"), std::string::npos) << m.out;
}

TEST_F(KvlCommand, BadInputsFailWithTheSystemTextAndWriteNothing) {
    const std::string notValid = "Could not read the file. File is not valid.";
    const std::string badVersion =
        "Could not read the file. File version is not valid: kvl reads versions 15 and 16.";
    struct Case {
        std::string input;
        std::string message;
    } cases[] = {
        {path("missing.kvt"), "Could not open the file."},
        {dir_.string(), "Could not open the file."},
        {file("sig.kvt", {0x4A, 0x0F, 0x06, 0x06, 0x00}), notValid},
        {file("ver.kvt", {0x4B, 0x0E, 0x06, 0x06, 0x00}), badVersion},
        {file("short.kvt", {0x4B, 0x0F, 0x06, 0x06, 0x01, 0x00, 0xFF}), notValid},
        {file("empty.kvt", {}), notValid},
        {file("ver.kvl", {0x4C, 0x0E, 0x00}), badVersion},
        {file("short.kvl", {0x4C, 0x0F, 0x02, 0x06, 0x06, 0x00}), notValid},
    };
    for (const Case& c : cases) {
        const bool isLibrary = c.input.ends_with(".kvl");
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"render", c.input, "-o", path("out.png")},
              std::vector<std::string>{"render", c.input, "-o", path("outdir")},
              std::vector<std::string>{"info", c.input},
              std::vector<std::string>{"pack", path("out.kvl"), file("ok.kvt", kSolid), c.input}}) {
            const KvlRun r = kvlRun(args);
            // pack takes texture descriptions only: a library is not a valid one.
            const std::string message = args[0] == "pack" && isLibrary ? notValid : c.message;
            EXPECT_EQ(r.status, ExitFailed) << args[0] << " " << c.input;
            EXPECT_EQ(r.err, "kvl: " + c.input + ": " + message + "\n") << args[0];
            EXPECT_TRUE(r.out.empty());
        }
        EXPECT_FALSE(fs::exists(path("out.png")));
        EXPECT_FALSE(fs::exists(path("outdir")));
        EXPECT_FALSE(fs::exists(path("out.kvl")));
    }
}

TEST_F(KvlCommand, UnwritableOutputsFailAndLeaveExistingFilesAlone) {
    const std::string a = file("a.kvt", kSolid);
    const std::string blocker = file("blocker", {1, 2, 3});  // a file where a folder should be
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), a, a}).status, ExitOk);

    EXPECT_EQ(kvlRun({"render", path("lib.kvl"), "-o", blocker}).status, ExitFailed);
    EXPECT_EQ(kvlRun({"render", a, "-o", blocker + "/a.png"}).status, ExitFailed);
    EXPECT_EQ(kvlRun({"render", a, "-o", blocker + "/no/a.raw", "--raw"}).status, ExitFailed);
    EXPECT_EQ(kvlRun({"pack", blocker + "/lib.kvl", a}).status, ExitFailed);
    EXPECT_EQ(read(blocker), Bytes({1, 2, 3}));

    const Bytes before = read(path("lib.kvl"));
    EXPECT_EQ(kvlRun({"pack", path("lib.kvl"), a, path("missing.kvt")}).status, ExitFailed);
    EXPECT_EQ(read(path("lib.kvl")), before);
}

TEST_F(KvlCommand, PathsWithSpacesAndNonAsciiCharacters) {
    const std::string in = file("my textures \xC3\xA9t\xC3\xA9 \xE2\x82\xAC.kvt", kSolid);
    const std::string lib = path("lib r\xC3\xA9sum\xC3\xA9.kvl");
    ASSERT_EQ(kvlRun({"pack", lib, in}).status, ExitOk);
    const KvlRun r = kvlRun({"render", lib, "-o", path("pictures \xC3\xB1")});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "pictures \xC3\xB1" / "texture-000.png"));
    // info quotes the name so no byte of it can act on the terminal.
    const KvlRun info = kvlRun({"info", in});
    EXPECT_NE(info.out.find("\\xC3\\xA9t\\xC3\\xA9"), std::string::npos) << info.out;
}

TEST_F(KvlCommand, UnreadableInputAndUnwritableFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: permission bits do not stop root from reading or writing";
    }
    const std::string in = file("secret.kvt", kSolid);
    fs::permissions(in, fs::perms::none);
    const KvlRun r = kvlRun({"info", in});
    EXPECT_EQ(r.status, ExitFailed);
    EXPECT_EQ(r.err, "kvl: " + in + ": Could not open the file.\n");

    const std::string ok = file("ok.kvt", kSolid);
    fs::create_directories(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(kvlRun({"render", ok, "-o", path("locked/ok.png")}).status, ExitFailed);
    EXPECT_EQ(kvlRun({"pack", path("locked/lib.kvl"), ok}).status, ExitFailed);
    EXPECT_TRUE(fs::is_empty(dir_ / "locked"));
}

TEST_F(KvlCommand, PackRefusesMoreThan255Textures) {
    std::vector<std::string> args = {"pack", path("big.kvl")};
    const std::string a = file("a.kvt", kSolid);
    for (int i = 0; i < 256; ++i) args.push_back(a);
    const KvlRun r = kvlRun(args);
    EXPECT_EQ(r.status, ExitFailed);
    EXPECT_EQ(r.err, "kvl: " + path("big.kvl") +
                         ": 256 KVT files given; a library holds at most 255 textures\n");
    EXPECT_FALSE(fs::exists(path("big.kvl")));
    args.pop_back();
    EXPECT_EQ(kvlRun(args).status, ExitOk);
}

TEST_F(KvlCommand, UsageErrorsAndHelp) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"frobnicate"},
                                                 {"render", "x.kvt"},
                                                 {"pack", "out.kvl"},
                                                 {"code"},
                                                 {"info", "a", "b"},
                                                 {"render", "x", "-o", "y", "--bogus"},
                                                 {"render", "x", "-o", "y", "-j", "-1"},
                                                 {"render", "x", "-o", "y", "-j", "many"}}) {
        const KvlRun r = kvlRun(args);
        EXPECT_EQ(r.status, ExitUsage) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage: kvl"), std::string::npos);
    }
}

// An empty file name names no file: a usage error, not an option left out.
TEST_F(KvlCommand, EmptyOutputNamesAreUsageErrors) {
    const std::string in = file("a.kvt", kSolid);
    struct Row {
        std::vector<std::string> args;
        std::string option;
    } rows[] = {
        {{"render", in, "--sheet", ""}, "--sheet"},
        {{"render", in, "-o", path("a.png"), "--sheet", ""}, "--sheet"},
        {{"render", in, "-o", "", "--sheet", path("s.png")}, "--output"},
    };
    for (const Row& row : rows) {
        const KvlRun r = kvlRun(row.args);
        EXPECT_EQ(r.status, ExitUsage);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                  "kvl: " + row.option +
                      ": a file name, or - for standard output; not an empty "
                      "name");
    }
    EXPECT_FALSE(fs::exists(path("a.png")));
    EXPECT_FALSE(fs::exists(path("s.png")));
}

// Every way of asking for help describes what the table of commands holds: each command with
// its summary and usage line, each of its arguments and options.
TEST_F(KvlCommand, HelpAndUsageDescribeEveryCommandOfTheTable) {
    const std::unique_ptr<CommandLine> line = makeCommandLine();
    const KvlRun help = kvlRun({"--help"}), helpCommand = kvlRun({"help"}), none = kvlRun({});
    ASSERT_EQ(help.status, ExitOk);
    ASSERT_EQ(helpCommand.status, ExitOk);
    ASSERT_EQ(line->commands.size(), commandTable().size());
    for (std::size_t i = 0; i < commandTable().size(); ++i) {
        const Command& command = *commandTable()[i];
        const CLI::App& parser = *line->commands[i].first;
        SCOPED_TRACE(command.name);
        for (const std::string* text : {&help.out, &helpCommand.out}) {
            EXPECT_NE(text->find(std::string(command.name) + "\n  " + command.summary),
                      std::string::npos);
        }
        EXPECT_NE(none.err.find(synopsis(parser) + "\n"), std::string::npos) << none.err;
        const KvlRun one = kvlRun({"help", command.name}), own = kvlRun({command.name, "--help"});
        EXPECT_EQ(one.status, ExitOk);
        EXPECT_EQ(own.status, ExitOk);
        EXPECT_NE(one.out.find(std::string("Usage: kvl ") + command.name), std::string::npos);
        for (const CLI::Option* option : parser.get_options()) {
            const std::string names = option->get_name(false, true);  // "-o,--output" or "INPUT"
            for (const std::string* text : {&help.out, &one.out, &own.out}) {
                EXPECT_NE(text->find(names), std::string::npos) << names;
            }
            if (option != parser.get_help_ptr() && option != parser.get_help_all_ptr()) {
                EXPECT_NE(one.out.find(option->get_description()), std::string::npos) << names;
            }
        }
    }
}

// The number of threads and the time limit: what render takes, and a plain message, with
// nothing written, for anything else.
TEST_F(KvlCommand, RenderTakesThreadCountsAndTimeLimitsInRange) {
    const std::string in = file("a.kvt", kSolid);
    const std::string jobs =
        "kvl: --jobs: the number of threads is a whole number from 1 to "
        "1024, not \"VALUE\" (leave -j out to use every core)";
    const std::string limit =
        "kvl: --timeout: the time limit is a number of seconds, 1 or more, not \"VALUE\"";
    struct Row {
        std::string option;
        std::string value;
        std::string message;  // the first line of the error, "" when accepted
    } rows[] = {
        {"-j", "1", ""},
        {"--jobs", "1024", ""},
        {"-j", "0", jobs},
        {"-j", "1025", jobs},
        {"-j", "65537", jobs},
        {"-j", "100000000", jobs},
        {"-j", "2.5", jobs},
        {"-j", "0x10", jobs},
        {"--timeout", "1", ""},
        {"--timeout", "2.5", ""},
        {"--timeout", "nan", limit},
        {"--timeout", "inf", limit},
        {"--timeout", "-inf", limit},
        {"--timeout", "0", limit},
        {"--timeout", "0.999", limit},
        {"--timeout", "1e400", limit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option + " " + row.value);
        const KvlRun r = kvlRun({"render", in, "-o", path("a.png"), row.option, row.value});
        if (row.message.empty()) {
            EXPECT_EQ(r.status, ExitOk);
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(fs::remove(path("a.png")));
            continue;
        }
        std::string message = row.message;
        message.replace(message.find("VALUE"), 5, row.value);
        EXPECT_EQ(r.status, ExitUsage);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), message);
        EXPECT_FALSE(fs::exists(path("a.png")));
    }
}

// The files every -o row starts from, in the working directory.
void prepareOutputFixture() {
    writeBytes("a.kvt", kSolid);
    writeBytes("b.kvt", kXor);
    writeBytes("existing.kvt", kXor);
    ASSERT_EQ(kvlRun({"pack", "lib.kvl", "a.kvt", "b.kvt"}).status, ExitOk);
    ASSERT_EQ(kvlRun({"pack", "old.kvl", "b.kvt"}).status, ExitOk);
    const KvlRun text = kvlRun({"text", "a.kvt"});
    ASSERT_EQ(text.status, ExitOk);
    writeBytes("a.json", Bytes(text.out.begin(), text.out.end()));
    writeBytes("blocker", {1, 2, 3});
    fs::create_hard_link("a.kvt", "hard-a.kvt");
    fs::create_symlink("lib.kvl", "link-lib");
    fs::create_directory("kept");  // a picture's name that holds a description
    fs::copy_file("existing.kvt", "kept/texture-001.png");
    fs::copy_file("a.json", "copy.json");
    writeBytes("bom.json", Bytes{0xEF, 0xBB, 0xBF} + Bytes(text.out.begin(), text.out.end()));
    // Other names of a rendered folder's pictures, and of one still to be made.
    ASSERT_EQ(kvlRun({"render", "lib.kvl", "-o", "out"}).status, ExitOk);
    fs::create_symlink("out/texture-001.png", "sheet-link.png");
    fs::create_hard_link("out/texture-000.png", "sheet-hard.png");
    fs::create_symlink("fresh/texture-000.png", "sheet-fresh.png");
    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
}

// The -o rules: "-" is standard output wherever one file is written; missing folders are
// made for one file and for a library's folder alike; a library's folder may not pass for a
// picture; an output is never one of the command's inputs (by identity, not by name); pack
// and build keep texture descriptions unless forced. A refused command changes nothing.
TEST(KvlOutputRules, Table) {
    const std::string input = "is an input of this command; write the output to another file";
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;                       // the whole error output, "" for none
        std::vector<std::string> exists = {};  // files there afterwards
        std::string out = "";                  // standard output: "png", "kvt", "kvl", "raw", ""
    } rows[] = {
        {{"render", "a.kvt", "-o", "-"}, ExitOk, "", {}, "png"},
        {{"render", "a.kvt", "-o", "-", "--raw"}, ExitOk, "", {}, "raw"},
        {{"render", "lib.kvl", "-o", "-", "--raw"}, ExitOk, "", {}, "raw"},
        {{"pack", "-", "a.kvt"}, ExitOk, "", {}, "kvl"},
        {{"build", "a.json", "-o", "-"}, ExitOk, "", {}, "kvt"},
        {{"render", "a.kvt", "-o", "new/deep/a.png"}, ExitOk, "", {"new/deep/a.png"}},
        {{"render", "a.kvt", "-o", "new/deep/a.raw", "--raw"}, ExitOk, "", {"new/deep/a.raw"}},
        {{"render", "lib.kvl", "-o", "new/deep/pics"},
         ExitOk,
         "",
         {"new/deep/pics/texture-000.png", "new/deep/pics/texture-001.png"}},
        {{"render", "lib.kvl", "-o", "new/deep/pics/"},
         ExitOk,
         "",
         {"new/deep/pics/texture-001.png"}},
        {{"pack", "new/deep/lib.kvl", "a.kvt"}, ExitOk, "", {"new/deep/lib.kvl"}},
        {{"build", "a.json", "-o", "new/deep/a.kvt"}, ExitOk, "", {"new/deep/a.kvt"}},
        {{"render", "lib.kvl", "-o", "pics.png", "--raw"}, ExitOk, "", {"pics.png"}},
        {{"pack", "old.kvl", "a.kvt"}, ExitOk, "", {"old.kvl"}},
        {{"pack", "--force", "existing.kvt", "a.kvt"}, ExitOk, "", {"existing.kvt"}},
        {{"build", "--force", "a.json", "--library", "-o", "existing.kvt"},
         ExitOk,
         "",
         {"existing.kvt"}},
        {{"build", "a.json", "-o", "existing.kvt"}, ExitOk, "", {"existing.kvt"}},
        {{"render", "lib.kvl", "-o", "-"},
         ExitFailed,
         "kvl: standard output: a library renders to a folder of pictures; use --raw to write "
         "its image bytes to standard output\n"},
        {{"render", "lib.kvl", "-o", "pics.png"},
         ExitFailed,
         "kvl: pics.png: a library renders to a folder of pictures (texture-000.png, ...); "
         "give a folder name that does not end in .png\n"},
        {{"render", "lib.kvl", "-o", "new/PICS.PNG"},
         ExitFailed,
         "kvl: new/PICS.PNG: a library renders to a folder of pictures (texture-000.png, "
         "...); give a folder name that does not end in .png\n"},
        {{"render", "a.kvt", "-o", "blocker/a.png"},
         ExitFailed,
         "kvl: blocker/a.png: Could not create the folder.\n"},
        {{"render", "lib.kvl", "-o", "loop-a"},
         ExitFailed,
         "kvl: loop-a: Could not create the folder. The name's symbolic links form a loop.\n"},
        {{"render", "lib.kvl", "-o", "loop-a/pics"},
         ExitFailed,
         "kvl: loop-a/pics: Could not create the folder. The name's symbolic links form a "
         "loop.\n"},
        {{"render", "lib.kvl", "-o", "blocker/pics"},
         ExitFailed,
         "kvl: blocker/pics: Could not create the folder.\n"},
        {{"render", "a.kvt", "-o", "a.kvt"}, ExitFailed, "kvl: a.kvt: " + input + "\n"},
        {{"render", "a.kvt", "-o", "hard-a.kvt"}, ExitFailed, "kvl: hard-a.kvt: " + input + "\n"},
        {{"render", "lib.kvl", "-o", "lib.kvl", "--raw"},
         ExitFailed,
         "kvl: lib.kvl: " + input + "\n"},
        {{"render", "lib.kvl", "-o", "link-lib", "--raw"},
         ExitFailed,
         "kvl: link-lib: " + input + "\n"},
        {{"pack", "a.kvt", "a.kvt"}, ExitFailed, "kvl: a.kvt: " + input + "\n"},
        {{"pack", "--force", "b.kvt", "a.kvt", "b.kvt"}, ExitFailed, "kvl: b.kvt: " + input + "\n"},
        {{"build", "a.json", "-o", "a.json"}, ExitFailed, "kvl: a.json: " + input + "\n"},
        {{"pack", "existing.kvt", "a.kvt"},
         ExitFailed,
         "kvl: existing.kvt: is a texture description; a library would replace it (use "
         "--force to allow that)\n"},
        {{"build", "a.json", "--library", "-o", "existing.kvt"},
         ExitFailed,
         "kvl: existing.kvt: is a texture description; a library would replace it (use "
         "--force to allow that)\n"},
        // No command replaces a JSON description, with or without a byte-order mark, unless
        // forced: it is the source a user edits.
        {{"pack", "copy.json", "a.kvt"},
         ExitFailed,
         "kvl: copy.json: is a JSON description of textures; a library would replace it (use "
         "--force to allow that)\n"},
        {{"build", "a.json", "-o", "copy.json"},
         ExitFailed,
         "kvl: copy.json: is a JSON description of textures; a texture description would "
         "replace it (use --force to allow that)\n"},
        {{"build", "a.json", "--library", "-o", "bom.json"},
         ExitFailed,
         "kvl: bom.json: is a JSON description of textures; a library would replace it (use "
         "--force to allow that)\n"},
        {{"render", "a.kvt", "-o", "bom.json"},
         ExitFailed,
         "kvl: bom.json: is a JSON description of textures; a picture would replace it (use "
         "--force to allow that)\n"},
        {{"build", "bom.json", "-o", "from-bom.kvt"}, ExitOk, "", {"from-bom.kvt"}},
        {{"build", "a.json", "-o", "copy.json", "--force"}, ExitOk, "", {"copy.json"}},
        {{"pack", "bom.json", "a.kvt", "--force"}, ExitOk, "", {"bom.json"}},
        {{"build", "a.json", "-o", "old.kvl"}, ExitOk, "", {"old.kvl"}},
        // A render replaces no description of any form (a typo such as -o stone.kvt) unless
        // forced; any other file it replaces.
        {{"render", "a.kvt", "-o", "existing.kvt"},
         ExitFailed,
         "kvl: existing.kvt: is a texture description; a picture would replace it (use "
         "--force to allow that)\n"},
        {{"render", "a.kvt", "-o", "old.kvl", "--raw"},
         ExitFailed,
         "kvl: old.kvl: is a texture library; image bytes would replace it (use --force to "
         "allow that)\n"},
        {{"render", "lib.kvl", "-o", "a.json", "--raw"},
         ExitFailed,
         "kvl: a.json: is a JSON description of textures; image bytes would replace it (use "
         "--force to allow that)\n"},
        {{"render", "lib.kvl", "-o", "kept"},
         ExitFailed,
         "kvl: kept/texture-001.png: is a texture description; a picture would replace it (use "
         "--force to allow that)\n"},
        {{"render", "a.kvt", "-o", "existing.kvt", "--force"}, ExitOk, "", {"existing.kvt"}},
        {{"render", "--force", "lib.kvl", "-o", "a.json", "--raw"}, ExitOk, "", {"a.json"}},
        {{"render", "lib.kvl", "-o", "kept", "--force"}, ExitOk, "", {"kept/texture-001.png"}},
        {{"render", "a.kvt", "-o", "blocker"}, ExitOk, "", {"blocker"}},
        // --sheet follows the same rules, and may not be where the other output goes.
        {{"render", "lib.kvl", "--sheet", "new/deep/s.png"}, ExitOk, "", {"new/deep/s.png"}},
        {{"render", "lib.kvl", "--sheet", "-"}, ExitOk, "", {}, "png"},
        {{"render", "lib.kvl", "-o", "kept", "--sheet", "kept/sheet.png", "--force"},
         ExitOk,
         "",
         {"kept/texture-001.png", "kept/sheet.png"}},
        {{"render", "lib.kvl", "--sheet", "existing.kvt"},
         ExitFailed,
         "kvl: existing.kvt: is a texture description; a contact sheet would replace it (use "
         "--force to allow that)\n"},
        {{"render", "lib.kvl", "--sheet", "link-lib"},
         ExitFailed,
         "kvl: link-lib: " + input + "\n"},
        {{"render", "lib.kvl", "--sheet", "blocker/s.png"},
         ExitFailed,
         "kvl: blocker/s.png: Could not create the folder.\n"},
        {{"render", "a.kvt", "-o", "a.png", "--sheet", "./a.png"},
         ExitFailed,
         "kvl: ./a.png: is also the output; give the contact sheet another name\n"},
        {{"render", "lib.kvl", "-o", "pics", "--sheet", "pics/../pics/texture-007.png"},
         ExitFailed,
         "kvl: pics/../pics/texture-007.png: is the output folder or a picture's name in it; "
         "give the contact sheet another name\n"},
        // ... nor reach one of them through a link or another name, existing or to be made.
        {{"render", "lib.kvl", "-o", "out", "--sheet", "sheet-link.png"},
         ExitFailed,
         "kvl: sheet-link.png: is the output folder or a picture's name in it; give the "
         "contact sheet another name\n"},
        {{"render", "lib.kvl", "-o", "out", "--sheet", "sheet-hard.png"},
         ExitFailed,
         "kvl: sheet-hard.png: is the output folder or a picture's name in it; give the "
         "contact sheet another name\n"},
        {{"render", "lib.kvl", "-o", "fresh", "--sheet", "sheet-fresh.png"},
         ExitFailed,
         "kvl: sheet-fresh.png: is the output folder or a picture's name in it; give the "
         "contact sheet another name\n"},
        {{"render", "a.kvt", "-o", "sheet-link.png", "--sheet", "out/texture-001.png"},
         ExitFailed,
         "kvl: out/texture-001.png: is also the output; give the contact sheet another name\n"},
        {{"render", "lib.kvl", "-o", "out", "--sheet", "out/sheet.png"},
         ExitOk,
         "",
         {"out/sheet.png", "out/texture-001.png"}},
        {{"render", "lib.kvl", "-o", "-", "--raw", "--sheet", "-"},
         ExitFailed,
         "kvl: standard output: receives the output of -o already; write the contact sheet to "
         "a file\n"},
    };
    for (const Row& row : rows) {
        std::string command;
        for (const std::string& a : row.args) command += a + " ";
        SCOPED_TRACE(command);
        TempFolder folder;
        WorkingDirectory here(folder.path());
        prepareOutputFixture();
        const auto before = folderContents(folder.path());

        const KvlRun r = kvlRun(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        const Bytes out(r.out.begin(), r.out.end());
        if (row.out == "png") {
            EXPECT_TRUE(startsWith(out, kPngSignature));
        } else if (row.out == "raw") {
            EXPECT_TRUE(!out.empty() && out.size() % (3 * 32 * 64) == 0) << out.size();
        } else if (row.out == "kvl") {
            EXPECT_EQ(out, Bytes({0x4C, 0x0F, 0x01}) + Bytes(kSolid.begin() + 2, kSolid.end()));
        } else if (row.out == "kvt") {
            EXPECT_EQ(out, kSolid);
        } else {
            EXPECT_TRUE(out.empty());
        }
        if (row.status != ExitOk) {
            EXPECT_EQ(folderContents(folder.path()), before);
        }
        for (const std::string& name : row.exists) EXPECT_TRUE(fs::is_regular_file(name)) << name;
    }
}

// A binary output to standard output is refused when that is a terminal; text is not.
TEST(KvlOutputRules, BinaryOutputRefusesATerminal) {
    TempFolder folder;
    WorkingDirectory here(folder.path());
    prepareOutputFixture();
    KvlSystem terminal;
    terminal.outputIsTerminal = true;
    terminal.fontFile = [](const std::string&) { return std::string("font.ttf"); };
    const std::string refused =
        "kvl: standard output: is a terminal, and this output is binary; redirect it to a file "
        "or a pipe\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", "a.kvt", "-o", "-", "--raw"},
          {"render", "lib.kvl", "-o", "-", "--raw"},
          {"render", "a.kvt", "-o", "-"},
          {"render", "lib.kvl", "--sheet", "-"},
          {"pack", "-", "a.kvt"},
          {"build", "a.json", "-o", "-"}}) {
        const KvlRun r = kvlRun(args, terminal);
        EXPECT_EQ(r.status, ExitFailed) << args[0];
        EXPECT_EQ(r.err, refused) << args[0];
        EXPECT_TRUE(r.out.empty()) << args[0];
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", "a.kvt"}, {"text", "lib.kvl"}, {"code", "lib.kvl"}}) {
        const KvlRun r = kvlRun(args, terminal);
        EXPECT_EQ(r.status, ExitOk) << args[0] << r.err;
        EXPECT_FALSE(r.out.empty()) << args[0];
    }
}

// A terminal is known by its device, not its name: a named terminal, a link to one, and the
// program's standard output named /dev/stdout are refused alike, and nothing reaches them.
TEST(KvlOutputRules, BinaryOutputRefusesATerminalWhateverItsName) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    TempFolder folder;
    WorkingDirectory here(folder.path());
    prepareOutputFixture();
    fs::create_symlink(terminal, "screen");
    for (const std::string& name : {terminal, std::string("screen")}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"render", "a.kvt", "-o", name},
              {"render", "lib.kvl", "-o", name, "--raw"},
              {"pack", name, "a.kvt"},
              {"build", "a.json", "-o", name}}) {
            SCOPED_TRACE(args[0] + " " + name);
            const KvlRun r = kvlRun(args);
            EXPECT_EQ(r.status, ExitFailed);
            EXPECT_EQ(r.err, "kvl: " + name +
                                 ": is a terminal, and this output is binary; write it to a "
                                 "file\n");
        }
    }
    // The program itself, its standard output on the terminal, told to write to /dev/stdout.
    const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "err.txt",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string program = KVL_COMMAND_PATH;
    std::vector<std::string> words = {program, "render", "a.kvt", "-o", "/dev/stdout"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(slave);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ExitFailed) << status;
    const Bytes err = readBytes("err.txt");
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "kvl: /dev/stdout: is a terminal, and this output is binary; write it to a file\n");

    char byte = 0;
    EXPECT_EQ(read(master, &byte, 1), -1);  // nothing was written to the terminal
    close(master);
    EXPECT_TRUE(fs::is_symlink("screen"));
    // A device that is not a terminal takes the bytes.
    EXPECT_EQ(kvlRun({"render", "a.kvt", "-o", "/dev/null"}).status, ExitOk);
}

TEST_F(KvlCommand, LibraryRenderReplacesTheFolderPicturesAsAWhole) {
    const std::string a = file("a.kvt", kSolid), b = file("b.kvt", kXor);
    ASSERT_EQ(kvlRun({"pack", path("two.kvl"), a, b}).status, ExitOk);
    ASSERT_EQ(kvlRun({"pack", path("three.kvl"), a, b, a}).status, ExitOk);

    // A longer render before: its pictures beyond the new count go, other files stay.
    const fs::path pics = dir_ / "pics";
    fs::create_directories(pics / "texture-009.png");  // a folder of that name is not a picture
    Bytes oldPicture = kPngSignature;
    oldPicture.push_back('o');
    for (const char* name :
         {"texture-000.png", "texture-001.png", "texture-002.png", "texture-004.png"}) {
        writeBytes((pics / name).string(), oldPicture);
    }
    for (const char* name : {"notes.txt", "texture-01.png"}) {
        writeBytes((pics / name).string(), {'o', 'l', 'd'});
    }
    const KvlRun r = kvlRun({"render", path("two.kvl"), "-o", pics.string()});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pics)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "texture-000.png", "texture-001.png",
                                               "texture-009.png", "texture-01.png"}));
    EXPECT_TRUE(startsWith(read((pics / "texture-000.png").string()), kPngSignature));
    EXPECT_TRUE(startsWith(read((pics / "texture-001.png").string()), kPngSignature));

    // Something other than a picture at a picture's name (here a folder) fails the render
    // before anything is written; the folder, with its older pictures, stays as it was. (A
    // failure half-way through, and the pictures put back, are tested in output_files_test.)
    writeBytes((pics / "texture-000.png").string(), {'o', 'l', 'd', '0'});
    writeBytes((pics / "texture-001.png").string(), {'o', 'l', 'd', '1'});
    fs::create_directories(pics / "texture-002.png" / "inside");
    const auto before = folderContents(pics);
    const KvlRun failed = kvlRun({"render", path("three.kvl"), "-o", pics.string()});
    EXPECT_EQ(failed.status, ExitFailed);
    EXPECT_EQ(failed.err, "kvl: " + (pics / "texture-002.png").string() +
                              ": is not a regular file; a library render replaces only the "
                              "pictures it made\n");
    EXPECT_EQ(folderContents(pics), before);
}

// The input of a render may sit in its own picture folder under a picture's name: the sweep
// of older pictures removes only PNG pictures, and never an input of the command.
TEST_F(KvlCommand, ALibraryRenderNeverRemovesItsOwnInput) {
    const fs::path pics = dir_ / "pics";
    fs::create_directories(pics);
    const std::string input = (pics / "texture-020.png").string();
    fs::copy_file(KVL_SOURCE_DIR "/examples/examples.kvl", input);
    const Bytes library = readBytes(input);
    const KvlRun r = kvlRun({"render", input, "-o", pics.string()});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(readBytes(input), library);
    EXPECT_TRUE(fs::exists(pics / "texture-009.png"));
}

TEST(KvlTextAndBuild, EveryExampleHasItsTextAndBuildsToItsBytes) {
    TempFolder folder;
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(KVL_SOURCE_DIR "/examples")) {
        const fs::path binary = entry.path();
        if (binary.extension() != ".kvt" && binary.extension() != ".kvl") continue;
        SCOPED_TRACE(binary.filename().string());
        fs::path json = binary;
        json.replace_extension(".json");
        ASSERT_TRUE(fs::exists(json)) << "no text beside the example";

        const KvlRun text = kvlRun({"text", binary.string()});
        ASSERT_EQ(text.status, ExitOk) << text.err;
        // Nothing on standard error but the note of each texture that needs version 16.
        std::istringstream notes(text.err);
        for (std::string line; std::getline(notes, line);) {
            EXPECT_NE(line.find(": format 16: layer"), std::string::npos) << line;
        }
        const Bytes committed = readBytes(json.string());
        EXPECT_EQ(text.out, std::string(committed.begin(), committed.end()));

        const std::string built = folder.file(binary.filename().string());
        const KvlRun build = kvlRun({"build", json.string(), "-o", built});
        ASSERT_EQ(build.status, ExitOk) << build.err;
        EXPECT_EQ(readBytes(built), readBytes(binary.string()));
        ++examples;
    }
    EXPECT_GE(examples, 11);
}

TEST_F(KvlCommand, BuildChoosesTheFormatByShapeOrFlag) {
    const auto writeText = [&](const std::string& name, const std::string& text) {
        return file(name, Bytes(text.begin(), text.end()));
    };
    const std::string one = writeText("one.json", R"({"width": 64, "height": 64, "layers": [
      {"kind": "SolidColor", "solid": "#0a141e"}]})");
    const std::string list = writeText("list.json", R"({"textures": [{"width": 64, "height": 64,
      "layers": [{"solidRed": 10, "solidGreen": 20, "solidBlue": 30}]}]})");
    const std::string two = writeText("two.json", R"({"textures": [{}, {}]})");
    const Bytes kvl = {0x4C, 0x0F, 0x01, 0x06, 0x06, 0x01, 0x00, 0xFF, 0x00, 0x0A, 0x14, 0x1E};
    struct Row {
        std::vector<std::string> args;
        Bytes expected;
    } rows[] = {
        {{"build", one, "-o", path("1.kvt")}, kSolid},
        {{"build", one, "--library", "-o", path("2.kvl")}, kvl},
        {{"build", list, "-o", path("3.kvl")}, kvl},
        {{"build", list, "--texture", "-o", path("4.kvt")}, kSolid},
    };
    for (const Row& row : rows) {
        const KvlRun r = kvlRun(row.args);
        ASSERT_EQ(r.status, ExitOk) << r.err;
        EXPECT_EQ(read(row.args.back()), row.expected) << row.args.back();
    }
    const KvlRun many = kvlRun({"build", two, "--texture", "-o", path("5.kvt")});
    EXPECT_EQ(many.status, ExitFailed);
    EXPECT_EQ(many.err,
              "kvl: " + two + ": holds 2 textures; a texture description (--texture) holds one\n");
    EXPECT_FALSE(fs::exists(path("5.kvt")));
    EXPECT_EQ(kvlRun({"build", one, "--texture", "--library", "-o", path("6")}).status, ExitUsage);
}

TEST_F(KvlCommand, BuildErrorsNameFileLineColumnAndFieldAndWriteNothing) {
    const std::string text =
        "{\n  \"layers\": [\n    {\n      \"kind\": \"ValueNoise\",\n"
        "      \"noiseOctavesRed\": 300\n    }\n  ]\n}\n";
    const std::string stone = file("stone.json", Bytes(text.begin(), text.end()));
    writeBytes(path("out.kvt"), {'o', 'l', 'd'});  // not a description: may be replaced
    const KvlRun r = kvlRun({"build", stone, "-o", path("out.kvt")});
    EXPECT_EQ(r.status, ExitFailed);
    EXPECT_EQ(r.err, "kvl: " + stone + ":5:26: noiseOctavesRed: 300 is out of range 0..255\n");
    EXPECT_EQ(read(path("out.kvt")), Bytes({'o', 'l', 'd'}));

    const std::string broken = file("broken.json", {'{', '"', 'a', '"'});
    const KvlRun b = kvlRun({"build", broken, "-o", path("new/out.kvt")});
    EXPECT_EQ(b.status, ExitFailed);
    EXPECT_EQ(b.err,
              "kvl: " + broken + ":1:5: not valid JSON: unexpected end of input; expected ':'\n");
    EXPECT_FALSE(fs::exists(path("new")));

    const KvlRun missing = kvlRun({"build", path("none.json"), "-o", path("x.kvt")});
    EXPECT_EQ(missing.err, "kvl: " + path("none.json") + ": Could not open the file.\n");
}

TEST_F(KvlCommand, TextNotesWhatTheDescriptionDoesNotKeep) {
    // Bytes after the description, and a size code outside the table, are not part of it.
    for (const Bytes& bytes : {kSolid + Bytes{0xAA, 0xBB}, Bytes{0x4B, 0x0F, 0x03, 0x06, 0x00},
                               Bytes{0x4C, 0x0F, 0x00, 0x01}}) {
        const std::string in = file("odd.kvt", bytes);
        const KvlRun r = kvlRun({"text", in});
        EXPECT_EQ(r.status, ExitOk);
        EXPECT_EQ(r.err, "kvl: " + in +
                             ": note: the file holds more than its description (bytes after "
                             "it, or a size code other than 5..9); kvl build of this text writes "
                             "the description alone\n");
        EXPECT_EQ(r.out.front(), '{');
    }
    const KvlRun clean = kvlRun({"text", file("a.kvt", kSolid)});
    EXPECT_TRUE(clean.err.empty());
}

// For git's textconv, text --diff never fails: a file that is no description is one line on
// standard output, without its name (git passes a temporary one), and exit 0; what the text
// does not keep follows it in hexadecimal.
TEST_F(KvlCommand, TextForDiffsNeverFailsAndShowsEveryByte) {
    const Bytes sizeCode3 = {0x4B, 0x0F, 0x03, 0x06, 0x00};
    std::string line32;
    for (int i = 0; i < 32; ++i) line32 += i == 31 ? "01\n" : "01 ";
    struct Row {
        Bytes bytes;
        Bytes textOf;  // the description whose plain text comes first, if any
        std::string out;
    } rows[] = {
        {{}, {}, "not a valid kvl file: the file is empty\n"},
        {{0x4B, 0x0E},
         {},
         "not a valid kvl file: Could not read the file. File version is not "
         "valid: kvl reads versions 15 and 16.\n"},
        {{0x4B, 0x0F, 0x06, 0x06, 0x01},
         {},
         "not a valid kvl file: Could not read the file. "
         "File is not valid.\n"},
        {{'P', 'K'}, {}, "not a valid kvl file: Could not read the file. File is not valid.\n"},
        {kSolid, kSolid, ""},
        {kSolid + Bytes{0xAA, 0x00}, kSolid, "bytes after the description (2):\naa 00\n"},
        {kSolid + Bytes(33, 0x01), kSolid, "bytes after the description (33):\n" + line32 + "01\n"},
        {sizeCode3, sizeCode3,
         "the file's bytes, which differ from those of the text (5):\n4b 0f 03 06 00\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.out);
        const KvlRun r = kvlRun({"text", "--diff", file("odd.kvt", row.bytes)});
        EXPECT_EQ(r.status, ExitOk);
        EXPECT_EQ(r.err, "");
        const std::string text =
            row.textOf.empty() ? "" : kvlRun({"text", file("plain.kvt", row.textOf)}).out;
        EXPECT_EQ(r.out, text + row.out);
    }
    const KvlRun missing = kvlRun({"text", "--diff", path("missing.kvt")});
    EXPECT_EQ(missing.status, ExitOk);
    EXPECT_EQ(missing.out, "not a valid kvl file: Could not open the file.\n");
    // Without --diff an invalid file is an error as for every command.
    EXPECT_EQ(kvlRun({"text", file("empty.kvt", {})}).status, ExitFailed);
}

// The same through git itself, set up as the README says: one invalid and one empty
// description, and bytes appended to a third, make a diff that succeeds and shows each.
TEST_F(KvlCommand, GitDiffWithTheTextConversionNeverFails) {
    if (std::system("git --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no git here";
    file("a.kvt", kSolid);
    file("b.kvt", kSolid);
    file("empty.kvt", {});
    const std::string script =
        "cd '" + dir_.string() +
        "' && export HOME=\"$PWD\" GIT_CONFIG_NOSYSTEM=1 && "
        "git init -q && git config user.email t@t && git config user.name t && "
        "printf '*.kvt diff=kvl\\n' > .gitattributes && "
        "git config diff.kvl.textconv '" +
        std::string(KVL_COMMAND_PATH) +
        " text --diff' && "
        "git add . && git commit -qm one && "
        "printf 'K\\016' > b.kvt && printf '\\356' >> a.kvt && printf 'K' > empty.kvt && "
        "git add . && git commit -qm two && git log -p > log.txt 2> err.txt";
    ASSERT_EQ(std::system(script.c_str()), 0) << readBytes(path("err.txt")).size();
    const Bytes log = readBytes(path("log.txt"));
    const std::string text(log.begin(), log.end());
    for (const char* line :
         {"+bytes after the description (1):\n+ee\n",
          "+not a valid kvl file: Could not read the file. File version is "
          "not valid: kvl reads versions 15 and 16.\n",
          "-not a valid kvl file: the file is empty\n",
          "+not a valid kvl file: Could not read the file. File is not valid.\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

// info says when a file, or a library's texture as a description of its own, is longer than
// 65535 bytes, which readers that keep lengths in 16 bits cannot open; kvl itself reads it.
TEST_F(KvlCommand, InfoNotesFilesLongerThanEveryReaderTakes) {
    const std::string longText(254, 'x');
    std::string layers;  // 255 text layers of 254 characters: 67580 bytes as a description
    for (int i = 0; i < 255; ++i) {
        layers += std::string(i == 0 ? "" : ", ") + "{\"kind\": \"Text\", \"textString\": \"" +
                  longText + "\"}";
    }
    const std::string big = "{\"width\": 32, \"height\": 32, \"layers\": [" + layers + "]}";
    std::string many;  // 255 textures of one such layer: 68343 bytes as a library
    for (int i = 0; i < 255; ++i) {
        many += std::string(i == 0 ? "" : ", ") +
                "{\"width\": 32, \"height\": 32, \"layers\": [{\"kind\": \"Text\", "
                "\"textString\": \"" +
                longText + "\"}]}";
    }
    ASSERT_EQ(
        kvlRun({"build", file("big.json", Bytes(big.begin(), big.end())), "-o", path("big.kvt")})
            .status,
        ExitOk);
    const std::string library = "{\"textures\": [" + many + "]}";
    ASSERT_EQ(kvlRun({"build", file("many.json", Bytes(library.begin(), library.end())), "-o",
                      path("many.kvl")})
                  .status,
              ExitOk);
    ASSERT_EQ(kvlRun({"pack", path("one.kvl"), path("big.kvt")}).status, ExitOk);
    const std::string tail =
        " bytes, longer than 65535: readers of the format that keep lengths in 16 bits cannot "
        "open it (kvl reads and writes it)\n";
    struct Row {
        std::string input;
        std::vector<std::string> notes;  // every note line, in order
    } rows[] = {
        {path("big.kvt"), {"note: the file is 67580" + tail}},
        {path("many.kvl"), {"note: the file is 68343" + tail}},
        {path("one.kvl"),
         {"note: the file is 67581" + tail, "  note: its description is 67580" + tail}},
        {file("small.kvt", kSolid), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        const KvlRun r = kvlRun({"info", row.input});
        EXPECT_EQ(r.status, ExitOk);
        std::vector<std::string> notes;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("note:") != std::string::npos) notes.push_back(line + "\n");
        }
        EXPECT_EQ(notes, row.notes);
    }
}

TEST_F(KvlCommand, CommandsNameWhatIsWrong) {
    // The command list in the messages names every command of the table, in its order.
    const auto namesTheCommands = [](const std::string& line, const std::string& start) {
        if (!line.starts_with(start)) return false;
        std::size_t at = start.size();
        for (const Command* command : commandTable()) {
            at = line.find(command->name, at);
            if (at == std::string::npos) return false;
        }
        return true;
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"foo"}, {"help", "foo"}}) {
        const KvlRun unknown = kvlRun(args);
        EXPECT_EQ(unknown.status, ExitUsage);
        EXPECT_TRUE(namesTheCommands(unknown.err.substr(0, unknown.err.find('\n')),
                                     "kvl: unknown command \"foo\"; the commands are "))
            << unknown.err;
    }
    const KvlRun none = kvlRun({});
    EXPECT_TRUE(
        namesTheCommands(none.err.substr(0, none.err.find('\n')), "kvl: a command is required: "))
        << none.err;

    const KvlRun version = kvlRun({"--version"});
    EXPECT_EQ(version.status, ExitOk);
    EXPECT_EQ(version.out, "kvl " + std::string(ProgramVersion) +
                               " (KVT and KVL file format versions 15 and 16)\n" +
                               vectorUnitsReport() + "\n");

    const KvlRun help = kvlRun({"help"});
    EXPECT_EQ(help.status, ExitOk);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    const KvlRun helpBuild = kvlRun({"help", "build"});
    EXPECT_EQ(helpBuild.status, ExitOk);
    EXPECT_NE(helpBuild.out.find("Usage: kvl build"), std::string::npos) << helpBuild.out;
    EXPECT_EQ(kvlRun({"help", "nope"}).status, ExitUsage);

    const std::string kvt = file("plasma.kvt", kSolid);
    const KvlRun code = kvlRun({"code", kvt});
    EXPECT_EQ(code.status, ExitFailed);
    EXPECT_EQ(code.err,
              "kvl: " + kvt + ": is a texture description, not a library; use kvl pack\n");
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), kvt}).status, ExitOk);
    const KvlRun pack = kvlRun({"pack", path("out.kvl"), path("lib.kvl")});
    EXPECT_EQ(pack.err, "kvl: " + path("lib.kvl") +
                            ": is a library, not a texture description; give KVT files\n");
}

// Error lines name a file as it is when every character of its name is printable, so that
// editors and build tools find FILE:LINE:COLUMN; a name with a line break, an escape sequence,
// an invisible character or bytes that are not UTF-8 is quoted and escaped, so that it can
// neither forge a line nor act on a terminal.
TEST_F(KvlCommand, ErrorLinesShowPrintableNamesAsTheyAreAndQuoteTheRest) {
    struct Row {
        std::string name;
        std::string shown;  // "" for as it is
    } rows[] = {
        {"plain.json", ""},
        {"with spaces.json", ""},
        {"r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xE6\x96\x87 \xF0\x9F\x8E\xA8.json", ""},
        {"quote \" and \\ backslash.json", ""},
        {"evil\n\x1B]0;title\x07.json", "\"DIR/evil\\x0A\\x1B]0;title\\x07.json\""},
        {"csi \xC2\x9B"
         "2J.json",
         "\"DIR/csi \\xC2\\x9B2J.json\""},
        {"latin-1 \xE9.json", "\"DIR/latin-1 \\xE9.json\""},
        {"right-to-left \xE2\x80\xAEnosj.txt", "\"DIR/right-to-left \\xE2\\x80\\xAEnosj.txt\""},
        {"tab\t\"q\".json", "\"DIR/tab\\x09\\\"q\\\".json\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string shown = row.shown.empty() ? path(row.name) : row.shown;
        if (const std::size_t at = shown.find("DIR"); at != std::string::npos) {
            shown.replace(at, 3, dir_.string());
        }
        const std::string broken = file(row.name, {'{', '"', 'a', '"'});
        const KvlRun build = kvlRun({"build", broken, "-o", path("out.kvt")});
        EXPECT_EQ(build.status, ExitFailed);
        EXPECT_EQ(build.err, "kvl: " + shown +
                                 ":1:5: not valid JSON: unexpected end of input; expected ':'\n");
        fs::remove(broken);
        const KvlRun info = kvlRun({"info", broken});
        EXPECT_EQ(info.status, ExitFailed);
        EXPECT_EQ(info.err, "kvl: " + shown + ": Could not open the file.\n");
    }
    const KvlRun unknown = kvlRun({"\x1B[2J"});
    EXPECT_EQ(unknown.err.find('\x1B'), std::string::npos);
}

// An ostream whose every write fails, like standard output on a full disk.
class FullBuffer : public std::streambuf {
  protected:
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(KvlCommand, AFailedWriteToStandardOutputIsAFailure) {
    const std::string a = file("a.kvt", kSolid);
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), a}).status, ExitOk);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", path("lib.kvl")},
                                                 {"text", a},
                                                 {"code", path("lib.kvl")},
                                                 {"render", a, "-o", "-", "--raw"},
                                                 {"pack", "-", a},
                                                 {"--help"},
                                                 {"help"},
                                                 {"--version"}}) {
        FullBuffer full;
        std::ostream out(&full);
        std::ostringstream err;
        std::vector<std::string> full_args = args;
        full_args.insert(full_args.begin(), "kvl");
        EXPECT_EQ(runKvl(full_args, out, err), ExitFailed) << args[0];
        EXPECT_EQ(err.str(), "kvl: standard output: Could not write.\n") << args[0];
    }
}

TEST_F(KvlCommand, MissingFontsAreNamedOncePerTypeface) {
    // Two Verdana layers (in two textures) and one Courier layer; only Arial has a font.
    const Bytes verdana = {0x4B, 0x0F, 0x05, 0x05, 0x02, 0x07, 0xFF, 0x00, 0xFF, 0xFF,
                           0xFF, 0x00, 0x00, 0x01, 0x14, 0x02, 'V',  0x07, 0xFF, 0x00,
                           0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x14, 0x02, 'C'};
    const Bytes arial = {0x4B, 0x0F, 0x05, 0x05, 0x01, 0x07, 0xFF, 0x00, 0xFF,
                         0xFF, 0xFF, 0x00, 0x00, 0x00, 0x14, 0x02, 'A'};
    const std::string v = file("v.kvt", verdana), a = file("a.kvt", arial);
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), v, a, v}).status, ExitOk);
    KvlSystem system;
    std::vector<std::string> asked;
    system.fontFile = [&](const std::string& face) {
        asked.push_back(face);
        return face == "Arial" ? std::string("/fonts/arial.ttf") : std::string();
    };
    const std::string expected = "kvl: " + path("lib.kvl") +
                                 ": no font found for the typeface \"Verdana\"; its text layers "
                                 "render black\n"
                                 "kvl: " +
                                 path("lib.kvl") +
                                 ": no font found for the typeface \"Courier\"; its text layers "
                                 "render black\n";
    const KvlRun info = kvlRun({"info", path("lib.kvl")}, system);
    EXPECT_EQ(info.status, ExitOk);
    EXPECT_EQ(info.err, expected);
    const KvlRun render = kvlRun({"render", path("lib.kvl"), "-o", path("pics")}, system);
    EXPECT_EQ(render.status, ExitOk);
    EXPECT_EQ(render.err, expected);
    EXPECT_EQ(asked.size(), 6u);  // each typeface looked up once per command
}

}  // namespace
}  // namespace kvl
