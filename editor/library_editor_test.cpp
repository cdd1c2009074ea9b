#include "editor/library_editor.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/fake_host.h"
#include "editor/test_textures.h"
#include "editor/texture_files.h"
#include "engine/format_version.h"
#include "engine/layer_fields.h"
#include "engine/pipeline.h"
#include "files/library_file.h"
#include "files/png_file.h"
#include "files/status.h"
#include "testsupport/encoded.h"
#include "testsupport/extended_codes.h"
#include "testsupport/fixtures.h"
#include "testsupport/random_texture.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

const std::string NotValid = "Could not read the file. File is not valid.";
const std::string BadVersion =
    "Could not read the file. File version is not valid: kvl reads versions 15 and 16.";
const std::string NoTexture = "No Texture";

struct Colour {
    std::uint8_t r, g, b;
    std::uint32_t pixel() const { return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b; }
};

// Texture i of a fixture: red and blue differ, so a channel swap shows.
Colour colour(int i) {
    return {static_cast<std::uint8_t>(0x20 + i), 0x07, static_cast<std::uint8_t>(0xC0 - i)};
}

// A library entry for a 64 x 128 texture of one solid colour layer at full intensity.
Bytes solidEntry(Colour c) { return {6, 7, 1, 0, 255, 0, c.r, c.g, c.b}; }

Bytes solidKvt(Colour c) {
    Bytes bytes = {'K', 15};
    const Bytes entry = solidEntry(c);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
    return bytes;
}

Bytes kvl(const std::vector<Colour>& colours) {
    Bytes bytes = {'L', 15, static_cast<std::uint8_t>(colours.size())};
    for (Colour c : colours) {
        const Bytes entry = solidEntry(c);
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

// True when the image is 64 x 128 and every pixel has the colour.
bool showsSolid(const Texture& texture, Colour c) {
    const ImageBuffer& image = texture.image;
    if (image.width != 64 || image.height != 128 || image.pixels.size() != 64 * 128 * 3) {
        return false;
    }
    for (std::size_t k = 0; k < image.pixels.size(); k += 3) {
        if (image.pixels[k] != c.r || image.pixels[k + 1] != c.g || image.pixels[k + 2] != c.b) {
            return false;
        }
    }
    return true;
}

bool pictureIsSolid(const PanePicture& picture, Colour c) {
    return picture.width == 64 && picture.height == 128 && picture.pixels.size() == 64 * 128 &&
           std::all_of(picture.pixels.begin(), picture.pixels.end(),
                       [&](std::uint32_t p) { return p == c.pixel(); });
}

class LibraryEditorTest : public ::testing::Test {
  protected:
    void SetUp() override { editor.initialize(); }

    std::string writeFile(const std::string& name, const Bytes& bytes) {
        const std::string path = folder.file(name);
        writeBytes(path, bytes);
        return path;
    }

    // Drops n files of colours 0 .. n-1 onto the window.
    void addColours(int n) {
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            std::string name = std::to_string(i);
            name += ".kvt";
            paths.push_back(writeFile(name, solidKvt(colour(i))));
        }
        editor.dropFiles(paths);
        ASSERT_EQ(library.size(), n);
    }

    // Which fixture colour the texture at a position was made from.
    int identity(int position) { return library.at(position).layer(0).solidColor.solidRed - 0x20; }

    std::vector<int> order() {
        std::vector<int> ids;
        for (int i = 0; i < library.size(); ++i) ids.push_back(identity(i));
        return ids;
    }

    void expectEmptyWindow() {
        EXPECT_EQ(editor.countText(), "0");
        EXPECT_TRUE(editor.listItems().empty());
        EXPECT_TRUE(editor.setItems().empty());
        EXPECT_EQ(editor.selectedSet(), -1);
        EXPECT_EQ(editor.selectionMark(), -1);
        for (const std::string& label : editor.labels()) EXPECT_EQ(label, NoTexture);
        for (const PanePicture& pane : editor.panes()) EXPECT_TRUE(pane.empty());
    }

    TempFolder folder;
    TextureLibrary library;
    FakeHost host;
    LibraryEditor editor{library, host};
};

TEST_F(LibraryEditorTest, StartsEmpty) {
    expectEmptyWindow();
    EXPECT_EQ(library.size(), 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LibraryEditorTest, AddingOneTextureShowsItInTheFirstPane) {
    const Colour c{0x12, 0x34, 0x56};
    host.scriptOpen(std::vector<std::string>{writeFile("one.kvt", solidKvt(c))});
    editor.addTexture();

    ASSERT_EQ(host.openDialogs.size(), 1u);
    EXPECT_EQ(host.openDialogs[0].title, "Texture Generator: Load KVT (KestravaTexture)");
    EXPECT_EQ(host.openDialogs[0].filter, "KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||");
    EXPECT_TRUE(host.openDialogs[0].allowMultiple);
    EXPECT_TRUE(host.messages.empty());

    EXPECT_EQ(editor.countText(), "1");
    EXPECT_EQ(editor.listItems(), std::vector<std::string>{"Texture 0"});
    EXPECT_EQ(editor.setItems(), std::vector<std::string>{"Texture Set 0 [0 - 3]"});
    EXPECT_EQ(editor.selectedSet(), 0);
    EXPECT_EQ(editor.labels(),
              (std::array<std::string, 4>{"Texture: 0", NoTexture, NoTexture, NoTexture}));
    EXPECT_TRUE(pictureIsSolid(editor.panes()[0], c));
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(editor.panes()[k].empty()) << k;

    ASSERT_EQ(library.size(), 1);
    EXPECT_EQ(library.size(), 1);
    EXPECT_EQ(library.at(0).image.id, 0);
    EXPECT_TRUE(showsSolid(library.at(0), c));
}

TEST_F(LibraryEditorTest, CancelledAddDialogChangesNothing) {
    addColours(1);
    editor.listItemSelected(0);
    host.scriptOpen(std::nullopt);
    editor.addTexture();
    EXPECT_EQ(library.size(), 1);
    EXPECT_EQ(editor.selectionMark(), 0);  // not even refreshed
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LibraryEditorTest, BadFileAmongThreeIsSkippedWithOneMessage) {
    Bytes bad = solidKvt(colour(1));
    bad[0] = 'X';
    host.scriptOpen(std::vector<std::string>{writeFile("a.kvt", solidKvt(colour(0))),
                                             writeFile("b.kvt", bad),
                                             writeFile("c.kvt", solidKvt(colour(2)))});
    editor.addTexture();

    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, NotValid);
    EXPECT_EQ(host.messages[0].caption, "Err: Load KVT");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(host.messages[0].ownedByWindow);
    EXPECT_EQ(order(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(showsSolid(library.at(1), colour(2)));
    EXPECT_EQ(editor.countText(), "2");
}

TEST_F(LibraryEditorTest, TextureFilesThatFailShowTheirMessageAndKeepTheLibrary) {
    Bytes wrongSignature = solidKvt(colour(5));
    wrongSignature[0] = 'L';
    Bytes wrongVersion = solidKvt(colour(5));
    wrongVersion[1] = 14;
    Bytes endsInsideLayer = solidKvt(colour(5));
    endsInsideLayer.pop_back();
    struct Case {
        const char* name;
        const Bytes* bytes;  // nullptr: no such file
        std::string message;
    } cases[] = {
        {"signature.kvt", &wrongSignature, NotValid},
        {"version.kvt", &wrongVersion, BadVersion},
        {"short.kvt", &endsInsideLayer, NotValid},
        {"missing.kvt", nullptr, BadVersion},
    };
    addColours(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        editor.listItemSelected(0);
        const std::string path = c.bytes ? writeFile(c.name, *c.bytes) : folder.file(c.name);
        editor.loadTextureFile(path);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, c.message);
        EXPECT_EQ(host.messages[0].caption, "Err: Load KVT");
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
        EXPECT_FALSE(host.messages[0].ownedByWindow);
        EXPECT_EQ(order(), std::vector<int>{0});
        EXPECT_EQ(editor.countText(), "1");
        EXPECT_EQ(editor.selectionMark(), -1);  // refreshed all the same
    }
}

#ifdef __linux__
// The file is read once: what was decoded is what is appended. The kernel queues the watched
// file's events synchronously, so counting them needs no waiting; closes are watched too
// because identical events that follow one another are merged into one.
TEST_F(LibraryEditorTest, AddedFileIsOpenedOnce) {
    const std::string path = writeFile("once.kvt", solidKvt(colour(3)));
    const int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    editor.loadTextureFile(path);
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watcher, events, sizeof events)) > 0;) {
        for (char* p = events; p < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->mask & IN_OPEN) ++opens;
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    EXPECT_EQ(opens, 1);
    ASSERT_EQ(library.size(), 1);
    EXPECT_TRUE(showsSolid(library.at(0), colour(3)));
}
#endif

