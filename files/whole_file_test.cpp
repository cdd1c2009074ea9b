#include "files/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "files/temporary_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/nodes.h"
#include "testsupport/processes.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

class WholeFileTest : public ::testing::Test {
  protected:
    TempFolder folder;
};

TEST_F(WholeFileTest, ReadsEveryByteUntranslatedAndInPlace) {
    // Bytes a text-mode read would drop, translate or stop at, at the start, middle and end.
    const Bytes content = {0x00, 0x0A, 0x0D, 0x1A, 0x20, 0x4B, 0x0D, 0x0A, 0xFF, 0x1A, 0x00};
    const std::string name = folder.write("bytes.kvt", content);
    Bytes buffer = {1, 2, 3};
    EXPECT_EQ(readWholeFile(name, buffer), static_cast<std::int32_t>(content.size()));
    EXPECT_EQ(buffer, content);
}

TEST_F(WholeFileTest, ReadsLargeFilesWhole) {
    Bytes content(200000);
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<std::uint8_t>(i % 251);
    }
    const std::string name = folder.write("large.kvl", content);
    Bytes buffer;
    EXPECT_EQ(readWholeFile(name, buffer), 200000);
    EXPECT_EQ(buffer, content);
}

TEST_F(WholeFileTest, EmptyFileGivesLengthZeroAndEmptyBuffer) {
    const std::string name = folder.write("empty.kvt", {});
    Bytes buffer = {9, 9};
    EXPECT_EQ(readWholeFile(name, buffer), 0);
    EXPECT_TRUE(buffer.empty());
}

TEST_F(WholeFileTest, MissingFileAndFolderGiveMinusOneAndKeepTheBuffer) {
    std::filesystem::create_directory(folder.path() / "sub.kvt");
    const std::string names[] = {folder.file("missing.kvt"), folder.file("sub.kvt"),
                                 folder.path().string(), ""};
    for (const std::string& name : names) {
        Bytes buffer = {7, 8, 9};
        EXPECT_EQ(readWholeFile(name, buffer), -1) << name;
        EXPECT_EQ(buffer, (Bytes{7, 8, 9})) << name;
    }
}

TEST_F(WholeFileTest, WriteWholeBufferWritesExactlyTheGivenBytes) {
    const Bytes content = {0x4C, 0x0F, 0x00, 0x0A, 0x0D, 0x1A};
    struct Case {
        std::size_t length;
    } cases[] = {{0}, {1}, {6}};
    for (const Case& c : cases) {
        const std::string name = folder.file("out.kvl");
        std::FILE* file = std::fopen(name.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(writeWholeBuffer(file, content.data(), c.length));
        std::fclose(file);
        EXPECT_EQ(readBytes(name), Bytes(content.begin(), content.begin() + c.length));
    }
}

TEST_F(WholeFileTest, WriteWholeBufferReportsAFullDevice) {
    std::FILE* file = std::fopen("/dev/full", "wb");
    if (file == nullptr) GTEST_SKIP() << "no /dev/full here";
    const Bytes content(100, 0x55);
    EXPECT_FALSE(writeWholeBuffer(file, content.data(), content.size()));
    std::fclose(file);
}

TEST_F(WholeFileTest, ReplaceCreatesOrReplacesAndLeavesNoTemporaryFile) {
    const std::string name = folder.file("lib.kvl");
    ASSERT_TRUE(replaceFileContents(name, {1, 2, 3, 4, 5}));
    EXPECT_EQ(readBytes(name), (Bytes{1, 2, 3, 4, 5}));
    // A shorter content must not keep the old tail.
    ASSERT_TRUE(replaceFileContents(name, {0x4C, 0x0F}));
    EXPECT_EQ(readBytes(name), (Bytes{0x4C, 0x0F}));
    ASSERT_TRUE(replaceFileContents(name, {}));
    EXPECT_EQ(readBytes(name), Bytes{});
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"lib.kvl"});
}

