// The kvl command with inputs and outputs that are not regular files (standard input, FIFOs,
// pipes, devices, links), inputs too long to be valid, and the memory the commands take.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "cli/kvl_command.h"
#include "cli/kvl_run.h"
#include "engine/pipeline.h"
#include "files/texture_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/nodes.h"
#include "testsupport/processes.h"
#include "testsupport/temp_folder.h"

// ---- Counting every allocation of this test program -----------------------------------------
// Each block carries its size in front, so that the bytes alive, and their peak, are known.

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};
constexpr std::size_t BlockHeader = alignof(std::max_align_t);

void* countedAllocate(std::size_t size) {
    void* block = std::malloc(size + BlockHeader);
    if (block == nullptr) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = liveBytes.fetch_add(size) + size;
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + BlockHeader;
}

void countedFree(void* pointer) {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - BlockHeader;
    liveBytes.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = countedAllocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocate(size);
}
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }

namespace kvl {
namespace {

namespace fs = std::filesystem;

// A 64 x 64 solid colour (10, 20, 30).
const Bytes kSolid = {0x4B, 0x0F, 0x06, 0x06, 0x01, 0x00, 0xFF, 0x00, 0x0A, 0x14, 0x1E};
const std::string kNotValid = "Could not read the file. File is not valid.";
const std::string kBadVersion =
    "Could not read the file. File version is not valid: kvl reads versions 15 and 16.";
// Its JSON text.
const std::string kSolidTextString = R"({"width": 64, "height": 64, "layers": [
    {"kind": "SolidColor", "solid": "#0a141e"}]})";
const Bytes kSolidText(kSolidTextString.begin(), kSolidTextString.end());
const std::string kCannotCreate = "Could not create the file.";

Bytes pixelsOf(const Bytes& kvt) {
    Texture t;
    EXPECT_EQ(TextureFile("", t).decode(kvt), StatusOk);
    generate(t);
    return t.image.pixels;
}

// Runs the command with `input` fed into its standard input through a pipe.
KvlRun kvlRunOnStandardInput(const std::vector<std::string>& args, const Bytes& input) {
    int ends[2];
    if (pipe(ends) != 0) return {-1, "", "no pipe"};
    std::thread writer = feed(ends[1], input);
    KvlRun r;
    {
        StandardInput borrowed(ends[0]);
        close(ends[0]);
        r = kvlRun(args);
    }
    writer.join();
    return r;
}

class KvlCommandIo : public ::testing::Test {
  protected:
    std::string file(const std::string& name, const Bytes& bytes) {
        return folder_.write(name, bytes);
    }
    std::string path(const std::string& name) const { return folder_.file(name); }

    TempFolder folder_;
};

// The commands that take an input read standard input for "-".
TEST_F(KvlCommandIo, DashReadsStandardInput) {
    const std::string a = file("a.kvt", kSolid);
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), a}).status, ExitOk);
    const Bytes library = readBytes(path("lib.kvl"));
    struct Case {
        std::vector<std::string> args;
        Bytes input;
        std::string expectedOut;  // a part of it
    } cases[] = {
        {{"info", "-"}, kSolid, "texture 0: 64 x 64, 1 layer"},
        {{"info", "-"}, library, "library, 1 texture"},
        {{"code", "-"}, library, "unsigned char TEX_LIB[10]={1,6,6,1,0,255,0,10,20,30};"},
        {{"render", "-", "-o", path("from-stdin.raw"), "--raw"}, kSolid, ""},
        {{"pack", path("from-stdin.kvl"), "-"}, kSolid, ""},
        {{"text", "-"}, kSolid, "\"solidRed\": 10,"},
        {{"build", "-", "-o", path("from-stdin.kvt")}, kSolidText, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const KvlRun r = kvlRunOnStandardInput(c.args, c.input);
        ASSERT_EQ(r.status, ExitOk) << r.err;
        EXPECT_NE(r.out.find(c.expectedOut), std::string::npos) << r.out;
    }
    EXPECT_EQ(readBytes(path("from-stdin.raw")), pixelsOf(kSolid));
    EXPECT_EQ(readBytes(path("from-stdin.kvl")), library);
    EXPECT_EQ(readBytes(path("from-stdin.kvt")), kSolid);
}

