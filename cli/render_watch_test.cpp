#include "cli/render_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "cli/kvl_command.h"
#include "cli/kvl_run.h"
#include "files/library_file.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

TEST(ProgressLine, ShowsOnlyOnATerminalOnceTheWorkHasRunASecond) {
    const struct {
        bool terminal;
        double elapsed;
        bool shows;
    } cases[] = {
        {false, 0, false},   {false, 5, false}, {false, 3600, false}, {true, 0, false},
        {true, 0.99, false}, {true, 1.0, true}, {true, 30, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(showsProgressLine(c.terminal, c.elapsed), c.shows)
            << c.terminal << " " << c.elapsed;
    }
}

TEST(ProgressLine, CountsTexturesAndTellsTheExpectedTimeOfLongWorkOnly) {
    const struct {
        int done, total;
        double expected;
        const char* line;
    } cases[] = {
        {0, 1, 0, "kvl: 0 of 1 texture done"},
        {12, 128, 2, "kvl: 12 of 128 textures done"},
        {12, 128, 10, "kvl: 12 of 128 textures done"},
        {40, 255, 64 * 60, "kvl: 40 of 255 textures done, about 64 minutes in all"},
    };
    for (const auto& c : cases) EXPECT_EQ(progressLine(c.done, c.total, c.expected), c.line);
}

TEST(StoppedMessage, NamesTheLimitAsGiven) {
    EXPECT_EQ(stoppedMessage(5), "Stopped after 5 seconds.");
    EXPECT_EQ(stoppedMessage(0.25), "Stopped after 0.25 seconds.");
    EXPECT_EQ(stoppedMessage(1), "Stopped after 1 second.");
}

// 255 textures of 256 x 256 with 40 layers each of the costliest kind per pixel (cell noise of
// one-pixel cells, a different seed in each channel): tens of seconds on one core, far longer
// than the limit below also on every core of a fast machine, and stoppable between layers.
void writeExpensiveLibrary(const std::string& path) {
    TextureLibrary library;
    for (int i = 0; i < 255; ++i) {
        Texture& texture = library.append();
        texture.setSize(256, 256);
        for (int k = 0; k < 40; ++k) {
            Layer& cells = texture.appendLayer();
            cells.kind = LayerKind::CellNoise;
            cells.cellNoise = {0, 1, 1, 1, 1, 2, 3};
        }
    }
    library.publishCount();
    ASSERT_TRUE(LibraryFile(path, library).save());
}

TEST(RenderTimeout, StopsCleanlyAndWritesNothing) {
    TempFolder folder;
    const std::string library = folder.file("blurs.kvl");
    writeExpensiveLibrary(library);
    const std::string existing = folder.write("existing.raw", {1, 2, 3});
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"raw to a file", {"--raw", "-o", folder.file("out.raw")}},
        {"raw over a file", {"--raw", "-o", existing}},
        {"raw to standard output", {"--raw", "-o", "-"}},
        {"pictures to a folder", {"-o", folder.file("pictures")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two threads keep the work far longer than the limit on any machine.
        std::vector<std::string> args = {"render", library, "--timeout", "1", "-j", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const KvlRun r = kvlRun(args);
        EXPECT_EQ(r.status, ExitFailed);
        EXPECT_EQ(r.err, "kvl: " + library + ": Stopped after 1 second.\n");
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"blurs.kvl", "existing.raw"}));
        EXPECT_EQ(readBytes(existing), (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

TEST(RenderTimeout, ALimitNotReachedChangesNothingAndABadOneIsAUsageError) {
    TempFolder folder;
    // A 64 x 64 solid colour.
    const std::string kvt =
        folder.write("solid.kvt", {0x4B, 0x0F, 0x06, 0x06, 0x01, 0x00, 0xFF, 0x00, 10, 20, 30});
    const KvlRun plain = kvlRun({"render", kvt, "--raw", "-o", "-"});
    const KvlRun limited = kvlRun({"render", kvt, "--raw", "-o", "-", "--timeout", "600"});
    ASSERT_EQ(plain.status, ExitOk) << plain.err;
    EXPECT_EQ(limited.status, ExitOk) << limited.err;
    EXPECT_EQ(limited.out, plain.out);
    EXPECT_TRUE(limited.err.empty());

    for (const char* bad : {"0", "-1", "soon", ""}) {
        SCOPED_TRACE(bad);
        const KvlRun r =
            kvlRun({"render", kvt, "--raw", "-o", folder.file("x.raw"), "--timeout", bad});
        EXPECT_EQ(r.status, ExitUsage);
        EXPECT_FALSE(fs::exists(folder.file("x.raw")));
    }
}

// Finishes a texture every 20 ms until cancelled, whatever the engine's speed.
bool generateSteadily(std::span<Texture* const> textures, WorkControl* control, int) {
    for (std::size_t i = 0; i < textures.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (control->cancelled()) return false;
        control->finishedOne();
    }
    return true;
}

// On a terminal the line appears once the work has run a second and is cleared at the end;
// elsewhere nothing is drawn.
TEST(RenderTimeout, TheProgressLineIsDrawnOnATerminalOnly) {
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal);
        TextureLibrary library;
        for (int i = 0; i < 100; ++i) library.append();
        library.publishCount();
        RenderWatch watch;
        watch.start -= std::chrono::milliseconds(900);  // the line is due in a moment
        watch.timeoutSeconds = 1.3;
        watch.errIsTerminal = terminal;
        std::ostringstream err;
        EXPECT_FALSE(generateWatched(library, watch, err, generateSteadily));
        const std::string shown = err.str();
        if (!terminal) {
            EXPECT_TRUE(shown.empty()) << shown;
            continue;
        }
        EXPECT_EQ(shown.rfind("\r\x1b[Kkvl: ", 0), 0u) << shown;
        EXPECT_NE(shown.find(" of 100 textures done"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("100 of 100"), std::string::npos) << shown;
        EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K");
    }
}

}  // namespace
}  // namespace kvl