TEST_F(WholeFileTest, ReplaceThroughASymbolicLinkKeepsTheLink) {
    std::filesystem::create_directory(folder.path() / "real");
    const std::string real = folder.file("real/lib.kvl");
    ASSERT_TRUE(replaceFileContents(real, {1, 2, 3}));
    const std::filesystem::path link = folder.path() / "link.kvl";
    std::filesystem::create_symlink("real/lib.kvl", link);
    ASSERT_TRUE(replaceFileContents(link.string(), {7, 8}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(real), (Bytes{7, 8}));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.kvl", "real"}));
}

TEST_F(WholeFileTest, ReplaceFailsIntoAMissingFolder) {
    EXPECT_FALSE(replaceFileContents(folder.file("no-such-folder/lib.kvl"), {1, 2}));
    EXPECT_TRUE(folder.entries().empty());
}

// A temporary file whose rename is refused (the target is a folder) is gone again, and the
// target stays as it was.
TEST_F(WholeFileTest, ReplaceThatFailsLateRemovesTheTemporaryFile) {
    const std::filesystem::path target = folder.path() / "taken.kvl";
    std::filesystem::create_directory(target);
    folder.write("taken.kvl/inside", {42});
    TemporaryFile temporary;
    ASSERT_TRUE(temporary.create(folder.path()));
    EXPECT_TRUE(temporary.write(Bytes{1, 2, 3}));
    EXPECT_TRUE(temporary.sync());
    EXPECT_EQ(folder.entries().size(), 2u);
    EXPECT_FALSE(temporary.commitAs(target));
    EXPECT_FALSE(temporary.sync());  // nothing left to sync
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(readBytes((target / "inside").string()), Bytes{42});
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.kvl"});

    EXPECT_EQ(replaceFileContents(target.string(), {1, 2, 3}).status, WriteStatus::IsFolder);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.kvl"});
}

// ---- Outputs that are not regular files -------------------------------------------------

// Space set aside ahead is no content: the file holds what was written, whether the writes
// end short of the space, go beyond it, or the replacement is abandoned meanwhile.
TEST_F(WholeFileTest, SpaceSetAsideAheadIsNotContent) {
    const std::string name = folder.file("out.raw");
    const Bytes written = patterned(3 << 20);
    for (std::uint64_t reserved : {std::uint64_t{5} << 20, std::uint64_t{1} << 20}) {
        FileReplacement file;
        ASSERT_EQ(file.begin(name), WriteStatus::Ok);
        std::thread reserving = file.reserveAhead(reserved);
        ASSERT_TRUE(reserving.joinable());
        EXPECT_TRUE(file.write(written));
        reserving.join();
        ASSERT_TRUE(file.finish());
        EXPECT_EQ(readBytes(name), written) << reserved;
    }
    FileReplacement abandoned;
    ASSERT_EQ(abandoned.begin(name), WriteStatus::Ok);
    std::thread reserving = abandoned.reserveAhead(std::uint64_t{8} << 20);
    abandoned.abandon();
    reserving.join();
    EXPECT_EQ(readBytes(name), written);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.raw"});
}

// Reads everything from a FIFO on another thread. The FIFO is opened at once, without waiting
// for a writer; a writer that never comes ends the reading after ten seconds instead of
// hanging the test.
class FifoReader {
  public:
    explicit FifoReader(const std::string& path, std::size_t stopAfter = SIZE_MAX)
        : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this, stopAfter] {
              std::uint8_t block[4096];
              while (fd_ >= 0 && received_.size() < stopAfter) {
                  // Data, or a writer that came and went.
                  pollfd ready{fd_, POLLIN, 0};
                  if (poll(&ready, 1, 10000) <= 0) break;
                  const ssize_t got = read(fd_, block, sizeof block);
                  if (got == 0) break;
                  if (got > 0) received_.insert(received_.end(), block, block + got);
              }
              if (fd_ >= 0) close(fd_);
          }) {}
    // The bytes read, once the writer has closed the FIFO.
    const Bytes& received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }
    ~FifoReader() {
        if (thread_.joinable()) thread_.join();
    }

  private:
    int fd_;
    Bytes received_;
    std::thread thread_;
};

class OutputNodeTest : public WholeFileTest {
  protected:
    // A character device of our own in the test folder; empty, with the reason in `why`, where
    // device nodes cannot be made or opened.
    std::string device(const std::string& name, unsigned major, unsigned minor) {
        const std::string path = folder.file(name);
        return makeDevice(path, major, minor, why) ? path : "";
    }
    std::string link(const std::string& name, const std::string& to) {
        std::filesystem::create_symlink(to, folder.path() / name);
        return folder.file(name);
    }
    // Every name in the folder with what it is, to compare before and after a write.
    std::vector<std::pair<std::string, Node>> snapshot() const {
        std::vector<std::pair<std::string, Node>> nodes;
        for (const std::string& name : folder.entries()) {
            nodes.emplace_back(name, nodeOf(folder.file(name)));
        }
        return nodes;
    }