TEST_F(LibraryEditorTest, DeleteWithoutSelectionWarnsAndKeepsEverything) {
    addColours(2);
    editor.deleteTexture();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "Delete\xC2\xBF!? what I have to delete?? first select the texture to delete!!! "
              "... lamah!");
    EXPECT_EQ(host.messages[0].caption, "Delete one texture");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(host.messages[0].ownedByWindow);
    EXPECT_EQ(order(), (std::vector<int>{0, 1}));
}

TEST_F(LibraryEditorTest, DeleteRemovesTheSelectedTextureAndTheLastLeavesAnEmptyWindow) {
    addColours(3);
    editor.listItemSelected(1);
    editor.deleteTexture();
    EXPECT_EQ(order(), (std::vector<int>{0, 2}));
    EXPECT_EQ(editor.listItems(), (std::vector<std::string>{"Texture 0", "Texture 1"}));
    EXPECT_EQ(library.at(1).image.id, 1);
    EXPECT_EQ(editor.selectionMark(), -1);

    editor.listItemSelected(1);
    editor.deleteTexture();
    editor.listItemSelected(0);
    editor.deleteTexture();
    EXPECT_EQ(library.size(), 0);
    expectEmptyWindow();
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LibraryEditorTest, DeleteAllAsksFirst) {
    addColours(3);
    editor.listItemSelected(2);
    host.scriptYesNo(false);
    editor.deleteAllTextures();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text,
              "Are you sure do you want to DELETE all textures? ... lamah!");
    EXPECT_EQ(host.questions[0].caption, "Delete Textures");
    EXPECT_EQ(library.size(), 3);
    EXPECT_EQ(editor.selectionMark(), 2);  // No: not even refreshed

    host.scriptYesNo(true);
    editor.deleteAllTextures();
    EXPECT_EQ(library.size(), 0);
    expectEmptyWindow();
}

TEST_F(LibraryEditorTest, UpAndDownExchangeNeighboursOnlyWhereAllowed) {
    enum Move { Up, Down };
    struct Case {
        Move move;
        int selected;
        std::vector<int> expected;  // empty: nothing happens
    } cases[] = {
        {Up, -1, {}},
        {Up, 0, {}},
        {Up, 1, {1, 0, 2, 3, 4}},
        {Up, 2, {0, 2, 1, 3, 4}},
        {Up, 4, {0, 1, 2, 4, 3}},
        {Down, -1, {}},
        {Down, 4, {}},
        {Down, 0, {1, 0, 2, 3, 4}},
        {Down, 3, {0, 1, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.move == Up ? "UP " : "DW ") << c.selected);
        library.clear();
        addColours(5);
        // A stale image travels with its texture: moving regenerates nothing.
        library.at(2).image.pixels[0] = 0xEE;
        editor.setChosen(0);
        editor.listItemSelected(c.selected);

        c.move == Up ? editor.moveUp() : editor.moveDown();

        const std::vector<int> expected =
            c.expected.empty() ? std::vector<int>{0, 1, 2, 3, 4} : c.expected;
        EXPECT_EQ(order(), expected);
        EXPECT_EQ(editor.selectedSet(), 0);
        EXPECT_EQ(editor.selectionMark(), c.expected.empty() ? c.selected : -1);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(library.at(i).image.id, i);
            EXPECT_EQ(library.at(i).image.pixels[0] == 0xEE, expected[i] == 2) << i;
        }
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(editor.panes()[k].pixels[1], colour(expected[k]).pixel()) << k;
        }
    }
}

TEST_F(LibraryEditorTest, UpTwiceWithoutANewSelectionMovesOnce) {
    addColours(3);
    editor.listItemSelected(2);
    editor.moveUp();
    editor.moveUp();
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 1}));
}

TEST_F(LibraryEditorTest, FiveTexturesMakeTwoSetsWithTheLastSelected) {
    addColours(5);
    EXPECT_EQ(editor.setItems(),
              (std::vector<std::string>{"Texture Set 0 [0 - 3]", "Texture Set 1 [4 - 7]"}));
    EXPECT_EQ(editor.selectedSet(), 1);
    EXPECT_EQ(editor.labels(),
              (std::array<std::string, 4>{"Texture: 4", NoTexture, NoTexture, NoTexture}));
    EXPECT_TRUE(pictureIsSolid(editor.panes()[0], colour(4)));
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(editor.panes()[k].empty()) << k;

    editor.setChosen(0);
    EXPECT_EQ(editor.selectedSet(), 0);
    EXPECT_EQ(editor.labels(),
              (std::array<std::string, 4>{"Texture: 0", "Texture: 1", "Texture: 2", "Texture: 3"}));
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(pictureIsSolid(editor.panes()[k], colour(k))) << k;
}

TEST_F(LibraryEditorTest, EightTexturesMakeTwoFullSets) {
    addColours(8);
    EXPECT_EQ(editor.setItems(),
              (std::vector<std::string>{"Texture Set 0 [0 - 3]", "Texture Set 1 [4 - 7]"}));
    EXPECT_EQ(editor.selectedSet(), 1);
    EXPECT_EQ(editor.labels(),
              (std::array<std::string, 4>{"Texture: 4", "Texture: 5", "Texture: 6", "Texture: 7"}));
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(pictureIsSolid(editor.panes()[k], colour(4 + k)));
}

TEST_F(LibraryEditorTest, DoubleClickShowsTheSelectedTextureInPaneZeroKeepingItsLabel) {
    addColours(7);
    editor.setChosen(0);
    editor.listDoubleClicked();  // nothing selected: nothing happens
    EXPECT_TRUE(pictureIsSolid(editor.panes()[0], colour(0)));

    editor.listItemSelected(6);
    editor.listDoubleClicked();
    EXPECT_TRUE(pictureIsSolid(editor.panes()[0], colour(6)));
    EXPECT_EQ(editor.labels()[0], "Texture: 0");
    EXPECT_EQ(editor.selectedSet(), 0);
    EXPECT_TRUE(pictureIsSolid(editor.panes()[1], colour(1)));
}

// The stored bytes are rows of `width` pixels, first row first; that row is the bottom line
// of the picture. 3 x 2 with distinct pixels exposes flips, a width/height swap and R/B swaps.
TEST_F(LibraryEditorTest, PreviewPutsTheFirstStoredRowAtTheBottom) {
    Texture texture;
    texture.setSize(3, 2);
    const Bytes stored = {255, 0, 0,    255, 0,    0, 255,  0, 0,   // first stored row: red
                          0,   0, 0x10, 0,   0x20, 0, 0x30, 0, 0};  // second row
    texture.image.pixels = stored;
    editor.showInPane(2, texture);
    const PanePicture& picture = editor.panes()[2];
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{0x000010, 0x002000, 0x300000,  // top
                                                          0xFF0000, 0xFF0000, 0xFF0000}));
}