// Messages about standard input name it so, not "-".
TEST_F(KvlCommandIo, ErrorsAboutStandardInputNameIt) {
    struct Case {
        std::vector<std::string> args;
        Bytes input;
        std::string err;
    } cases[] = {
        {{"info", "-"}, {0x4B, 0x0E}, "kvl: standard input: " + kBadVersion + "\n"},
        {{"build", "-", "-o", path("x.kvt")},
         {'{', '"', 'w', 'i', 'd', 't', 'h', '"', ':', '1', '}'},
         "kvl: standard input:1:10: width: 1 is not a side length: 32, 64, 128, 256 or 512\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const KvlRun r = kvlRunOnStandardInput(c.args, c.input);
        EXPECT_EQ(r.status, ExitFailed);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(fs::exists(path("x.kvt")));
}

// Standard input redirected from a file is that file: no output may replace it, under any
// name, --force or not; the command fails before anything is written.
TEST_F(KvlCommandIo, StandardInputFromAFileIsAnInput) {
    const std::string a = file("a.kvt", kSolid);
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), a}).status, ExitOk);
    file("a.json", kSolidText);
    fs::create_directory(path("pics"));
    fs::copy_file(path("lib.kvl"), path("pics/texture-000.png"));  // a library by a picture's name
    fs::create_symlink("a.kvt", path("link.kvt"));
    const std::string input = ": is an input of this command; write the output to another file\n";
    struct Case {
        std::vector<std::string> args;
        std::string stdinFile;
        std::string refused;  // the output named in the error
    } cases[] = {
        {{"build", "-", "-o", path("a.json")}, "a.json", path("a.json")},
        {{"build", "-", "-o", path("a.json"), "--force"}, "a.json", path("a.json")},
        {{"render", "-", "-o", path("pics"), "--force"},
         "pics/texture-000.png",
         path("pics/texture-000.png")},
        {{"render", "-", "-o", path("link.kvt"), "--force"}, "a.kvt", path("link.kvt")},
        {{"render", "-", "--sheet", path("a.kvt"), "--force"}, "a.kvt", path("a.kvt")},
        {{"pack", path("a.kvt"), "-", "--force"}, "a.kvt", path("a.kvt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[3] + " < " + c.stdinFile);
        const auto before = folderContents(folder_.path());
        const int fd = open(path(c.stdinFile).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        KvlRun r;
        {
            StandardInput borrowed(fd);
            close(fd);
            r = kvlRun(c.args);
        }
        EXPECT_EQ(r.status, ExitFailed);
        EXPECT_EQ(r.err, "kvl: " + c.refused + input);
        EXPECT_EQ(folderContents(folder_.path()), before);
    }
}

// Removes what the working folder holds, one folder below at most, by names relative to it.
bool emptyWorkingFolder() {
    DIR* here = opendir(".");
    if (here == nullptr) return false;
    bool ok = true;
    while (const dirent* entry = readdir(here)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (unlink(name.c_str()) == 0) continue;
        DIR* inner = opendir(name.c_str());
        while (const dirent* e = inner == nullptr ? nullptr : readdir(inner)) {
            if (e->d_name[0] != '.') unlinkat(dirfd(inner), e->d_name, 0);
        }
        if (inner != nullptr) closedir(inner);
        ok = rmdir(name.c_str()) == 0 && ok;
    }
    closedir(here);
    return ok;
}

// In a working folder deeper than any path the system takes in one name, a library renders
// with its sheet beside the folder, and a picture is saved through a link, which stays.
TEST_F(KvlCommandIo, AWorkingFolderDeeperThanAnyPathWorks) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder_.path().c_str()) != 0) _exit(2);
        const std::string step(200, 'd');
        int depth = 0;
        for (; depth * (step.size() + 1) <= PATH_MAX + step.size(); ++depth) {
            if (mkdir(step.c_str(), 0700) != 0 || chdir(step.c_str()) != 0) _exit(3);
        }
        writeBytes("a.kvt", kSolid);
        int result = 0;
        const auto check = [&result](bool ok, int code) {
            if (result == 0 && !ok) result = code;
        };
        check(kvlRun({"pack", "x.kvl", "a.kvt", "a.kvt"}).status == ExitOk, 4);
        const KvlRun sheet = kvlRun({"render", "x.kvl", "-o", "out2", "--sheet", "sh2.png"});
        check(sheet.status == ExitOk && sheet.err.empty(), 5);
        check(readBytes("out2/texture-001.png").size() > 8 && readBytes("sh2.png").size() > 8, 6);
        check(kvlRun({"render", "a.kvt", "-o", "a.png"}).status == ExitOk, 7);
        check(symlink("a.png", "l.png") == 0, 8);
        writeBytes("a.png", {1});
        const KvlRun link = kvlRun({"render", "a.kvt", "-o", "l.png"});
        check(link.status == ExitOk && link.err.empty(), 9);
        check(nodeOf("l.png").type == S_IFLNK && readBytes("a.png").size() > 8, 10);
        // Removed step by step: no path reaches this deep.
        if (!emptyWorkingFolder()) _exit(11);
        for (; depth > 0; --depth) {
            if (chdir("..") != 0 || rmdir(step.c_str()) != 0) _exit(12);
        }
        _exit(result);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    EXPECT_TRUE(folder_.entries().empty());
}

