// Regenerates the recorded reference libraries and compares each image's SHA-256 with the
// digest recorded beside it. A mismatch names the texture, so the layer at fault can be found
// from its description.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/texture_library.h"
#include "files/library_file.h"
#include "files/sha256_for_tests.h"

namespace kvl {
namespace {

using testing::Sha256;
using testing::sha256Hex;

std::string hashOf(const std::string& text) {
    return sha256Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(Sha256ForTests, KnownDigests) {
    struct Case {
        std::string input, digest;
    } cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        // 56 bytes: the padding needs a second block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) EXPECT_EQ(hashOf(c.input), c.digest) << '"' << c.input << '"';

    // Fed in pieces of any length, the digest is the same.
    const std::string text = cases[2].input;
    Sha256 pieces;
    for (std::size_t i = 0; i < text.size(); i += 5) {
        const std::size_t n = std::min<std::size_t>(5, text.size() - i);
        pieces.update(reinterpret_cast<const std::uint8_t*>(text.data()) + i, n);
    }
    EXPECT_EQ(pieces.hex(), cases[2].digest);
}

struct Recorded {
    std::string digest, name, size;
};

// Lines "<digest>  <name>  <W>x<H>", one per texture (a file may leave them out), and a last
// line "<digest>  all".
std::vector<Recorded> readDigests(const std::string& path) {
    std::vector<Recorded> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Recorded row;
        if (fields >> row.digest >> row.name) {
            fields >> row.size;
            rows.push_back(row);
        }
    }
    return rows;
}

void checkCorpus(const std::string& stem) {
    const std::string dir = KVL_TESTDATA_DIR;
    const std::vector<Recorded> recorded = readDigests(dir + "/" + stem + ".sha256");
    ASSERT_FALSE(recorded.empty()) << "no digests in " << stem << ".sha256";
    ASSERT_EQ(recorded.back().name, "all");

    TextureLibrary library;
    LibraryFile file(dir + "/" + stem + ".kvl", library);
    ASSERT_EQ(file.load(), StatusOk) << stem << ".kvl";
    const bool perTexture = recorded.size() > 1;
    if (perTexture) {
        ASSERT_EQ(library.size(), static_cast<int>(recorded.size()) - 1);
    }
    library.regenerateAll();

    Sha256 all;
    for (int i = 0; i < library.size(); ++i) {
        const ImageBuffer& image = library.at(i).image;
        all.update(image.pixels.data(), image.pixels.size());
        if (!perTexture) continue;
        const Recorded& row = recorded[static_cast<std::size_t>(i)];
        std::ostringstream size;
        size << image.width << 'x' << image.height;
        EXPECT_EQ(size.str(), row.size) << stem << " " << row.name;
        EXPECT_EQ(sha256Hex(image.pixels.data(), image.pixels.size()), row.digest)
            << stem << " " << row.name;
    }
    EXPECT_EQ(all.hex(), recorded.back().digest) << stem << " all";
}

TEST(ReferenceCorpus, PublicLibrary) { checkCorpus("public"); }

TEST(ReferenceCorpus, LargeLibrary) { checkCorpus("large"); }

}  // namespace
}  // namespace kvl