TEST_F(LibraryEditorTest, PreviewOfATallTextureWithARedFirstRowIsRedAtTheBottomOnly) {
    Texture texture;
    texture.setSize(32, 64);
    generate(texture);  // black
    for (int x = 0; x < 32; ++x) texture.image.pixels[3 * x] = 255;
    editor.showInPane(1, texture);
    const PanePicture& picture = editor.panes()[1];
    ASSERT_EQ(picture.width, 32);
    ASSERT_EQ(picture.height, 64);
    ASSERT_EQ(picture.pixels.size(), 32u * 64u);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t expected = y == 63 ? 0xFF0000 : 0;
            ASSERT_EQ(picture.pixels[static_cast<std::size_t>(y) * 32 + x], expected)
                << "x " << x << " y " << y;
        }
    }
}

TEST_F(LibraryEditorTest, RegenerateAllRebuildsEveryImageAndRefreshes) {
    addColours(5);
    library.at(0).image.pixels.assign(library.at(0).image.pixels.size(), 0);
    library.at(4).image.pixels.assign(library.at(4).image.pixels.size(), 0);
    editor.setChosen(0);
    editor.listItemSelected(1);
    editor.regenerateAllTextures();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(showsSolid(library.at(i), colour(i))) << i;
    EXPECT_EQ(editor.selectedSet(), 1);
    EXPECT_EQ(editor.selectionMark(), -1);
    EXPECT_TRUE(pictureIsSolid(editor.panes()[0], colour(4)));
}

class SaveTest : public LibraryEditorTest {
  protected:
    WorkingDirectory inFolder{folder.path()};
};

TEST_F(SaveTest, LibraryExtensionIsAddedUnlessTheFourthLastCharacterIsAFullStop) {
    const Colour c{1, 2, 3};
    editor.loadTextureFile(writeFile("one.kvt", solidKvt(c)));
    const Bytes expected = {0x4C, 0x0F, 0x01, 0x06, 0x07, 0x01, 0x00, 0xFF, 0x00, 1, 2, 3};
    struct Case {
        std::string chosen, written;
    } cases[] = {
        {"mylib", "mylib.KVL"},
        {"mylib.kvl", "mylib.kvl"},
        {"mylib.dat", "mylib.dat"},
        {"mylib.ab", "mylib.ab.KVL"},
        {"a", "a.KVL"},
        {"ab", "ab.KVL"},
        {"abc", "abc.KVL"},
        {".KVL", ".KVL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        host.scriptSave(c.chosen);
        editor.listItemSelected(0);
        editor.saveLibrary();
        EXPECT_EQ(readBytes(c.written), expected);
        if (c.chosen != c.written) {
            EXPECT_FALSE(std::filesystem::exists(c.chosen));
        }
        EXPECT_EQ(editor.selectionMark(), 0);  // nothing refreshed
    }
    EXPECT_TRUE(host.messages.empty());
    ASSERT_FALSE(host.saveDialogs.empty());
    EXPECT_EQ(host.saveDialogs[0].title,
              "Texture Generator Library: Save KVL (KestravaTextureLibrary)");
    EXPECT_EQ(host.saveDialogs[0].filter, "KVL Files (*.KVL)|*.KVL|All Files (*.*)|*.*||");
    EXPECT_FALSE(host.saveDialogs[0].allowMultiple);
}

TEST_F(SaveTest, CancelledSaveWritesNothing) {
    host.scriptSave(std::nullopt);
    editor.saveLibrary();
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SaveTest, FileThatCannotBeCreatedIsReported) {
    host.scriptSave(folder.file("no/such/folder/lib.KVL"));
    editor.saveLibrary();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Could not create the file.");
    EXPECT_EQ(host.messages[0].caption, "Err: Write KVL");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(host.messages[0].ownedByWindow);
}

// A file longer than other readers of the format reach is saved whole, and the user told that
// only kvl opens it; one within their reach is saved without a word.
TEST_F(SaveTest, FilesBeyondTheBaseFormatsReachAreSavedWithANotice) {
    EXPECT_EQ(longFileNotice("a.KVL", BaseFormatReach, "KVL"), "");
    EXPECT_EQ(longFileNotice("dir/a.KVL", BaseFormatReach + 1, "KVL"),
              "a.KVL is saved: 65,536 bytes. kvl opens it, but other readers of KVL files "
              "cannot: they keep lengths in 16 bits and open at most 65,535 bytes.");
    ASSERT_GT(kvtFileLength(longTexts(255)), BaseFormatReach);
    ASSERT_LT(kvtFileLength(longTexts(200)), BaseFormatReach);
    struct Case {
        const char* name;
        int textures;     // of 200 convolution layers each
        bool oneTexture;  // Save Texture As KVT of the first rather than Save Library
        bool told;
    };
    const Case cases[] = {
        {"library within reach", 1, false, false},
        {"library beyond reach", 2, false, true},
        {"texture within reach", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.clear();
        for (int i = 0; i < c.textures; ++i) library.append() = longTexts(200);
        editor.initialize();
        host.messages.clear();
        const std::string name = std::string(c.name) + (c.oneTexture ? ".kvt" : ".kvl");
        host.scriptSave(folder.file(name));
        if (c.oneTexture) {
            editor.listItemSelected(0);
            editor.saveTextureAsKvt();
        } else {
            editor.saveLibrary();
        }
        const Bytes written = readBytes(folder.file(name));
        EXPECT_FALSE(written.empty());
        if (!c.told) {
            EXPECT_TRUE(host.messages.empty());
            continue;
        }
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, longFileNotice(name, written.size(), "KVL"));
        EXPECT_EQ(host.messages[0].caption, "Save Library");
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
        // kvl reads back what it wrote.
        TextureLibrary back;
        EXPECT_EQ(LibraryFile(folder.file(name), back).load(), StatusOk);
        EXPECT_EQ(back.size(), c.textures);
    }
    // The list's Save Texture As KVT of a texture beyond reach.
    library.clear();
    library.append() = longTexts(255);
    editor.initialize();
    host.messages.clear();
    host.scriptSave(folder.file("long.kvt"));
    editor.listItemSelected(0);
    editor.saveTextureAsKvt();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              longFileNotice("long.kvt", readBytes(folder.file("long.kvt")).size(), "KVT"));
    EXPECT_EQ(host.messages[0].caption, "Save Texture As KVT");
}

// While the library's file is written the window waits, but the texture editors do not: the
// library is busy meanwhile, so that Add and Apply to Library change nothing the save would
// then call saved.
TEST_F(SaveTest, TheLibraryIsBusyWhileItsFileIsWritten) {
    struct WatchingHost : FakeHost {
        std::function<void()> during;
        bool runWorkAndWait(LongWork work) override {
            if (during) during();
            return FakeHost::runWorkAndWait(std::move(work));
        }
    };
    TextureLibrary own;
    WatchingHost watching;
    LibraryEditor saving(own, watching);
    saving.initialize();
    int changes = 0;
    saving.subscribe([&changes] { ++changes; });
    bool busyMeanwhile = false;
    TextureKey added = 1;
    watching.during = [&] {
        busyMeanwhile = saving.busy();
        added = saving.addEditedTexture(longTexts(1));
    };
    watching.scriptSave(folder.file("lib.kvl"));
    saving.saveLibrary();
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_EQ(added, 0u);  // refused
    EXPECT_EQ(own.size(), 0);
    EXPECT_FALSE(saving.busy());
    EXPECT_FALSE(saving.changedSinceSaved());
    EXPECT_EQ(changes, 2);  // busy, and no longer
}

