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
#include "testsupport/sha256.h"

namespace kvl {
namespace {

using testing::Sha256;
using testing::sha256Hex;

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
