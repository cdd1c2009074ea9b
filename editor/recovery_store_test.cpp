#include "editor/recovery_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

RecoveryCopy sampleCopy(int editors = 1) {
    RecoveryCopy copy;
    copy.libraryChanged = true;
    copy.library = {0x4C, 0x0F, 0};
    for (int i = 0; i < editors; ++i) copy.editors.push_back({"/a.kvt", -1, {0x4B, 0x0F, 5, 5, 0}});
    return copy;
}

// Sets a file's modification time to `seconds` after the epoch.
void setTime(const fs::path& path, long seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// A copy whose lock a live process holds is never offered; once nobody holds it, it is.
TEST(RecoveryStore, OnlyACopyOfAProcessThatIsGoneIsOffered) {
    TempFolder folder;
    const fs::path state = folder.file("state");
    RecoveryStore store(state);
    ASSERT_TRUE(store.usable());
    EXPECT_EQ(store.copyPath(), state / (std::to_string(getpid()) + ".recovery"));
    EXPECT_FALSE(store.claimLeftCopy());
    writeBytes(store.copyPath().string(), encodeRecovery(sampleCopy()));
    EXPECT_FALSE(store.claimLeftCopy());  // its own is never a left one

    writeBytes((state / "999999999.recovery").string(), encodeRecovery(sampleCopy()));
    const int held = open((state / "999999999.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(store.claimLeftCopy());
    close(held);
    std::optional<LeftCopy> left = store.claimLeftCopy();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->path(), state / "999999999.recovery");
    EXPECT_FALSE(store.claimLeftCopy());  // held while this one offers it
    RecoveryCopy read;
    ASSERT_EQ(left->read(read), CopyReading::Read);
    EXPECT_EQ(read, sampleCopy());
    left->discard();
    EXPECT_FALSE(fs::exists(state / "999999999.recovery"));
    EXPECT_FALSE(store.claimLeftCopy());
}

// Every copy waiting is claimed at once, newest first, up to the bound; the rest wait.
TEST(RecoveryStore, ClaimsEveryWaitingCopyNewestFirst) {
    TempFolder folder;
    const fs::path state = folder.file("state");
    RecoveryStore store(state);
    const int count = static_cast<int>(MaxClaimedCopies) + 2;
    for (int i = 0; i < count; ++i) {
        const fs::path copy = state / (std::to_string(900000000 + i) + ".recovery");
        writeBytes(copy.string(), encodeRecovery(sampleCopy()));
        setTime(copy, 1000000 + i);
    }
    std::vector<LeftCopy> claimed = store.claimLeftCopies();
    ASSERT_EQ(claimed.size(), MaxClaimedCopies);
    for (std::size_t i = 0; i < claimed.size(); ++i) {
        EXPECT_EQ(claimed[i].path().filename(),
                  std::to_string(900000000 + count - 1 - static_cast<int>(i)) + ".recovery");
        EXPECT_EQ(claimed[i].stopped(), 1000000 + count - 1 - static_cast<long>(i));
    }
    // Held while claimed; the two oldest are still there for another start.
    EXPECT_EQ(store.claimLeftCopies().size(), 2u);
    claimed.clear();  // let go: all of them wait again, untouched
    EXPECT_EQ(store.claimLeftCopies(100).size(), static_cast<std::size_t>(count));
}

// What reading finds for each file that is no whole copy; each is kept aside, never removed,
// under a name no start offers again, with its bytes as they were.
TEST(RecoveryStore, ACopyThatCannotBeReadIsKeptAside) {
    const Bytes whole = encodeRecovery(sampleCopy());
    Bytes cut(whole.begin(), whole.end() - 1);
    Bytes padded = whole;
    padded.push_back(0);
    struct Case {
        const char* what;
        Bytes bytes;
        off_t growTo;  // > 0: made this long, sparse, after the bytes
        CopyReading reading;
    };
    const Case cases[] = {
        {"cut by one byte", cut, 0, CopyReading::NotACopy},
        {"padded by one byte", padded, 0, CopyReading::NotACopy},
        {"empty", {}, 0, CopyReading::NotACopy},
        {"over 64 MiB", whole, static_cast<off_t>(MaxRecoveryBytes) + 1, CopyReading::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path state = folder.file("state");
        RecoveryStore store(state);
        const fs::path path = state / "999999997.recovery";
        writeBytes(path.string(), c.bytes);
        if (c.growTo > 0) {
            ASSERT_EQ(truncate(path.c_str(), c.growTo), 0);
        }
        const std::uintmax_t size = fs::file_size(path);
        std::optional<LeftCopy> left = store.claimLeftCopy();
        ASSERT_TRUE(left);
        RecoveryCopy read = sampleCopy(3);
        EXPECT_EQ(left->read(read), c.reading);
        EXPECT_EQ(read, sampleCopy(3));
        const fs::path aside = left->keepAside();
        EXPECT_EQ(aside, state / "999999997.recovery.unreadable");
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(fs::exists(state / "999999997.lock"));
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(fs::file_size(aside), size);
        if (c.growTo == 0) {
            EXPECT_EQ(readBytes(aside.string()), c.bytes);
        }
        EXPECT_FALSE(store.claimLeftCopy());  // never offered again
    }
}

// A second unreadable copy of the same process number replaces no copy kept aside before.
TEST(RecoveryStore, KeepingAsideReplacesNothing) {
    TempFolder folder;
    const fs::path state = folder.file("state");
    RecoveryStore store(state);
    const fs::path path = state / "999999996.recovery";
    for (int n = 1; n <= 3; ++n) {
        writeBytes(path.string(), Bytes(static_cast<std::size_t>(n), 7));
        std::optional<LeftCopy> left = store.claimLeftCopy();
        ASSERT_TRUE(left);
        const fs::path aside = left->keepAside();
        EXPECT_EQ(aside.filename().string(),
                  n == 1 ? "999999996.recovery.unreadable"
                         : "999999996.recovery.unreadable-" + std::to_string(n));
        EXPECT_EQ(readBytes(aside.string()), Bytes(static_cast<std::size_t>(n), 7));
    }
    EXPECT_EQ(readBytes((state / "999999996.recovery.unreadable").string()), Bytes(1, 7));
}

// Copies and locks of another user, and links, are neither offered nor touched.
TEST(RecoveryStore, FilesOfAnotherUserAreNeitherOfferedNorTouched) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to give files to another user";
    const uid_t other = 4242;
    TempFolder folder;
    const fs::path state = folder.file("state");
    RecoveryStore store(state);
    const Bytes bytes = encodeRecovery(sampleCopy());
    const fs::path theirs = state / "999999995.recovery";
    writeBytes(theirs.string(), bytes);
    ASSERT_EQ(chown(theirs.c_str(), other, other), 0);
    // Ours, but its lock is another user's: left alone too.
    const fs::path oursTheirLock = state / "999999994.recovery";
    writeBytes(oursTheirLock.string(), bytes);
    writeBytes((state / "999999994.lock").string(), {});
    ASSERT_EQ(chown((state / "999999994.lock").c_str(), other, other), 0);
    // A stray lock of another user is not removed.
    writeBytes((state / "999999993.lock").string(), {});
    ASSERT_EQ(chown((state / "999999993.lock").c_str(), other, other), 0);
    // A link named as a copy, to a copy elsewhere.
    writeBytes(folder.file("elsewhere"), bytes);
    fs::create_symlink(folder.file("elsewhere"), state / "999999992.recovery");

    const auto before = folderContents(folder.file(""));
    EXPECT_TRUE(store.claimLeftCopies().empty());
    EXPECT_EQ(folderContents(folder.file("")), before);
    struct stat seen {};
    ASSERT_EQ(stat(theirs.c_str(), &seen), 0);
    EXPECT_EQ(seen.st_uid, other);

    // A copy handed to another user after it was claimed is not read, kept aside or removed.
    const fs::path later = state / "999999991.recovery";
    writeBytes(later.string(), bytes);
    std::optional<LeftCopy> left = store.claimLeftCopy();
    ASSERT_TRUE(left);
    ASSERT_EQ(left->path(), later);
    ASSERT_EQ(chown(later.c_str(), other, other), 0);
    RecoveryCopy read;
    EXPECT_EQ(left->read(read), CopyReading::NotTheUsers);
    EXPECT_TRUE(left->keepAside().empty());
    left->discard();
    EXPECT_EQ(readBytes(later.string()), bytes);
}

// A lock file alone (its process stopped with nothing unsaved, or was killed) is removed by
// the next start, unless its process still holds it.
TEST(RecoveryStore, ALockLeftAloneIsRemoved) {
    TempFolder folder;
    const fs::path state = folder.file("state");
    RecoveryStore store(state);
    writeBytes((state / "999999990.lock").string(), {});
    const int held = open((state / "999999989.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(store.claimLeftCopies().empty());
    EXPECT_FALSE(fs::exists(state / "999999990.lock"));
    EXPECT_TRUE(fs::exists(state / "999999989.lock"));
    close(held);
}

// Unusable where no folder can be made, with the reason; then no copy is kept.
TEST(RecoveryStore, SaysWhyItIsUnusable) {
    TempFolder folder;
    writeBytes(folder.file("file"), {1});
    RecoveryStore store(fs::path(folder.file("file")) / "kvl");
    EXPECT_FALSE(store.usable());
    EXPECT_NE(store.problem().find(folder.file("file")), std::string::npos) << store.problem();
    EXPECT_TRUE(store.claimLeftCopies().empty());
}

// The way out removes the copy and the lock; a stop keeps the copy.
TEST(RecoveryStore, TheWayOutRemovesTheCopyAndAStopKeepsIt) {
    TempFolder folder;
    const fs::path state = folder.file("state");
    for (bool stopped : {false, true}) {
        fs::path copy, lock;
        {
            RecoveryStore store(state);
            copy = store.copyPath();
            lock = store.lockPath();
            writeBytes(copy.string(), {1});
            EXPECT_TRUE(fs::exists(lock));
            if (stopped) store.keepCopy();
        }
        EXPECT_FALSE(fs::exists(lock));
        EXPECT_EQ(fs::exists(copy), stopped);
    }
}

}  // namespace
}  // namespace kvl