// A FIFO and the /dev/fd name of a pipe (what a shell's <(...) passes) are read to their end.
TEST_F(KvlCommandIo, FifosAndPipesAreReadToTheirEnd) {
    const std::string fifo = path("input.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread fifoWriter([&] { feed(open(fifo.c_str(), O_WRONLY), kSolid).join(); });
    const KvlRun info = kvlRun({"info", fifo});
    fifoWriter.join();
    ASSERT_EQ(info.status, ExitOk) << info.err;
    EXPECT_NE(info.out.find("texture 0: 64 x 64, 1 layer"), std::string::npos) << info.out;

    int first[2], second[2];
    ASSERT_EQ(pipe(first), 0);
    ASSERT_EQ(pipe(second), 0);
    std::thread one = feed(first[1], kSolid), two = feed(second[1], kSolid);
    const KvlRun pack = kvlRun({"pack", path("two.kvl"), "/dev/fd/" + std::to_string(first[0]),
                                "/dev/fd/" + std::to_string(second[0])});
    one.join();
    two.join();
    close(first[0]);
    close(second[0]);
    ASSERT_EQ(pack.status, ExitOk) << pack.err;
    EXPECT_EQ(readBytes(path("two.kvl")).size(), 3u + 2 * (kSolid.size() - 2));
}

// An input longer than any valid file fails at once as not valid, for every command, and
// nothing is written.
TEST_F(KvlCommandIo, InputsTooLongToBeValidAreNotValid) {
    const std::string huge = path("huge.kvl");
    {
        const int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(ftruncate(fd, off_t{32} << 30), 0);  // sparse: no disk space taken
        close(fd);
    }
    for (const std::string& input : {huge, std::string("/dev/zero")}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info", input}, std::vector<std::string>{"code", input},
              std::vector<std::string>{"render", input, "-o", path("out.raw"), "--raw"},
              std::vector<std::string>{"pack", path("out.kvl"), input}}) {
            const KvlRun r = kvlRun(args);
            EXPECT_EQ(r.status, ExitFailed) << args[0] << " " << input;
            EXPECT_NE(r.err.find(kNotValid), std::string::npos) << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(path("out.raw")));
    EXPECT_FALSE(fs::exists(path("out.kvl")));
}

// Outputs that are devices are written in place: a full device is a failure with the system's
// text and exit 1, a null device takes everything, and both stay the devices they were.
TEST_F(KvlCommandIo, DeviceOutputsAreWrittenInPlaceAndKept) {
    const std::string null = path("null"), full = path("full");
    std::string why;
    if (!makeDevice(null, 1, 3, why) || !makeDevice(full, 1, 7, why)) GTEST_SKIP() << why;
    fs::create_symlink("full", path("to-full"));
    const std::string a = file("a.kvt", kSolid);
    ASSERT_EQ(kvlRun({"pack", path("lib.kvl"), a, a}).status, ExitOk);
    const Node nullNode = nodeOf(null), fullNode = nodeOf(full);
    for (const std::string& device : {null, full, path("to-full")}) {
        const bool fails = device != null;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"render", a, "-o", device, "--raw"},
              std::vector<std::string>{"render", path("lib.kvl"), "-o", device, "--raw"},
              std::vector<std::string>{"render", a, "-o", device},
              std::vector<std::string>{"pack", device, a}}) {
            const KvlRun r = kvlRun(args);
            EXPECT_EQ(r.status, fails ? ExitFailed : ExitOk) << args[0] << " " << device;
            if (fails) {
                EXPECT_NE(r.err.find(kCannotCreate), std::string::npos) << r.err;
                EXPECT_NE(r.err.find(device), std::string::npos) << r.err;
            } else {
                EXPECT_EQ(r.err, "");
            }
            EXPECT_EQ(nodeOf(null), nullNode);
            EXPECT_EQ(nodeOf(full), fullNode);
            EXPECT_EQ(nodeOf(path("to-full")).type, S_IFLNK);
        }
    }
}