// The count byte holds 255 at most; a bigger library is refused and the earlier file kept.
TEST_F(SaveTest, MoreThan255TexturesAreRefusedAndTheEarlierFileKept) {
    for (int i = 0; i < 255; ++i) library.append().setSize(32, 32);
    editor.initialize();
    host.scriptSave(std::string("big.KVL"));
    editor.saveLibrary();
    EXPECT_TRUE(host.messages.empty());
    const Bytes saved = readBytes("big.KVL");
    ASSERT_EQ(saved.size(), 3u + 255u * 3u);
    EXPECT_EQ(saved[2], 255);

    library.append().setSize(32, 32);
    editor.initialize();
    host.scriptSave(std::string("big.KVL"));
    editor.saveLibrary();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, MessageTooManyTextures);
    EXPECT_EQ(host.messages[0].caption, "Err: Write KVL");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(host.messages[0].ownedByWindow);
    EXPECT_EQ(readBytes("big.KVL"), saved);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"big.KVL"});
    EXPECT_EQ(library.size(), 256);
}

TEST_F(LibraryEditorTest, OpeningReplacesABiggerLibraryAndRegeneratesIt) {
    addColours(10);
    std::vector<Colour> colours;
    for (int i = 0; i < 6; ++i) colours.push_back(colour(20 + i));
    host.scriptOpen(std::vector<std::string>{writeFile("six.KVL", kvl(colours))});
    editor.listItemSelected(3);
    host.scriptSaveChoice(SaveChoice::Discard);  // the ten added are in no file
    editor.openLibrary();

    ASSERT_EQ(host.openDialogs.size(), 1u);
    EXPECT_EQ(host.openDialogs[0].title,
              "Texture Generator Library: Load KVL (KestravaTextureLibrary)");
    EXPECT_EQ(host.openDialogs[0].filter, "KVL Files (*.KVL)|*.KVL|All Files (*.*)|*.*||");
    EXPECT_FALSE(host.openDialogs[0].allowMultiple);
    EXPECT_TRUE(host.messages.empty());

    ASSERT_EQ(library.size(), 6);
    EXPECT_EQ(library.size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(showsSolid(library.at(i), colours[i])) << i;
    EXPECT_EQ(editor.countText(), "6");
    EXPECT_EQ(editor.setItems(),
              (std::vector<std::string>{"Texture Set 0 [0 - 3]", "Texture Set 1 [4 - 7]"}));
    EXPECT_EQ(editor.selectedSet(), 1);
    EXPECT_EQ(editor.selectionMark(), -1);
    EXPECT_EQ(editor.labels(),
              (std::array<std::string, 4>{"Texture: 4", "Texture: 5", NoTexture, NoTexture}));
    EXPECT_TRUE(pictureIsSolid(editor.panes()[1], colours[5]));
}

// A version-16 library, with a texture of every new kind and blend mode of the list and a
// texture read from a 15 file with their codes: it opens, each texture shows the picture of its
// description, and Save Library writes the same bytes back.
TEST_F(LibraryEditorTest, AVersion16LibraryOpensShowsAndSavesUnchanged) {
    TextureLibrary made;
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        TextureFile file("", made.append());
        ASSERT_EQ(file.decode(c.kvt15), StatusOk);
    }
    for (const LayerKindEntry& entry : LayerKinds) {
        if (!isExtendedKind(entry.kind)) continue;
        Texture& t = made.append();
        t.setSize(32, 32);
        t.layers.push_back(newLayer(LayerKind::ValueNoise));
        t.layers.push_back(newLayer(entry.kind));
    }
    for (const BlendModeEntry& entry : BlendModes) {
        if (!isExtendedBlendMode(entry.mode)) continue;
        Texture& t = made.append();
        t.setSize(32, 32);
        t.layers.push_back(newLayer(LayerKind::ValueNoise));
        t.layers.push_back(newLayer(LayerKind::SolidColor));
        t.layers.back().blendMode = entry.mode;
    }
    const Bytes bytes = libraryBytes(made);
    if (made.size() > 0) ASSERT_EQ(bytes[1], ExtendedFormatVersion);
    const std::string path = writeFile("sixteen.kvl", bytes);
    host.scriptOpen(std::vector<std::string>{path});
    host.scriptSaveChoice(SaveChoice::Discard);
    editor.openLibrary();
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(library.size(), made.size());
    TextureLibrary back;
    LibraryFile file("", back);
    ASSERT_EQ(file.decode(bytes), StatusOk);
    for (int i = 0; i < library.size(); ++i) {
        Texture expected = back.at(i);
        generate(expected);
        EXPECT_EQ(library.at(i).image.pixels, expected.image.pixels) << "texture " << i;
    }
    host.scriptSave(folder.file("again.kvl"));
    editor.saveLibrary();
    EXPECT_EQ(readBytes(folder.file("again.kvl")), bytes);
}

TEST_F(LibraryEditorTest, OpeningAnEmptyLibraryEmptiesTheWindow) {
    addColours(2);
    host.scriptOpen(std::vector<std::string>{writeFile("empty.KVL", {0x4C, 0x0F, 0x00})});
    host.scriptSaveChoice(SaveChoice::Discard);
    editor.openLibrary();
    EXPECT_EQ(library.size(), 0);
    expectEmptyWindow();
}

TEST_F(LibraryEditorTest, FailedOpenKeepsTheLibraryThenRegeneratesAndRefreshes) {
    Bytes oneOfTwo = {0x4C, 0x0F, 0x02};
    const Bytes entry = solidEntry(colour(30));
    oneOfTwo.insert(oneOfTwo.end(), entry.begin(), entry.end());
    const Bytes texture = solidKvt(colour(30));
    const Bytes version = {0x4C, 0x0E, 0x01, 6, 7, 0};
    struct Case {
        const char* name;
        const Bytes* bytes;   // nullptr: no such file
        const char* message;  // nullptr: none
    } cases[] = {
        {"texture.kvt", &texture, MessageNotValid},
        {"version.KVL", &version, MessageBadVersion},
        {"short.KVL", &oneOfTwo, MessageNotValid},
        {"missing.KVL", nullptr, nullptr},
    };
    addColours(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        Texture& stale = library.at(4);
        stale.image.pixels.assign(stale.image.pixels.size(), 0);
        editor.setChosen(0);
        editor.listItemSelected(2);
        const std::string path = c.bytes ? writeFile(c.name, *c.bytes) : folder.file(c.name);
        host.scriptOpen(std::vector<std::string>{path});
        host.scriptSaveChoice(SaveChoice::Discard);
        editor.openLibrary();

        if (c.message) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, c.message);
            EXPECT_EQ(host.messages[0].caption, "Err: Load KVL");
            EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
            EXPECT_FALSE(host.messages[0].ownedByWindow);
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
        EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(library.size(), 5);
        EXPECT_TRUE(showsSolid(library.at(4), colour(4)));  // regenerated
        EXPECT_EQ(editor.selectedSet(), 1);
        EXPECT_EQ(editor.selectionMark(), -1);
        EXPECT_TRUE(pictureIsSolid(editor.panes()[0], colour(4)));
    }
}

TEST_F(LibraryEditorTest, CancelledOpenChangesAndRegeneratesNothing) {
    addColours(5);
    Texture& stale = library.at(4);
    stale.image.pixels.assign(stale.image.pixels.size(), 0);
    editor.setChosen(0);
    host.scriptSaveChoice(SaveChoice::Discard);
    host.scriptOpen(std::nullopt);
    editor.openLibrary();
    EXPECT_EQ(library.size(), 5);
    EXPECT_FALSE(showsSolid(library.at(4), colour(4)));
    EXPECT_EQ(editor.selectedSet(), 0);
}

TEST_F(LibraryEditorTest, CodeViewAndAboutGoToTheHost) {
    editor.viewLibraryCode();
    EXPECT_EQ(host.codeViews, 1);
    EXPECT_EQ(host.abouts, 0);
    editor.about();
    EXPECT_EQ(host.abouts, 1);
}

