#include "editor/recovery_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

TEST(RecoveryWriter, WritesTheNewestCopyAndRemovesItWhenNothingIsUnsaved) {
    TempFolder folder;
    const std::filesystem::path path = folder.file("1.recovery");
    {
        RecoveryWriter writer(path);
        writer.submit(Bytes{1, 2, 3});
        writer.submit(Bytes{4, 5});
        writer.flush();
        EXPECT_EQ(readBytes(path), (Bytes{4, 5}));
        EXPECT_FALSE(writer.failing());
        writer.submit(std::nullopt);
        writer.flush();
        EXPECT_FALSE(std::filesystem::exists(path));
        writer.submit(Bytes{6});
    }  // what waits is written before the writer stops
    EXPECT_EQ(readBytes(path), Bytes{6});
}

// A write function that fails while `full` is set (a full disk, a read-only folder) and
// otherwise writes through the program's own.
struct FlakyDisk {
    std::atomic<bool> full{true};
    std::atomic<int> tries{0};
    RecoveryWrite write() {
        return [this](const std::filesystem::path& path, const Bytes& bytes) {
            ++tries;
            return !full.load() && writeRecoveryFile(path, bytes);
        };
    }
};

// Waits up to 10 s for `done`; true when it came.
template <typename Done>
bool within10s(Done done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A failed copy is retried on its own after the delay, without a new change: once the disk
// has room again, the copy on it is the newest one.
TEST(RecoveryWriter, AFailedWriteIsRetriedAfterTheDelay) {
    TempFolder folder;
    const std::filesystem::path path = folder.file("1.recovery");
    writeBytes(path.string(), Bytes{9, 9});  // the stale copy of an earlier change
    FlakyDisk disk;
    RecoveryWriter writer(path, disk.write(), 20ms);
    writer.submit(Bytes{1, 2});
    writer.flush();
    EXPECT_TRUE(writer.failing());
    EXPECT_EQ(readBytes(path.string()), (Bytes{9, 9}));
    ASSERT_TRUE(within10s([&] { return disk.tries.load() >= 3; }));  // it keeps trying
    EXPECT_TRUE(writer.failing());
    disk.full = false;
    ASSERT_TRUE(within10s([&] { return !writer.failing(); }));
    EXPECT_EQ(readBytes(path.string()), (Bytes{1, 2}));
}

// A change after a failure is tried at once, long before the delay, and replaces the copy that
// failed.
TEST(RecoveryWriter, AChangeAfterAFailureIsTriedAtOnce) {
    TempFolder folder;
    const std::filesystem::path path = folder.file("1.recovery");
    FlakyDisk disk;
    RecoveryWriter writer(path, disk.write(), std::chrono::hours(1));
    writer.submit(Bytes{1});
    writer.flush();
    ASSERT_TRUE(writer.failing());
    disk.full = false;
    writer.submit(Bytes{2});
    writer.flush();
    EXPECT_FALSE(writer.failing());
    EXPECT_EQ(readBytes(path.string()), Bytes{2});
    EXPECT_EQ(disk.tries.load(), 2);
}

// A writer stopped while its copy fails tries once more and stops.
TEST(RecoveryWriter, StopsWithOneLastTryOfACopyThatFailed) {
    TempFolder folder;
    const std::filesystem::path path = folder.file("1.recovery");
    FlakyDisk disk;
    {
        RecoveryWriter writer(path, disk.write(), std::chrono::hours(1));
        writer.submit(Bytes{1});
        writer.flush();
        ASSERT_TRUE(writer.failing());
        disk.full = false;
    }
    EXPECT_EQ(readBytes(path.string()), Bytes{1});
    EXPECT_EQ(disk.tries.load(), 2);
}

}  // namespace
}  // namespace kvl