    std::string why;
};

// Device nodes are written in place: a full device reports its failure, a null device takes
// every byte, and either stays the device it was, reached directly or through a link.
TEST_F(OutputNodeTest, DevicesAreWrittenInPlaceAndKept) {
    const std::string null = device("null", 1, 3);
    const std::string full = null.empty() ? "" : device("full", 1, 7);
    if (full.empty()) GTEST_SKIP() << why;
    link("to-null", "null");
    link("to-full", "full");
    struct Case {
        const char* name;
        WriteStatus expected;
    } cases[] = {{"null", WriteStatus::Ok},
                 {"full", WriteStatus::Failed},
                 {"to-null", WriteStatus::Ok},
                 {"to-full", WriteStatus::Failed}};
    const auto before = snapshot();
    for (const Case& c : cases) {
        for (const Bytes& bytes : {Bytes{1, 2, 3}, patterned(300000)}) {
            EXPECT_EQ(replaceFileContents(folder.file(c.name), bytes).status, c.expected)
                << c.name << " " << bytes.size();
            EXPECT_EQ(snapshot(), before) << c.name;
        }
    }
    EXPECT_EQ(nodeOf(null).type, S_IFCHR);
    EXPECT_EQ(nodeOf(full).rdev, makedev(1, 7));
}

// A FIFO gets the bytes in place, in order, and stays a FIFO; one whose reader goes away
// early is a failed write, and the broken pipe ends nothing.
TEST_F(OutputNodeTest, FifoIsWrittenInPlaceAndAVanishedReaderIsAFailure) {
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    link("to-pipe", "pipe");
    const auto before = snapshot();
    const Bytes bytes = patterned(300000);
    for (const char* name : {"pipe", "to-pipe"}) {
        FifoReader reader(fifo);
        EXPECT_TRUE(replaceFileContents(folder.file(name), bytes)) << name;
        EXPECT_EQ(reader.received(), bytes) << name;
        EXPECT_EQ(snapshot(), before) << name;
    }
    FifoReader quitter(fifo, 1);
    EXPECT_EQ(replaceFileContents(fifo, patterned(4 << 20)).status, WriteStatus::Failed);
    quitter.received();
    EXPECT_EQ(snapshot(), before);
}

// Names that cannot take a file are refused with the reason, and nothing in the folder
// changes: no link is replaced or followed into a new file, no node is touched.
TEST_F(OutputNodeTest, FoldersLinkLoopsDanglingLinksAndSocketsAreRefused) {
    std::filesystem::create_directory(folder.path() / "folder");
    link("to-folder", "folder");
    link("loop-a", "loop-b");
    link("loop-b", "loop-a");
    link("self", "self");
    link("dangling", "missing.kvl");
    link("dangling-deep", "nowhere/missing.kvl");
    const std::string socketPath = folder.file("socket");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* name;
        WriteStatus expected;
    } cases[] = {
        {"folder", WriteStatus::IsFolder},
        {"to-folder", WriteStatus::IsFolder},
        {"loop-a", WriteStatus::LinkLoop},
        {"self", WriteStatus::LinkLoop},
        {"self/lib.kvl", WriteStatus::LinkLoop},
        {"dangling", WriteStatus::DanglingLink},
        {"dangling-deep", WriteStatus::DanglingLink},
        {"socket", WriteStatus::Failed},  // a socket takes connections, not file writes
    };
    const auto before = snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(replaceFileContents(folder.file(c.name), {1, 2, 3}).status, c.expected) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "folder"));
    close(sock);
}

