#include "testsupport/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kvl::testing {
namespace {

std::string hashOf(const std::string& text) {
    return sha256Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(Sha256, KnownDigests) {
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

}  // namespace
}  // namespace kvl::testing