TEST_F(LibraryEditorTest, SystemCommandsOfTheAboutEntryOpenTheAboutBox) {
    const struct {
        unsigned id;
        bool handled;
    } cases[] = {
        {0x0010, true},  {0x0011, true},  {0x001F, true},  {0x0000, false},
        {0x000F, false}, {0x0020, false}, {0xF010, false}, {0xF060, false},
    };
    for (const auto& c : cases) {
        const int before = host.abouts;
        EXPECT_EQ(editor.systemCommand(c.id), c.handled) << std::hex << c.id;
        EXPECT_EQ(host.abouts - before, c.handled ? 1 : 0) << std::hex << c.id;
    }
}

// Long work: reading and generating run as host work; the outcome reaches the library only
// when the work completes.
class LongWorkTest : public LibraryEditorTest {
  protected:
    // Five textures, the last with a stale (black) image that only a regeneration mends, set 0
    // shown and item 2 selected: a command that changes nothing keeps all of it.
    void prepareFive() {
        addColours(5);
        Texture& stale = library.at(4);
        stale.image.pixels.assign(stale.image.pixels.size(), 0);
        editor.setChosen(0);
        editor.listItemSelected(2);
        host.works.clear();
        host.messages.clear();
    }

    void expectFiveUnchanged() {
        EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(library.size(), 5);
        EXPECT_FALSE(showsSolid(library.at(4), colour(4)));  // not regenerated
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(showsSolid(library.at(i), colour(i))) << i;
        EXPECT_EQ(editor.selectedSet(), 0);
        EXPECT_EQ(editor.selectionMark(), 2);
        EXPECT_EQ(editor.countText(), "5");
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(pictureIsSolid(editor.panes()[k], colour(k))) << k;
    }

    std::string sixColourLibrary() {
        std::vector<Colour> colours;
        for (int i = 0; i < 6; ++i) colours.push_back(colour(20 + i));
        return writeFile("six.KVL", kvl(colours));
    }

    std::vector<std::string> threeFilesOneBad() {
        Bytes bad = solidKvt(colour(11));
        bad[0] = 'X';
        return {writeFile("a.kvt", solidKvt(colour(10))), writeFile("b.kvt", bad),
                writeFile("c.kvt", solidKvt(colour(12)))};
    }
};

TEST_F(LongWorkTest, CommandsReadAndGenerateAsHostWork) {
    Bytes wrongSignature = kvl({colour(1)});
    wrongSignature[0] = 'X';
    struct Case {
        const char* name;
        std::function<void()> command;
        std::vector<std::pair<std::string, int>> works;  // title, textures
    };
    const Case cases[] = {
        {"open",
         [&] {
             host.scriptOpen(std::vector<std::string>{sixColourLibrary()});
             host.scriptSaveChoice(SaveChoice::Discard);  // the textures added are in no file
             editor.openLibrary();
         },
         {{"Open Library", 0}, {"Open Library", 6}}},
        {"failed open regenerates the five held",
         [&] {
             host.scriptOpen(std::vector<std::string>{writeFile("bad.KVL", wrongSignature)});
             host.scriptSaveChoice(SaveChoice::Discard);  // the textures added are in no file
             editor.openLibrary();
         },
         {{"Open Library", 0}, {"Open Library", 5}}},
        {"add",
         [&] {
             host.scriptOpen(threeFilesOneBad());
             editor.addTexture();
         },
         {{"Add Texture", 0}, {"Add Texture", 2}}},
        {"drop",
         [&] { editor.dropFiles(threeFilesOneBad()); },
         {{"Add Texture", 0}, {"Add Texture", 2}}},
        {"add of a bad file only",
         [&] { editor.loadTextureFile(folder.file("missing.kvt")); },
         {{"Add Texture", 0}}},
        {"regenerate", [&] { editor.regenerateAllTextures(); }, {{"Regenerate All Textures", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.clear();
        prepareFive();
        c.command();
        ASSERT_EQ(host.works.size(), c.works.size());
        for (std::size_t i = 0; i < c.works.size(); ++i) {
            EXPECT_EQ(host.works[i].title, c.works[i].first) << i;
            EXPECT_EQ(host.works[i].textures, c.works[i].second) << i;
            // Generation is estimated before it starts; reading cannot be.
            EXPECT_EQ(host.works[i].expectedSeconds > 0, c.works[i].second > 0) << i;
        }
        EXPECT_FALSE(editor.busy());
    }

    // Nothing to generate: the window is only refreshed.
    library.clear();
    editor.initialize();
    host.works.clear();
    editor.regenerateAllTextures();
    EXPECT_TRUE(host.works.empty());
    expectEmptyWindow();
}

// A cancel at any step keeps the library, its images and the window as they were. "Cancel"
// lets the work run to its end first, as a late cancel does: whatever it generated must not
// reach the library.
TEST_F(LongWorkTest, CancelledCommandsChangeNothing) {
    Bytes wrongSignature = kvl({colour(1)});
    wrongSignature[0] = 'X';
    const auto open = [&](std::string path) {
        return [this, path] {
            host.scriptOpen(std::vector<std::string>{path});
            host.scriptSaveChoice(SaveChoice::Discard);  // the textures added are in no file
            editor.openLibrary();
        };
    };
    struct Case {
        const char* name;
        std::function<void()> command;
        std::size_t cancelledWork;  // the works before it complete
        WorkAnswer answer;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"open, reading", open(sixColourLibrary()), 0, WorkAnswer::Cancel, {}},
        {"open, reading, at once", open(sixColourLibrary()), 0, WorkAnswer::CancelAtStart, {}},
        {"open, generating", open(sixColourLibrary()), 1, WorkAnswer::Cancel, {}},
        {"open, generating, at once", open(sixColourLibrary()), 1, WorkAnswer::CancelAtStart, {}},
        // The message belongs to the read, which completed; the regeneration was cancelled.
        {"failed open, regenerating",
         open(writeFile("bad.KVL", wrongSignature)),
         1,
         WorkAnswer::Cancel,
         {NotValid}},
        {"add, reading",
         [&] {
             host.scriptOpen(threeFilesOneBad());
             editor.addTexture();
         },
         0,
         WorkAnswer::Cancel,
         {}},
        {"add, generating",
         [&] {
             host.scriptOpen(threeFilesOneBad());
             editor.addTexture();
         },
         1,
         WorkAnswer::Cancel,
         {}},
        {"drop, generating",
         [&] { editor.dropFiles(threeFilesOneBad()); },
         1,
         WorkAnswer::Cancel,
         {}},
        {"regenerate", [&] { editor.regenerateAllTextures(); }, 0, WorkAnswer::Cancel, {}},
        {"regenerate, at once",
         [&] { editor.regenerateAllTextures(); },
         0,
         WorkAnswer::CancelAtStart,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.clear();
        prepareFive();
        int changes = 0;
        editor.setStateListener([&changes] { ++changes; });
        for (std::size_t i = 0; i < c.cancelledWork; ++i) host.scriptWork(WorkAnswer::Complete);
        host.scriptWork(c.answer);
        c.command();
        EXPECT_EQ(host.works.size(), c.cancelledWork + 1);
        EXPECT_TRUE(host.workAnswers.empty());
        std::vector<std::string> shown;
        for (const RecordedMessage& m : host.messages) shown.push_back(m.text);
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(changes, 1);  // the window enables its controls again
        EXPECT_FALSE(editor.busy());
        expectFiveUnchanged();
        editor.setStateListener(nullptr);
    }
}

// The outcome of each file is committed in turn: each message shows over the library as it is
// after the files before it, and an open's message comes before the regeneration.
TEST_F(LongWorkTest, EachMessageShowsOverTheStateOfRunningStraightThrough) {
    Bytes wrongVersion = solidKvt(colour(13));
    wrongVersion[1] = 14;
    const std::vector<std::string> paths = threeFilesOneBad();
    struct Seen {
        std::string count;
        int size;
        bool staleStillStale;
    };
    std::vector<Seen> seen;
    prepareFive();
    host.onMessage = [&] {
        seen.push_back({editor.countText(), library.size(), !showsSolid(library.at(4), colour(4))});
    };
    editor.dropFiles({paths[0], paths[1], paths[2], writeFile("d.kvt", wrongVersion)});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].count, "6");  // after a.kvt
    EXPECT_EQ(seen[0].size, 6);
    EXPECT_EQ(seen[1].count, "7");  // after c.kvt
    EXPECT_EQ(seen[1].size, 7);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, NotValid);
    EXPECT_EQ(host.messages[1].text, BadVersion);
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4, 10, 12}));
    EXPECT_TRUE(showsSolid(library.at(6), colour(12)));
    EXPECT_EQ(editor.countText(), "7");

    seen.clear();
    library.clear();
    prepareFive();
    Bytes wrongSignature = kvl({colour(1)});
    wrongSignature[0] = 'X';
    host.scriptOpen(std::vector<std::string>{writeFile("bad.KVL", wrongSignature)});
    host.scriptSaveChoice(SaveChoice::Discard);  // the textures added are in no file
    editor.openLibrary();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].staleStillStale);
    EXPECT_TRUE(showsSolid(library.at(4), colour(4)));  // regenerated afterwards
}