// The temporary name is short, so a target as long as the file system allows is written;
// a name beyond that is a plain failure.
TEST_F(WholeFileTest, TargetNamesUpToTheFileSystemLimitWork) {
    const long limit = pathconf(folder.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 8);
    const std::string longest = std::string(static_cast<std::size_t>(limit) - 4, 'n') + ".kvl";
    ASSERT_TRUE(replaceFileContents(folder.file(longest), {1, 2}));
    ASSERT_TRUE(replaceFileContents(folder.file(longest), {3}));  // and replaced
    EXPECT_EQ(readBytes(folder.file(longest)), Bytes{3});
    EXPECT_FALSE(replaceFileContents(folder.file("x" + longest), {1}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{longest});
}

TEST_F(WholeFileTest, AReplacedFileKeepsItsPermissions) {
    const std::string name = folder.write("lib.kvl", {1});
    std::filesystem::permissions(name, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    ASSERT_TRUE(replaceFileContents(name, {2, 3}));
    EXPECT_EQ(std::filesystem::status(name).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
}

// Only temporary files of ours whose process has ended go; every other name stays.
TEST_F(WholeFileTest, StaleTemporaryFilesOfEndedProcessesAloneAreRemoved) {
    const std::string dead = std::to_string(deadProcess());
    const std::string live = std::to_string(getppid());
    const std::string self = std::to_string(getpid());
    const std::string precious = folder.write("precious.kvl", {9});
    struct Case {
        std::string name;
        enum { File, Folder, Link, HeldFile } kind;
        bool removed;
    } cases[] = {
        {".kvl-tmp-" + dead + "-0", Case::File, true},
        {".kvl-tmp-" + dead + "-4711", Case::File, true},
        {".kvl-tmp-" + live + "-0", Case::File, false},  // its process runs
        {".kvl-tmp-" + self + "-99999", Case::File, false},
        {".kvl-tmp-" + dead + "-1", Case::HeldFile, false},  // a live process holds it
        {".kvl-tmp-" + dead + "-2", Case::Folder, false},
        {".kvl-tmp-" + dead + "-3", Case::Link, false},
        {".kvl-tmp-" + dead + "-5x", Case::File, false},  // not our pattern
        {".kvl-tmp-" + dead, Case::File, false},
        {".kvl-tmp--" + dead + "-6", Case::File, false},
        {"kvl-tmp-" + dead + "-7", Case::File, false},
        {".lib.kvl.tmp-" + dead + "-8", Case::File, false},
    };
    std::vector<int> held;
    for (const Case& c : cases) {
        const std::string path = folder.file(c.name);
        switch (c.kind) {
            case Case::File:
                writeBytes(path, {1, 2});
                break;
            case Case::HeldFile: {
                writeBytes(path, {1, 2});
                const int fd = open(path.c_str(), O_RDONLY);
                ASSERT_EQ(flock(fd, LOCK_EX), 0);
                held.push_back(fd);
                break;
            }
            case Case::Folder:
                std::filesystem::create_directory(path);
                break;
            case Case::Link:
                std::filesystem::create_symlink("precious.kvl", path);
                break;
        }
    }
    ASSERT_TRUE(replaceFileContents(folder.file("lib.kvl"), {5}));
    for (const Case& c : cases) {
        EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(folder.file(c.name))),
                  c.removed)
            << c.name;
    }
    EXPECT_EQ(readBytes(precious), Bytes{9});
    for (int fd : held) close(fd);
}

// Temporary names are relative to the target's folder: a working folder deeper than any path
// the system takes in one name still gets its files written, and nothing else left in it.
TEST_F(WholeFileTest, AWorkingFolderDeeperThanAnyPathStillGetsItsFiles) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.path().c_str()) != 0) _exit(2);
        const std::string step(200, 'd');
        int depth = 0;
        for (; depth * (step.size() + 1) <= PATH_MAX + step.size(); ++depth) {
            if (mkdir(step.c_str(), 0700) != 0 || chdir(step.c_str()) != 0) _exit(3);
        }
        const Bytes bytes = {4, 5, 6};
        int result = replaceFileContents("out.kvl", bytes) ? 0 : 4;
        if (result == 0 && !replaceFileContents("out.kvl", {7})) result = 5;
        Bytes back;
        if (result == 0 && (readWholeFile("out.kvl", back) != 1 || back != Bytes{7})) result = 6;
        DIR* here = opendir(".");
        int entries = 0;
        while (const dirent* entry = here == nullptr ? nullptr : readdir(here)) {
            entries += entry->d_name[0] != '.' || std::strlen(entry->d_name) > 2;
        }
        if (here != nullptr) closedir(here);
        if (result == 0 && entries != 1) result = 7;  // out.kvl alone
        // Removed step by step: no path reaches this deep.
        unlink("out.kvl");
        for (; depth > 0; --depth) {
            if (chdir("..") != 0 || rmdir(step.c_str()) != 0) _exit(8);
        }
        _exit(result);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(folder.entries().empty());
}

