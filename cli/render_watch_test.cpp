#include "cli/render_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "cli/kvl_command.h"
#include "cli/kvl_run.h"
#include "engine/work_time.h"
#include "files/library_file.h"
#include "files/png_file.h"
#include "files/write_cost.h"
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
    // Work that writes counts what is written as well.
    EXPECT_EQ(progressLine(12, 128, 2, 0), "kvl: 12 of 128 textures done, 0 written");
    EXPECT_EQ(progressLine(40, 255, 30, 38),
              "kvl: 40 of 255 textures done, 38 written, about 30 seconds in all");
}

// The estimate of a render is made of the cost models of its parts: the engine's for
// generation, the encoder's for PNG pictures (none for raw bytes), the writer's for the files
// and bytes written; one thread does all in turn, more share generation and encoding as far as
// this machine kind scales (not by their number), and the last pictures, each on one thread,
// end after the rest; the program's start, and the thread pool's on more than one thread, come
// first.
TEST(RenderEstimate, AddsTheCostModelsOfItsParts) {
    std::vector<Texture> textures(3);
    textures[0].setSize(512, 512);
    textures[1].setSize(64, 128);
    textures[2].setSize(256, 256);
    for (Texture& t : textures) t.appendLayer().kind = LayerKind::ValueNoise;
    const std::vector<const Texture*> batch = {&textures[0], &textures[1], &textures[2]};
    const double pixels = 512.0 * 512 + 64.0 * 128 + 256.0 * 256;

    const RenderCost raw = renderCost(batch, false);
    const RenderCost png = renderCost(batch, true);
    EXPECT_DOUBLE_EQ(raw.generate, estimateSeconds(batch));
    EXPECT_DOUBLE_EQ(png.generate, estimateSeconds(batch));
    EXPECT_EQ(raw.encode, 0.0);
    EXPECT_DOUBLE_EQ(png.encode, estimatePngSeconds(512, 512) + estimatePngSeconds(64, 128) +
                                     estimatePngSeconds(256, 256));
    EXPECT_DOUBLE_EQ(png.longestEncode, estimatePngSeconds(512, 512));
    EXPECT_EQ(raw.pictures, 0);
    EXPECT_EQ(png.pictures, 3);
    EXPECT_DOUBLE_EQ(raw.write, estimateWriteSeconds(1, 3 * pixels));
    EXPECT_DOUBLE_EQ(png.write, estimateWriteSeconds(3, PngBytesPerPixel * pixels));
    // Encoding a picture costs far more than generating a layer of value noise.
    EXPECT_GT(png.encode, 10 * png.generate);

    for (const RenderCost& cost : {raw, png}) {
        const double made = cost.generate + cost.encode;
        EXPECT_DOUBLE_EQ(expectedRenderSeconds(cost, 1), ProcessStartSeconds + made + cost.write);
        const int cpus = usableCpus();
        // Three pictures are fewer than the threads: the longest is the last one's tail.
        const double tail = cost.encode > 0 ? cost.longestEncode / std::max(1.0, 3.0 / cpus) : 0.0;
        const double every = ProcessStartSeconds + ThreadPoolStartSeconds +
                             std::max(made / threadSpeedup(cpus) + tail, cost.longestEncode) +
                             cost.write;
        EXPECT_DOUBLE_EQ(expectedRenderSeconds(cost, 0), every);
        EXPECT_DOUBLE_EQ(expectedRenderSeconds(cost, cpus + 5), every);
    }
}

TEST(StoppedMessage, NamesTheLimitAsGiven) {
    EXPECT_EQ(stoppedMessage(5), "Stopped after 5 seconds.");
    EXPECT_EQ(stoppedMessage(0.25), "Stopped after 0.25 seconds.");
    EXPECT_EQ(stoppedMessage(1), "Stopped after 1 second.");
    // Every digit of the limit as given, none rounded away.
    EXPECT_EQ(stoppedMessage(1.0000001), "Stopped after 1.0000001 seconds.");
    EXPECT_EQ(stoppedMessage(2.999999999), "Stopped after 2.999999999 seconds.");
    EXPECT_EQ(stoppedMessage(1.5), "Stopped after 1.5 seconds.");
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
    ASSERT_TRUE(LibraryFile(path, library).save());
}

