#include "cli/kvl_command.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/pipeline.h"
#include "engine/texture.h"
#include "files/code_text.h"
#include "files/library_file.h"
#include "files/texture_file.h"
#include "files/whole_file.h"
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

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result kvlRun(std::vector<std::string> args) {
    args.insert(args.begin(), "kvl");
    std::ostringstream out, err;
    const int status = runKvl(args, out, err);
    return {status, out.str(), err.str()};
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
    const Result r = kvlRun({"render", in, "-o", path("xor.png")});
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

TEST_F(KvlCommand, RenderLibraryToAFolderAndRawToStandardOutput) {
    const std::string a = file("a.kvt", kSolid), b = file("b.kvt", kXor);
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), a, b, a}).status, ExitOk);

    const Result folder = kvlRun({"render", path("lib.kvl"), "-o", path("out/pngs")});
    ASSERT_EQ(folder.status, ExitOk) << folder.err;
    for (const char* name : {"texture-000.png", "texture-001.png", "texture-002.png"}) {
        EXPECT_TRUE(fs::is_regular_file(dir_ / "out/pngs" / name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "out/pngs/texture-003.png"));

    const Result raw = kvlRun({"render", path("lib.kvl"), "-o", "-", "--raw"});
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
    for (const std::vector<std::string>& jobs :
         {std::vector<std::string>{}, {"-j", "1"}, {"-j", "3"}, {"--jobs", "0"}}) {
        std::vector<std::string> args = {"render", KVL_TESTDATA_DIR "/public.kvl", "-o", "-",
                                         "--raw"};
        args.insert(args.end(), jobs.begin(), jobs.end());
        const Result r = kvlRun(args);
        ASSERT_EQ(r.status, ExitOk) << r.err;
        testing::Sha256 sha;
        sha.update(reinterpret_cast<const std::uint8_t*>(r.out.data()), r.out.size());
        EXPECT_EQ(sha.hex(), expected) << (jobs.empty() ? "every core" : jobs[1] + " threads");
    }
}

TEST_F(KvlCommand, PackWritesTheLibraryBytesAndCodeShowsThem) {
    const std::string a = file("a.kvt", kSolid);
    ASSERT_EQ(kvlRun({"pack", path("one.kvl"), a}).status, ExitOk);
    const Bytes expected = {0x4C, 0x0F, 0x01, 0x06, 0x06, 0x01, 0x00, 0xFF, 0x00, 0x0A, 0x14, 0x1E};
    EXPECT_EQ(read(path("one.kvl")), expected);

    const Result code = kvlRun({"code", path("one.kvl")});
    ASSERT_EQ(code.status, ExitOk) << code.err;
    EXPECT_EQ(code.out, "unsigned char TEX_LIB[10]={1,6,6,1,0,255,0,10,20,30};");
    const Result withHeader = kvlRun({"code", path("one.kvl"), "--header"});
    EXPECT_EQ(withHeader.out, "unsigned char TEX_LIB[12]={76,\r\n15,1,6,6,1,0,255,0,10,20,30};");
}

