// Many pseudo-random descriptions, the same on every run: every kind (the unnamed generators
// 9..99 and unknown filters included), every blend code, random parameters and text, sizes 32
// and 64. Reading what was written gives the same texture back, and generating one twice, or
// a copy read from its bytes, gives the same image.

#include <gtest/gtest.h>

#include "engine/pipeline.h"
#include "files/texture_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/random_texture.h"

namespace kvl {
namespace {

TEST(TextureFileProperty, ReadingWhatWasWrittenGivesTheSameTexture) {
    Rng rng(20240601);
    for (int n = 0; n < 2000; ++n) {
        Texture original = randomTexture(rng, n % 10 == 0 ? 255 : 12);
        TextureFile writer("", original);
        writer.encode();

        Texture back;
        TextureFile reader("", back);
        ASSERT_EQ(reader.decode(writer.buffer()), StatusOk) << "description " << n;
        ASSERT_EQ(reader.cursor, writer.cursor) << "description " << n;
        ASSERT_TRUE(sameDescription(back, original)) << "description " << n;

        // And as a library entry, without the header.
        Texture entry;
        TextureFile entryReader("", entry);
        entryReader.hasHeader = 0;
        entryReader.version = writer.version;  // an entry is of its library's version
        ASSERT_EQ(entryReader.decode(std::span(writer.buffer()).subspan(2)), StatusOk);
        ASSERT_TRUE(sameDescription(entry, original)) << "description " << n;
    }
}

TEST(TextureFileProperty, GenerationIsDeterministic) {
    Rng rng(77);
    for (int n = 0; n < 150; ++n) {
        Texture first = randomTexture(rng, 6);
        generate(first);
        const std::vector<std::uint8_t> image = first.image.pixels;
        generate(first);  // nothing of the previous image may leak into the next
        ASSERT_EQ(first.image.pixels, image) << "description " << n;

        TextureFile writer("", first);
        writer.encode();
        Texture second;
        TextureFile reader("", second);
        ASSERT_EQ(reader.decode(writer.buffer()), StatusOk);
        generate(second);
        ASSERT_EQ(second.image.pixels, image) << "description " << n;
    }
}

}  // namespace
}  // namespace kvl