TEST_F(LongWorkTest, BusyEditorDoesNothingUntilItsWorkEnds) {
    prepareFive();
    int changes = 0;
    editor.setStateListener([&changes] { ++changes; });
    host.scriptWork(WorkAnswer::Hold);
    editor.regenerateAllTextures();
    ASSERT_TRUE(host.holdsWork());
    EXPECT_TRUE(editor.busy());
    EXPECT_EQ(changes, 0);

    editor.addTexture();
    editor.openLibrary();
    editor.saveLibrary();
    editor.deleteTexture();
    editor.deleteAllTextures();
    editor.moveUp();
    editor.moveDown();
    editor.viewLibraryCode();
    editor.about();
    EXPECT_TRUE(editor.systemCommand(AboutCommandId));  // taken, and ignored
    EXPECT_FALSE(editor.systemCommand(0xF060));
    editor.dropFiles(threeFilesOneBad());
    editor.loadTextureFile(folder.file("missing.kvt"));
    editor.setChosen(1);
    editor.listItemSelected(0);
    editor.listDoubleClicked();
    EXPECT_TRUE(host.openDialogs.empty());
    EXPECT_TRUE(host.saveDialogs.empty());
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.codeViews, 0);
    EXPECT_EQ(host.abouts, 0);
    EXPECT_EQ(host.works.size(), 1u);
    // While the work runs, the library and the window stay as they were.
    expectFiveUnchanged();

    host.finishHeldWork(WorkAnswer::Complete);
    EXPECT_FALSE(editor.busy());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(showsSolid(library.at(4), colour(4)));
    EXPECT_EQ(editor.selectedSet(), 1);
    EXPECT_EQ(editor.selectionMark(), -1);
    editor.listItemSelected(3);  // commands work again
    EXPECT_EQ(editor.selectionMark(), 3);
}

// A library of random descriptions, every kind and blend code: what the editor holds after
// Open Library and after Regenerate All is what generating each description gives.
TEST_F(LongWorkTest, OpenedAndRegeneratedImagesAreThoseOfGenerate) {
    Rng rng(29);
    TextureLibrary written;
    for (int i = 0; i < 10; ++i) written.append() = randomTexture(rng, 6, 3);
    const std::string path = folder.file("random.KVL");
    ASSERT_TRUE(LibraryFile(path, written).save());
    std::vector<Texture> expected;
    for (int i = 0; i < written.size(); ++i) {
        expected.push_back(written.at(i));
        generate(expected.back());
    }
    const auto expectGenerated = [&] {
        ASSERT_EQ(library.size(), written.size());
        for (int i = 0; i < library.size(); ++i) {
            SCOPED_TRACE(i);
            expectSameTexture(library.at(i), expected[static_cast<std::size_t>(i)]);
        }
    };
    addColours(3);
    host.scriptOpen(std::vector<std::string>{path});
    host.scriptSaveChoice(SaveChoice::Discard);  // the textures added are in no file
    editor.openLibrary();
    expectGenerated();
    EXPECT_EQ(library.size(), 10);

    for (int i : {0, 9}) {
        library.at(i).image.pixels.assign(library.at(i).image.pixels.size(), 0x5A);
    }
    editor.regenerateAllTextures();
    expectGenerated();
}