// ---- Inputs that are not regular files, and the size limit -----------------------------------

// Standard input ("-"), a FIFO and a pipe named by /dev/fd (what a shell's <(...) gives) are
// read to their end, whatever their length.
TEST_F(WholeFileTest, StandardInputFifosAndPipesAreReadToTheirEnd) {
    for (const Bytes& content : {Bytes{}, Bytes{0x4C, 0x0F, 0x00}, patterned(300000)}) {
        SCOPED_TRACE(content.size());
        {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            std::thread writer = feed(ends[1], content);
            StandardInput input(ends[0]);
            close(ends[0]);
            Bytes buffer = {7};
            EXPECT_EQ(readWholeFile("-", buffer), static_cast<std::int32_t>(content.size()));
            EXPECT_EQ(buffer, content);
            writer.join();
        }
        {
            const std::string regular = folder.write("stdin.kvl", content);
            const int fd = open(regular.c_str(), O_RDONLY);
            StandardInput input(fd);
            close(fd);
            Bytes buffer;
            EXPECT_EQ(readWholeFile("-", buffer), static_cast<std::int32_t>(content.size()));
            EXPECT_EQ(buffer, content);
        }
        {
            const std::string fifo = folder.file("fifo");
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            std::thread writer([&] {
                const int fd = open(fifo.c_str(), O_WRONLY);
                feed(fd, content).join();
            });
            Bytes buffer;
            EXPECT_EQ(readWholeFile(fifo, buffer), static_cast<std::int32_t>(content.size()));
            EXPECT_EQ(buffer, content);
            writer.join();
            std::filesystem::remove(fifo);
        }
        {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            std::thread writer = feed(ends[1], content);
            Bytes buffer;
            EXPECT_EQ(readWholeFile("/dev/fd/" + std::to_string(ends[0]), buffer),
                      static_cast<std::int32_t>(content.size()));
            EXPECT_EQ(buffer, content);
            writer.join();
            close(ends[0]);
        }
    }
}

// Anything longer than MaxInputBytes fails without being read whole: a regular file by its
// size (a sparse file of many gigabytes is not read at all), an endless device after
// MaxInputBytes + 1 bytes. A file of exactly the limit is read.
TEST_F(WholeFileTest, InputsBeyondTheSizeLimitAreTooLong) {
    const auto sparse = [this](const std::string& name, off_t length) {
        const std::string path = folder.file(name);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(ftruncate(fd, length), 0);
        close(fd);
        return path;
    };
    const off_t limit = static_cast<off_t>(MaxInputBytes);
    struct Case {
        std::string name;
        std::int32_t expected;
    } cases[] = {
        {sparse("at-limit.kvl", limit), static_cast<std::int32_t>(MaxInputBytes)},
        {sparse("past-limit.kvl", limit + 1), ReadTooLong},
        {sparse("huge.kvl", off_t{64} << 30), ReadTooLong},
        {"/dev/zero", ReadTooLong},
        {"/dev/urandom", ReadTooLong},
    };
    for (const Case& c : cases) {
        if (!std::filesystem::exists(c.name)) continue;
        Bytes buffer = {7, 8};
        EXPECT_EQ(readWholeFile(c.name, buffer), c.expected) << c.name;
        if (c.expected < 0) {
            EXPECT_EQ(buffer, (Bytes{7, 8})) << c.name;
        } else {
            EXPECT_EQ(buffer.size(), MaxInputBytes) << c.name;
        }
    }
    EXPECT_EQ(readFailureStatus(ReadTooLong), StatusBadSignature);
    EXPECT_EQ(readFailureStatus(ReadFailed), StatusNotOpened);
}

// A stop the test sets from another thread, and how long the call took after it.
struct TestStop {
    std::atomic<bool> set{false};
    StopRequest request() {
        return [this] { return set.load(); };
    }
    // Sets the stop after `ms` milliseconds, on a thread of its own.
    std::thread after(int ms) {
        return std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            set = true;
        });
    }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A stop that never comes changes nothing: every kind of input gives its bytes, and a FIFO
