#include "editor/texture_files.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/pipeline.h"
#include "files/png_file.h"
#include "files/texture_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

TEST(TextureFiles, ExtensionIsAddedOnlyToANameWithoutOne) {
    const struct {
        const char* path;
        const char* written;
    } cases[] = {
        {"stone", "stone.kvt"},
        {"/tmp/stone", "/tmp/stone.kvt"},
        {"v1.2/stone", "v1.2/stone.kvt"},
        {"stone.kvt", "stone.kvt"},
        {"stone.KVT", "stone.KVT"},
        {"stone.bin", "stone.bin"},
        {"stone.", "stone."},
        {"a/b.c.d", "a/b.c.d"},
        {".stone", ".stone.kvt"},  // a hidden file's name, no extension
    };
    for (const auto& c : cases) EXPECT_EQ(withDefaultExtension(c.path, ".kvt"), c.written);
}

TEST(TextureFiles, KvtFileIsTheDescriptionWithItsHeader) {
    TempFolder folder;
    Texture t;
    t.setSize(64, 64);
    t.appendLayer().solidColor = {10, 20, 30};
    const std::string path = folder.file("one.kvt");
    ASSERT_EQ(writeKvtFile(t, path), WriteStatus::Ok);
    EXPECT_EQ(readBytes(path),
              (Bytes{0x4B, 0x0F, 0x06, 0x06, 0x01, 0x00, 0xFF, 0x00, 0x0A, 0x14, 0x1E}));
    EXPECT_EQ(writeKvtFile(t, folder.file("missing/one.kvt")), WriteStatus::Failed);
    EXPECT_EQ(writeKvtFile(t, folder.path().string()), WriteStatus::IsFolder);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"one.kvt"});
}

TEST(TextureFiles, PngFileIsWhatTheRendererEncodes) {
    TempFolder folder;
    Texture t;
    t.setSize(32, 64);
    t.appendLayer().kind = LayerKind::XorPattern;
    generate(t);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encodePreviewPng(t.image, png));
    ASSERT_EQ(writePngFile(t.image, folder.file("x.png")), WriteStatus::Ok);
    EXPECT_EQ(readBytes(folder.file("x.png")), png);
    EXPECT_EQ(writePngFile(t.image, folder.file("missing/x.png")), WriteStatus::Failed);
    ImageBuffer never;  // a texture only described: no pixels to picture
    EXPECT_EQ(writePngFile(never, folder.file("never.png")), WriteStatus::Failed);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"x.png"});
}

}  // namespace
}  // namespace kvl