TEST(RenderTimeout, StopsCleanlyAndWritesNothing) {
    TempFolder folder;
    const std::string library = folder.file("blurs.kvl");
    writeExpensiveLibrary(library);
    const std::string existing = folder.write("existing.raw", {1, 2, 3});
    // Cheap to generate, slow to encode: the limit holds for the encoding and writing too.
    const std::string pictures = folder.file("solid.kvl");
    {
        TextureLibrary solid;
        for (int i = 0; i < 255; ++i) {
            Texture& texture = solid.append();
            texture.setSize(512, 512);
            texture.appendLayer().solidColor = {static_cast<std::uint8_t>(i), 7, 9};
        }
        ASSERT_TRUE(LibraryFile(pictures, solid).save());
    }
    const struct {
        const char* name;
        std::vector<std::string> args;
        const std::string* input = nullptr;
    } cases[] = {
        {"pictures of cheap textures on one thread",
         {"-j", "1", "-o", folder.file("pictures")},
         &pictures},
        {"raw to a file", {"--raw", "-o", folder.file("out.raw")}},
        {"raw over a file", {"--raw", "-o", existing}},
        {"raw to standard output", {"--raw", "-o", "-"}},
        {"pictures to a folder", {"-o", folder.file("pictures")}},
        // The sheet of cheap textures is one large picture, long to encode.
        {"the sheet alone", {"--sheet", folder.file("sheet.png")}, &pictures},
        {"pictures and their sheet",
         {"-o", folder.file("pictures"), "--sheet", folder.file("sheet.png")},
         &pictures},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& input = c.input != nullptr ? *c.input : library;
        // Two threads keep the work far longer than the limit on any machine (the pictures of
        // cheap textures take one).
        std::vector<std::string> args = {"render", input, "--timeout", "1"};
        if (c.input == nullptr) args.insert(args.end(), {"-j", "2"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto begun = std::chrono::steady_clock::now();
        const KvlRun r = kvlRun(args);
        // Every phase yields to the limit: generating, encoding (the sheet's too), writing.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(),
                  4.0);
        EXPECT_EQ(r.status, ExitFailed);
        EXPECT_EQ(r.err, "kvl: " + input + ": Stopped after 1 second.\n");
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(folder.entries(),
                  (std::vector<std::string>{"blurs.kvl", "existing.raw", "solid.kvl"}));
        EXPECT_EQ(readBytes(existing), (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

// A FIFO that nobody reads, as -o or as the sheet, or whose reader never reads, is given up
// at the limit, and the message says why; a FIFO read in time receives its bytes.
TEST(RenderTimeout, BoundsWritingIntoAFifo) {
    TempFolder folder;
    const std::string small =
        folder.write("solid.kvt", {0x4B, 0x0F, 0x06, 0x06, 0x01, 0x00, 0xFF, 0x00, 10, 20, 30});
    // 512 x 512: more image bytes than a pipe holds.
    const std::string large =
        folder.write("large.kvt", {0x4B, 0x0F, 0x09, 0x09, 0x01, 0x00, 0xFF, 0x00, 10, 20, 30});
    const std::string fifo = folder.file("out.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string stopped =
        "Stopped after 1 second. It was not written whole: nothing read it in time.\n";
    struct Case {
        std::vector<std::string> args;
        bool openedNotRead;  // a reader that opens the FIFO and reads nothing
    } cases[] = {
        {{"render", small, "-o", fifo, "--timeout", "1"}, false},
        {{"render", small, "-o", fifo, "--raw", "--timeout", "1"}, false},
        {{"render", small, "-o", folder.file("a.png"), "--sheet", fifo, "--timeout", "1"}, false},
        {{"render", large, "-o", fifo, "--raw", "--timeout", "1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[3] + (c.openedNotRead ? ", opened" : ""));
        std::atomic<bool> done{false};
        std::thread reader;
        if (c.openedNotRead) {
            reader = std::thread([&] {
                const int fd = open(fifo.c_str(), O_RDONLY);
                while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                close(fd);
            });
        }
        const auto begun = std::chrono::steady_clock::now();
        const KvlRun r = kvlRun(c.args);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        done = true;
        if (reader.joinable()) reader.join();
        EXPECT_EQ(r.status, ExitFailed);
        EXPECT_EQ(r.err, "kvl: " + fifo + ": " + stopped);
        EXPECT_LT(took, 5.0);
    }
    // Read in time: the bytes arrive as without a limit.
    std::vector<std::uint8_t> received;
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        std::uint8_t block[4096];
        for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
            received.insert(received.end(), block, block + got);
        }
        close(fd);
    });
    const KvlRun r = kvlRun({"render", large, "-o", fifo, "--raw", "--timeout", "30"});
    reader.join();
    EXPECT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(received.size(), 3u * 512 * 512);
}

// An input that is slow to come (a FIFO whose writer comes only after the limit) is given up
// at the limit as any other phase, with nothing written.
TEST(RenderTimeout, BoundsReadingTheInput) {
    TempFolder folder;
    const std::string fifo = folder.file("in.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::uint8_t> solid = {0x4B, 0x0F, 0x06, 0x06, 0x01, 0x00,
                                             0xFF, 0x00, 10,   20,   30};
    const std::vector<std::vector<std::string>> cases = {
        {"-o", folder.file("a.png")},
        {"-o", folder.file("a.raw"), "--raw"},
        {"--sheet", folder.file("sheet.png")},
    };
    for (const auto& outputs : cases) {
        SCOPED_TRACE(outputs[1]);
        std::atomic<bool> done{false};
        // The writer comes 6 s after the start, when the command still waits for it.
        std::thread writer([&] {
            const auto comes = std::chrono::steady_clock::now() + std::chrono::seconds(6);
            while (!done && std::chrono::steady_clock::now() < comes) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (done) return;
            const int fd = open(fifo.c_str(), O_WRONLY);
            if (fd < 0) return;
            EXPECT_EQ(write(fd, solid.data(), solid.size()), static_cast<ssize_t>(solid.size()));
            close(fd);
        });
        std::vector<std::string> args = {"render", fifo, "--timeout", "1"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        const auto begun = std::chrono::steady_clock::now();
        const KvlRun r = kvlRun(args);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        done = true;
        writer.join();
        EXPECT_EQ(r.status, ExitFailed);
        EXPECT_EQ(r.err, "kvl: " + fifo + ": Stopped after 1 second.\n");
        EXPECT_LT(took, 5.0);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"in.fifo"});
    }
}

// A render that makes only a contact sheet draws its progress line as any other, also while
// the sheet is encoded.
TEST(RenderTimeout, ASheetAloneDrawsTheProgressLine) {
    TempFolder folder;
    const std::string pictures = folder.file("solid.kvl");
    TextureLibrary solid;
    for (int i = 0; i < 255; ++i) {
        Texture& texture = solid.append();
        texture.setSize(512, 512);
        texture.appendLayer().solidColor = {static_cast<std::uint8_t>(i), 7, 9};
    }
    ASSERT_TRUE(LibraryFile(pictures, solid).save());
    KvlSystem terminal;
    terminal.errorIsTerminal = true;
    // The limit must fall after the textures are made and while the sheet is encoded: on a
    // machine too busy to make them in time, a longer limit is tried.
    KvlRun r{};
    int seconds = 2;
    for (; seconds <= 8; seconds *= 2) {
        r = kvlRun({"render", pictures, "--sheet", folder.file("sheet.png"), "--timeout",
                    std::to_string(seconds)},
                   terminal);
        if (r.status != ExitFailed || r.err.find("255 of 255 textures done") != std::string::npos)
            break;
    }
    EXPECT_EQ(r.status, ExitFailed);
    EXPECT_EQ(r.err.rfind("\r\x1b[Kkvl: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("255 of 255 textures done"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\r\x1b[Kkvl: " + pictures + ": Stopped after " + std::to_string(seconds) +
                         " seconds.\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(folder.file("sheet.png")));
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