TEST_F(LongWorkTest, WhileTheGenerationRunsTheLibraryHeldStaysAndThenIsReplaced) {
    prepareFive();
    host.scriptWork(WorkAnswer::Complete);  // the read
    host.scriptWork(WorkAnswer::Hold);      // the generation
    host.scriptOpen(std::vector<std::string>{sixColourLibrary()});
    host.scriptSaveChoice(SaveChoice::Discard);  // the textures added are in no file
    editor.openLibrary();
    ASSERT_TRUE(host.holdsWork());
    expectFiveUnchanged();
    host.finishHeldWork(WorkAnswer::Complete);
    ASSERT_EQ(library.size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(showsSolid(library.at(i), colour(20 + i))) << i;
    EXPECT_EQ(editor.countText(), "6");
    EXPECT_EQ(editor.selectedSet(), 1);
}

TEST_F(LongWorkTest, AnEditorThatGoesWhileBusyAbandonsItsWork) {
    addColours(2);
    {
        LibraryEditor other(library, host);
        host.scriptWork(WorkAnswer::Hold);
        other.regenerateAllTextures();
        ASSERT_TRUE(host.holdsWork());
    }
    EXPECT_EQ(host.abandonedWorks, 1);
    EXPECT_FALSE(host.holdsWork());
    { LibraryEditor idle(library, host); }
    EXPECT_EQ(host.abandonedWorks, 1);
}

// ---- undo, unsaved changes and the texture editor's commands

TEST_F(LibraryEditorTest, EveryLibraryCommandUndoesAndRedoes) {
    struct Case {
        const char* name;
        std::function<void()> command;
        std::vector<int> after;
        const char* label;
    };
    const std::string extra = writeFile("extra.kvt", solidKvt(colour(7)));
    const std::string extra2 = writeFile("extra2.kvt", solidKvt(colour(8)));
    const std::string six = writeFile("two.KVL", kvl({colour(20), colour(21)}));
    Texture applied;
    applied.setSize(64, 128);
    applied.appendLayer().solidColor = {colour(9).r, colour(9).g, colour(9).b};
    generate(applied);
    const Case cases[] = {
        {"add two files",
         [&] {
             host.scriptOpen(std::vector<std::string>{extra, folder.file("none.kvt"), extra2});
             editor.addTexture();
         },
         {0, 1, 2, 7, 8},
         "Add Texture"},
        {"drop", [&] { editor.dropFiles({extra}); }, {0, 1, 2, 7}, "Add Texture"},
        {"delete",
         [&] {
             editor.listItemSelected(1);
             editor.deleteTexture();
         },
         {0, 2},
         "Delete Texture"},
        {"delete all",
         [&] {
             host.scriptYesNo(true);
             editor.deleteAllTextures();
         },
         {},
         "Delete All Textures"},
        {"up",
         [&] {
             editor.listItemSelected(2);
             editor.moveUp();
         },
         {0, 2, 1},
         "Move Texture Up"},
        {"down",
         [&] {
             editor.listItemSelected(0);
             editor.moveDown();
         },
         {1, 0, 2},
         "Move Texture Down"},
        {"open",
         [&] {
             host.scriptSaveChoice(SaveChoice::Discard);
             host.scriptOpen(std::vector<std::string>{six});
             editor.openLibrary();
         },
         {20, 21},
         "Open Library"},
        {"apply",
         [&] { editor.applyEditedTexture(editor.keyAt(1), applied); },
         {0, 9, 2},
         "Apply to Library"},
        {"add edited", [&] { editor.addEditedTexture(applied); }, {0, 1, 2, 9}, "Add to Library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.clear();
        editor.initialize();
        addColours(3);
        const std::size_t before = editor.stepCount();
        host.messages.clear();
        c.command();
        EXPECT_EQ(order(), c.after);
        ASSERT_EQ(editor.stepCount(), before + 1);  // one step, whatever the files
        EXPECT_EQ(editor.stepLabel(before), c.label);

        editor.undo();
        EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(showsSolid(library.at(i), colour(i))) << i;
        EXPECT_EQ(editor.countText(), "3");
        EXPECT_EQ(editor.selectedSet(), 0);
        EXPECT_TRUE(pictureIsSolid(editor.panes()[2], colour(2)));
        editor.redo();
        EXPECT_EQ(order(), c.after);
        for (int i = 0; i < library.size(); ++i) {
            EXPECT_TRUE(showsSolid(library.at(i), colour(c.after[std::size_t(i)]))) << i;
        }
    }
}

// Undo and redo keep the texture set the user looks at while the textures it shows stay in
// their places; when they move, the set follows as the command's own refresh does.
TEST_F(LibraryEditorTest, UndoAndRedoKeepTheSetShownUnlessItsTexturesMove) {
    Texture applied;
    applied.setSize(64, 128);
    applied.appendLayer().solidColor = {colour(30).r, colour(30).g, colour(30).b};
    generate(applied);
    struct Case {
        const char* name;
        std::function<void()> command;  // on textures 0 .. 8: sets 0, 1 and 2
        int shown;                      // the set chosen before undo and before redo
        int afterUndo;
        int afterRedo;
    };
    const Case cases[] = {
        {"up inside set 1",
         [&] {
             editor.listItemSelected(6);
             editor.moveUp();
         },
         1, 1, 1},
        {"up across sets 0 and 1",
         [&] {
             editor.listItemSelected(4);
             editor.moveUp();
         },
         0, 0, 0},
        {"down in set 0",
         [&] {
             editor.listItemSelected(1);
             editor.moveDown();
         },
         0, 0, 0},
        {"apply to set 0", [&] { editor.applyEditedTexture(editor.keyAt(2), applied); }, 0, 0, 0},
        {"apply to set 1 seen from set 0",
         [&] { editor.applyEditedTexture(editor.keyAt(5), applied); }, 0, 0, 0},
        {"add edited, set 0 shown", [&] { editor.addEditedTexture(applied); }, 0, 0, 0},
        {"delete the one texture of set 2, set 1 shown",
         [&] {
             editor.listItemSelected(8);
             editor.deleteTexture();
         },
         1, 1, 1},
        // The textures after a deleted one move down a place: those of set 0 shift.
        {"delete in set 0",
         [&] {
             editor.listItemSelected(1);
             editor.deleteTexture();
         },
         0, 2, 1},
        {"delete in set 2 seen from set 0",
         [&] {
             editor.listItemSelected(8);
             editor.deleteTexture();
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.clear();
        editor.initialize();
        addColours(9);
        c.command();
        const std::vector<int> after = order();
        editor.setChosen(c.shown);
        editor.undo();
        EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(editor.selectedSet(), c.afterUndo);
        const int shownAfterUndo = editor.selectedSet();
        for (int k = 0; k < 4; ++k) {
            const int position = 4 * shownAfterUndo + k;
            if (position >= library.size()) break;
            EXPECT_TRUE(pictureIsSolid(editor.panes()[std::size_t(k)], colour(position))) << k;
            EXPECT_EQ(editor.labels()[std::size_t(k)], "Texture: " + std::to_string(position));
        }
        editor.setChosen(std::min(c.shown, static_cast<int>(editor.setItems().size()) - 1));
        editor.redo();
        EXPECT_EQ(order(), after);
        EXPECT_EQ(editor.selectedSet(), c.afterRedo);
    }
}

TEST_F(LibraryEditorTest, KeysFollowTexturesThroughUndo) {
    addColours(3);
    const TextureKey middle = editor.keyAt(1);
    editor.listItemSelected(1);
    editor.deleteTexture();
    EXPECT_EQ(editor.positionOf(middle), -1);
    editor.undo();
    EXPECT_EQ(editor.positionOf(middle), 1);
    editor.listItemSelected(1);
    editor.moveUp();
    EXPECT_EQ(editor.positionOf(middle), 0);
    editor.undo();
    EXPECT_EQ(editor.positionOf(middle), 1);
}

TEST_F(LibraryEditorTest, ANewCommandAfterUndoDropsWhatCouldBeRedone) {
    addColours(3);
    editor.listItemSelected(0);
    editor.deleteTexture();
    editor.undo();
    EXPECT_TRUE(editor.canRedo());
    editor.listItemSelected(2);
    editor.moveUp();
    EXPECT_FALSE(editor.canRedo());
    EXPECT_EQ(editor.stepCount(), 2u);
    editor.undo();
    editor.undo();
    EXPECT_EQ(library.size(), 0);
    EXPECT_FALSE(editor.canUndo());
    editor.undo();  // nothing more
    EXPECT_EQ(library.size(), 0);
}

TEST_F(LibraryEditorTest, RegenerateAllIsNoStepAndNoChange) {
    host.scriptOpen(std::vector<std::string>{writeFile("two.KVL", kvl({colour(1), colour(2)}))});
    editor.openLibrary();  // nothing to lose yet: no question
    EXPECT_TRUE(host.saveQuestions.empty());
    EXPECT_FALSE(editor.changedSinceSaved());
    const std::size_t steps = editor.stepCount();
    editor.regenerateAllTextures();
    EXPECT_EQ(editor.stepCount(), steps);
    EXPECT_FALSE(editor.changedSinceSaved());
}

// Delete All of an empty library, or an empty library opened over one, changes nothing: the
// window is refreshed, but there is nothing to undo and nothing that EXIT would have to ask about.
TEST_F(LibraryEditorTest, CommandsThatLeaveAnEmptyLibraryEmptyAreNoStepAndNoChange) {
    editor.listItemSelected(0);
    host.scriptYesNo(true);
    editor.deleteAllTextures();
    ASSERT_EQ(host.questions.size(), 1u);
    expectEmptyWindow();
    host.scriptOpen(std::vector<std::string>{writeFile("empty.KVL", {0x4C, 0x0F, 0x00})});
    editor.openLibrary();
    EXPECT_TRUE(host.messages.empty());
    expectEmptyWindow();
    EXPECT_EQ(editor.stepCount(), 0u);
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.changedSinceSaved());
    EXPECT_TRUE(editor.confirmClose());  // nothing asked
    EXPECT_TRUE(host.saveQuestions.empty());
}

class UnsavedTest : public LibraryEditorTest {
  protected:
    WorkingDirectory inFolder{folder.path()};
};

TEST_F(UnsavedTest, ChangesSinceTheLastSaveOrOpenAreKnown) {
    EXPECT_FALSE(editor.changedSinceSaved());
    EXPECT_TRUE(editor.confirmClose());  // nothing asked
    addColours(2);
    EXPECT_TRUE(editor.changedSinceSaved());
    host.scriptSave(std::string("lib"));
    editor.saveLibrary();
    EXPECT_FALSE(editor.changedSinceSaved());
    editor.undo();
    EXPECT_TRUE(editor.changedSinceSaved());
    editor.redo();
    EXPECT_FALSE(editor.changedSinceSaved());
    editor.listItemSelected(0);
    editor.deleteTexture();
    EXPECT_TRUE(editor.changedSinceSaved());

    host.scriptSave(std::string("missing/lib"));  // a save that fails keeps the changes
    editor.saveLibrary();
    EXPECT_TRUE(editor.changedSinceSaved());

    host.scriptSaveChoice(SaveChoice::Discard);
    host.scriptOpen(std::vector<std::string>{"lib.KVL"});
    editor.openLibrary();
    EXPECT_EQ(order(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(editor.changedSinceSaved());
    editor.undo();  // back to the library held before the open
    EXPECT_EQ(order(), std::vector<int>{1});
    EXPECT_TRUE(editor.changedSinceSaved());
    EXPECT_EQ(host.saveQuestions.size(), 1u);
}

TEST_F(UnsavedTest, ClosingAndOpeningOverChangesAskFirst) {
    struct Case {
        const char* name;
        SaveChoice choice;
        std::optional<std::string> saveAs;  // the save dialog's answer, when one opens
        bool goesOn;
    } cases[] = {
        {"cancel", SaveChoice::Cancel, std::nullopt, false},
        {"discard", SaveChoice::Discard, std::nullopt, true},
        {"save", SaveChoice::Save, std::string("kept"), true},
        {"save, dialog cancelled", SaveChoice::Save, std::nullopt, false},
        {"save that fails", SaveChoice::Save, std::string("missing/kept"), false},
    };
    for (const bool opening : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (opening ? ", Open Library" : ", closing"));
            std::filesystem::remove("kept.KVL");
            library.clear();
            editor.initialize();
            host.saveQuestions.clear();
            host.messages.clear();
            host.openDialogs.clear();
            addColours(1);
            host.scriptSaveChoice(c.choice);
            if (c.choice == SaveChoice::Save) host.scriptSave(c.saveAs);
            if (opening) {
                if (c.goesOn) host.scriptOpen(std::nullopt);
                editor.openLibrary();
                EXPECT_EQ(host.openDialogs.size(), c.goesOn ? 1u : 0u);
            } else {
                EXPECT_EQ(editor.confirmClose(), c.goesOn);
            }
            ASSERT_EQ(host.saveQuestions.size(), 1u);
            EXPECT_EQ(host.saveQuestions[0].text,
                      "The library has changes that are not saved. Save them?");
            EXPECT_EQ(host.saveQuestions[0].caption, "Texture Generator Library (KVL)");
            EXPECT_EQ(std::filesystem::exists("kept.KVL"), c.saveAs == "kept");
            EXPECT_EQ(library.size(), 1);
        }
    }
}

TEST_F(LibraryEditorTest, FilesNamedAtStartUpAreOpenedOrAddedWithTheCommandsMessages) {
    Bytes bad = solidKvt(colour(1));
    bad[1] = 14;
    const std::vector<std::string> paths = {
        writeFile("a.kvt", solidKvt(colour(0))),  writeFile("lib.Kvl", kvl({colour(5), colour(6)})),
        writeFile("b.dat", solidKvt(colour(2))),  writeFile("bad.kvt", bad),
        writeFile("bad.kvl", {0x4C, 0x0E, 0x00}), folder.file("missing.KVL"),
    };
    editor.openFiles(paths);
    EXPECT_EQ(order(), (std::vector<int>{5, 6, 2}));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, BadVersion);
    EXPECT_EQ(host.messages[0].caption, "Err: Load KVT");
    EXPECT_EQ(host.messages[1].text, BadVersion);
    EXPECT_EQ(host.messages[1].caption, "Err: Load KVL");
    EXPECT_TRUE(host.saveQuestions.empty());  // the user named these files
    EXPECT_TRUE(editor.changedSinceSaved());  // b.dat is in no library file
    EXPECT_EQ(editor.countText(), "3");
}

// Each start-up file waits for the work of the one before it.
TEST_F(LibraryEditorTest, FilesNamedAtStartUpTakeTurns) {
    const std::vector<std::string> paths = {
        writeFile("a.kvt", solidKvt(colour(0))),
        writeFile("b.kvt", solidKvt(colour(1))),
        writeFile("lib.kvl", kvl({colour(5)})),
        writeFile("c.kvt", solidKvt(colour(2))),
    };
    host.scriptWork(WorkAnswer::Hold);  // reading a.kvt and b.kvt
    editor.openFiles(paths);
    EXPECT_TRUE(editor.busy());
    ASSERT_EQ(host.works.size(), 1u);
    EXPECT_EQ(host.works[0].title, "Add Texture");
    host.finishHeldWork(WorkAnswer::Complete);
    EXPECT_FALSE(editor.busy());
    EXPECT_EQ(order(), (std::vector<int>{5, 2}));
    std::vector<std::string> titles;
    for (const RecordedWork& work : host.works) titles.push_back(work.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Add Texture", "Add Texture", "Open Library",
                                                "Open Library", "Add Texture", "Add Texture"}));
    editor.undo();  // c.kvt
    editor.undo();  // the library opened over a.kvt and b.kvt
    EXPECT_EQ(order(), (std::vector<int>{0, 1}));
    editor.undo();  // both files of the first command at once
    EXPECT_EQ(library.size(), 0);
}