// A FIFO as output receives exactly what a file would, and stays a FIFO.
TEST_F(KvlCommandIo, FifoOutputReceivesTheBytes) {
    const std::string a = file("a.kvt", kSolid);
    const std::string fifo = path("out.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Bytes received;
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        std::uint8_t block[4096];
        for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
            received.insert(received.end(), block, block + got);
        }
        close(fd);
    });
    const KvlRun r = kvlRun({"render", a, "-o", fifo, "--raw"});
    reader.join();
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(received, pixelsOf(kSolid));
    EXPECT_EQ(nodeOf(fifo).type, S_IFIFO);
}

// Names that cannot take a file fail with the reason, name the path, and change nothing.
TEST_F(KvlCommandIo, OutputsThatCannotTakeAFileSayWhy) {
    const std::string a = file("a.kvt", kSolid);
    fs::create_symlink("loop-b", path("loop-a"));
    fs::create_symlink("loop-a", path("loop-b"));
    fs::create_symlink("missing.png", path("dangling"));
    fs::create_directory(path("folder"));
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"loop-a", "The name's symbolic links form a loop."},
        {"dangling", "The name is a symbolic link to nothing."},
        {"folder", "The name is a folder."},
    };
    const std::vector<std::string> before = folder_.entries();
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"render", a, "-o", path(c.name)},
              std::vector<std::string>{"render", a, "-o", path(c.name), "--raw"},
              std::vector<std::string>{"pack", path(c.name), a}}) {
            const KvlRun r = kvlRun(args);
            EXPECT_EQ(r.status, ExitFailed) << c.name;
            EXPECT_NE(r.err.find(path(c.name)), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        }
        EXPECT_EQ(folder_.entries(), before) << c.name;
        EXPECT_TRUE(fs::is_empty(path("folder")));
    }
}

// The commands that only describe textures take memory in proportion to their files: a
// library of 255 textures of 512 x 512 is 768 bytes, and listing, printing or packing it must
// not make any image (one alone would be 786,432 bytes).
TEST_F(KvlCommandIo, DescribingCommandsMakeNoImages) {
    Bytes library = {0x4C, 0x0F, 0xFF};
    for (int i = 0; i < 255; ++i) library = library + Bytes{0x09, 0x09, 0x00};
    const std::string lib = file("big.kvl", library);
    const std::string one = file("one.kvt", {0x4B, 0x0F, 0x09, 0x09, 0x00});
    std::vector<std::string> pack = {"pack", path("packed.kvl")};
    for (int i = 0; i < 255; ++i) pack.push_back(one);
    constexpr std::size_t Bound = 512 * 1024;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", lib}, std::vector<std::string>{"code", lib}, pack}) {
        std::vector<std::string> withName(args);
        withName.insert(withName.begin(), "kvl");
        std::ostringstream out, err;
        const std::size_t before = liveBytes.load();
        peakBytes.store(before);
        const int status = runKvl(withName, out, err);
        const std::size_t used = peakBytes.load() - before;
        ASSERT_EQ(status, ExitOk) << err.str();
        EXPECT_LT(used, Bound) << args[0] << " took " << used << " bytes at its peak";
    }
    EXPECT_EQ(readBytes(path("packed.kvl")), library);
}

// More than 255 inputs are refused before any of them is opened (these do not even exist).
TEST_F(KvlCommandIo, PackRefusesTooManyInputsBeforeReadingAny) {
    std::vector<std::string> args = {"pack", path("big.kvl")};
    for (int i = 0; i < 10000; ++i) args.push_back(path("missing-" + std::to_string(i) + ".kvt"));
    const KvlRun r = kvlRun(args);
    EXPECT_EQ(r.status, ExitFailed);
    EXPECT_EQ(r.err, "kvl: " + path("big.kvl") +
                         ": 10000 KVT files given; a library holds at most 255 textures\n");
    EXPECT_FALSE(fs::exists(path("big.kvl")));
}

// The kvl program removes its temporary files on SIGINT, SIGTERM and SIGHUP: it catches
// them from the start (here while it waits for a FIFO's writer).
TEST_F(KvlCommandIo, TheProgramCatchesTheStopSignals) {
    const std::string fifo = path("input.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string program = KVL_COMMAND_PATH;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("info"),
                               const_cast<char*>(fifo.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const DefaultStopSignalsAttributes attributes;
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, attributes.get(), argv.data(), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);

    EXPECT_TRUE(catchesTheStopSignals(pid));

    feed(open(fifo.c_str(), O_WRONLY), kSolid).join();  // lets it finish
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ExitOk) << status;
}

}  // namespace
}  // namespace kvl