TEST_F(KvlCommand, InfoListsSizesLayersAndParameters) {
    const Result r = kvlRun({"info", file("a.kvt", kSolid)});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_NE(r.out.find("texture 0: 64 x 64, 1 layer"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("layer 0: SolidColor, blend Add, intensity 255: solidRed=10 "
                         "solidGreen=20 solidBlue=30"),
              std::string::npos)
        << r.out;

    // A text layer names the font file its typeface resolved to; its text is quoted.
    const Bytes text = {0x4B, 0x0F, 0x08, 0x08, 0x01, 0x07, 0xFF, 0x00, 0xFF, 0xFF,
                        0xFF, 0x00, 0x00, 0x02, 0x14, 0x04, 'H',  0x22, 0x1B};
    const Result t = kvlRun({"info", file("t.kvt", text)});
    ASSERT_EQ(t.status, ExitOk) << t.err;
    EXPECT_NE(t.out.find("textString=\"H\\\"\\x1B\" typeface=\"Courier\" fontFile="),
              std::string::npos)
        << t.out;
    EXPECT_EQ(t.out.find("fontFile=(none found)"), std::string::npos) << t.out;

    // A filter shows no blend or intensity; codes outside the tables show as numbers.
    const Bytes mixed = {0x4B, 0x0F, 0x08, 0x08, 0x03, 0x6D, 0x2A, 0x80, 0x0C, 0x78};
    const Result m = kvlRun({"info", file("m.kvt", mixed)});
    ASSERT_EQ(m.status, ExitOk) << m.err;
    EXPECT_NE(m.out.find("layer 0: Emboss\n"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("layer 1: kind 42, blend 12, intensity 128\n"), std::string::npos)
        << m.out;
    EXPECT_NE(m.out.find("layer 2: kind 120\n"), std::string::npos) << m.out;
}

TEST_F(KvlCommand, BadInputsFailWithTheSystemTextAndWriteNothing) {
    const std::string notValid = "Could not read the file. File is not valid.";
    const std::string badVersion = "Could not read the file. File version is not valid.";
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
            const Result r = kvlRun(args);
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
    EXPECT_EQ(kvlRun({"render", a, "-o", path("no/such/folder/a.png")}).status, ExitFailed);
    EXPECT_EQ(kvlRun({"render", a, "-o", path("no/such/a.raw"), "--raw"}).status, ExitFailed);
    EXPECT_EQ(kvlRun({"pack", path("no/such/lib.kvl"), a}).status, ExitFailed);
    EXPECT_EQ(read(blocker), Bytes({1, 2, 3}));

    const Bytes before = read(path("lib.kvl"));
    EXPECT_EQ(kvlRun({"pack", path("lib.kvl"), a, path("missing.kvt")}).status, ExitFailed);
    EXPECT_EQ(read(path("lib.kvl")), before);
}

TEST_F(KvlCommand, PathsWithSpacesAndNonAsciiCharacters) {
    const std::string in = file("my textures \xC3\xA9t\xC3\xA9 \xE2\x82\xAC.kvt", kSolid);
    const std::string lib = path("lib r\xC3\xA9sum\xC3\xA9.kvl");
    ASSERT_EQ(kvlRun({"pack", lib, in}).status, ExitOk);
    const Result r = kvlRun({"render", lib, "-o", path("pictures \xC3\xB1")});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "pictures \xC3\xB1" / "texture-000.png"));
    // info quotes the name so no byte of it can act on the terminal.
    const Result info = kvlRun({"info", in});
    EXPECT_NE(info.out.find("\\xC3\\xA9t\\xC3\\xA9"), std::string::npos) << info.out;
}

TEST_F(KvlCommand, UnreadableInputAndUnwritableFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: permission bits do not stop root from reading or writing";
    }
    const std::string in = file("secret.kvt", kSolid);
    fs::permissions(in, fs::perms::none);
    const Result r = kvlRun({"info", in});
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
    const Result r = kvlRun(args);
    EXPECT_EQ(r.status, ExitFailed);
    EXPECT_NE(r.err.find("A library holds at most 255 textures."), std::string::npos) << r.err;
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
        const Result r = kvlRun(args);
        EXPECT_EQ(r.status, ExitUsage) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage: kvl"), std::string::npos);
    }
    const Result help = kvlRun({"--help"});
    EXPECT_EQ(help.status, ExitOk);
    for (const char* word : {"render", "pack", "code", "info", "--raw", "--header", "-o"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    const Result renderHelp = kvlRun({"render", "--help"});
    EXPECT_EQ(renderHelp.status, ExitOk);
    EXPECT_NE(renderHelp.out.find("--raw"), std::string::npos);
    EXPECT_NE(renderHelp.out.find("--output"), std::string::npos);
}

}  // namespace
}  // namespace kvl