// A close request during long work cancels it: its command changes nothing, and the files
// named at start-up that still wait are never opened.
TEST_F(LibraryEditorTest, CancellingForACloseDropsTheWorkAndTheWaitingFiles) {
    const std::vector<std::string> paths = {
        writeFile("a.kvt", solidKvt(colour(0))),
        writeFile("lib.kvl", kvl({colour(5)})),
    };
    host.scriptWork(WorkAnswer::Hold);
    editor.openFiles(paths);
    ASSERT_TRUE(editor.busy());
    editor.cancelWork();
    EXPECT_FALSE(editor.busy());
    EXPECT_EQ(host.cancelledWorks, 1);
    EXPECT_EQ(host.works.size(), 1u);
    EXPECT_EQ(library.size(), 0);
    EXPECT_FALSE(editor.changedSinceSaved());
    editor.cancelWork();  // nothing runs: nothing to cancel
    EXPECT_EQ(host.cancelledWorks, 1);
}

TEST_F(LibraryEditorTest, NewAndEditOpenTextureEditorsOnCopies) {
    addColours(2);
    editor.newTexture();
    editor.editTexture();  // nothing selected
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "First select a texture in the list.");
    EXPECT_EQ(host.messages[0].caption, "Edit Texture");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    editor.listItemSelected(1);
    editor.editTexture();
    ASSERT_EQ(host.editorWindows.size(), 2u);
    EXPECT_EQ(host.editorWindows[0].library, &editor);
    EXPECT_EQ(host.editorWindows[0].origin, 0u);
    EXPECT_EQ(host.editorWindows[0].texture.layerCount(), 0);
    EXPECT_EQ(host.editorWindows[0].texture.image.width, 256);
    EXPECT_EQ(host.editorWindows[1].origin, editor.keyAt(1));
    expectSameDescription(host.editorWindows[1].texture, library.at(1));
}

TEST_F(SaveTest, TheListSavesTheSelectedTextureAsKvtOrPng) {
    addColours(2);
    editor.saveTextureAsKvt();
    editor.exportTexturePng();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].caption, "Save Texture As KVT");
    EXPECT_EQ(host.messages[1].caption, "Export PNG");
    EXPECT_TRUE(host.saveDialogs.empty());

    editor.listItemSelected(1);
    host.scriptSave(std::string("second"));
    editor.saveTextureAsKvt();
    EXPECT_EQ(readBytes("second.kvt"), solidKvt(colour(1)));
    host.scriptSave(std::string("second"));
    editor.exportTexturePng();
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encodePreviewPng(library.at(1).image, png));
    EXPECT_EQ(readBytes("second.png"), png);
    ASSERT_EQ(host.saveDialogs.size(), 2u);
    EXPECT_EQ(host.saveDialogs[0].filter, "KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||");
    EXPECT_EQ(host.saveDialogs[1].filter, "PNG Files (*.PNG)|*.PNG|All Files (*.*)|*.*||");

    host.scriptSave(std::string("missing/second.kvt"));
    editor.saveTextureAsKvt();
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[2].text, "Could not create the file.");
    EXPECT_EQ(host.messages[2].caption, "Err: Write KVT");
}

}  // namespace
}  // namespace kvl