// waits for its writer as a plain read does.
TEST_F(WholeFileTest, StoppableReadsGiveEveryByteOfEveryInput) {
    TestStop stop;
    for (const Bytes& content : {Bytes{}, Bytes{0x4C, 0x0F, 0x00}, patterned(300000)}) {
        SCOPED_TRACE(content.size());
        {
            const std::string regular = folder.write("file.kvl", content);
            Bytes buffer = {7};
            EXPECT_EQ(readWholeFile(regular, buffer, stop.request()),
                      static_cast<std::int32_t>(content.size()));
            EXPECT_EQ(buffer, content);
        }
        {
            const std::string fifo = folder.file("fifo");
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            std::thread writer([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(3 * StopPollMs));
                const int fd = open(fifo.c_str(), O_WRONLY);
                feed(fd, content).join();
            });
            Bytes buffer = {7};
            EXPECT_EQ(readWholeFile(fifo, buffer, stop.request()),
                      static_cast<std::int32_t>(content.size()));
            EXPECT_EQ(buffer, content);
            writer.join();
            std::filesystem::remove(fifo);
        }
        {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            std::thread writer = feed(ends[1], content);
            Bytes buffer;
            EXPECT_EQ(readWholeFile("/dev/fd/" + std::to_string(ends[0]), buffer, stop.request()),
                      static_cast<std::int32_t>(content.size()));
            EXPECT_EQ(buffer, content);
            writer.join();
            close(ends[0]);
        }
    }
    Bytes buffer = {7};
    EXPECT_EQ(readWholeFile(folder.file("missing"), buffer, stop.request()), ReadFailed);
    EXPECT_EQ(buffer, Bytes{7});
}

// A read of a FIFO nobody writes ends soon after the stop, and leaves no reader behind: a
// writer that comes later finds none.
TEST_F(WholeFileTest, AStoppedReadOfAFifoEndsAtOnceAndLeavesNoReader) {
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TestStop stop;
    std::thread stopper = stop.after(50);
    const auto start = std::chrono::steady_clock::now();
    Bytes buffer = {7};
    EXPECT_EQ(readWholeFile(fifo, buffer, stop.request()), ReadStopped);
    const double took = secondsSince(start);
    stopper.join();
    EXPECT_LT(took, 0.05 + 0.5);
    EXPECT_EQ(buffer, Bytes{7});
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(writer, 0);
    EXPECT_EQ(errno, ENXIO);  // no reader
    if (writer >= 0) close(writer);
    EXPECT_EQ(readFailureStatus(ReadStopped), StatusNotOpened);
}

// A stopped write writes nothing later: to a FIFO without a reader (a reader that comes after
// the stop gets no byte), to a FIFO whose reader takes nothing, and to a regular file, whose
// old content stays, with no temporary file left.
TEST_F(OutputNodeTest, AStoppedWriteEndsAtOnceAndWritesNothingLater) {
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string regular = folder.write("old.kvl", Bytes{1, 2, 3});
    const auto before = snapshot();
    struct Case {
        const char* name;
        std::string target;
        bool idleReader;  // a reader that opens the FIFO and never reads
        int stopAfterMs;
    };
    const Case cases[] = {
        {"FIFO without a reader", fifo, false, 50},
        {"FIFO whose reader takes nothing", fifo, true, 50},
        {"regular file, stopped before", regular, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int idle = c.idleReader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        TestStop stop;
        stop.set = c.stopAfterMs == 0;
        std::thread stopper = stop.after(c.stopAfterMs);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(replaceFileContents(c.target, patterned(4 << 20), stop.request()).status,
                  WriteStatus::Failed);
        EXPECT_LT(secondsSince(start), c.stopAfterMs / 1000.0 + 0.5);
        stopper.join();
        if (idle >= 0) close(idle);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(readBytes(regular), (Bytes{1, 2, 3}));
        if (c.target == fifo && !c.idleReader) {
            // A reader now: no writer is there, and none comes.
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            pollfd ready{reader, POLLIN, 0};
            EXPECT_EQ(poll(&ready, 1, 200), 0);
            close(reader);
        }
    }
}

// A replacement stopped after its bytes were written puts nothing in place.
TEST_F(OutputNodeTest, AReplacementStoppedBeforeItsFinishLeavesTheTarget) {
    const std::string regular = folder.write("old.kvl", Bytes{1, 2, 3});
    const auto before = snapshot();
    TestStop stop;
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(regular, stop.request()), WriteStatus::Ok);
    EXPECT_TRUE(replacement.write(patterned(1000)));
    stop.set = true;
    EXPECT_EQ(replacement.finish().status, WriteStatus::Failed);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(readBytes(regular), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace kvl
