#pragma once
// Where the recovery copies live, and who holds them.
//
// Each editor process keeps its copy under its own name, "<process>.recovery" in the recovery
// folder, beside "<process>.lock", which it holds locked (flock) for its whole life. A copy whose
// lock nobody holds was left by a process that is gone: the next start claims it (takes its
// lock) and offers it, and while one editor holds it no other offers it too. A lock file left
// alone (its process stopped with nothing unsaved, or was killed) is removed by the next start.
//
// Only the user's own files are looked at: a copy or a lock of another user (or a link, or
// anything but a regular file) is neither offered, read, renamed nor removed. A copy that
// cannot be read is never removed either: it is kept aside under a name no start offers again,
// "<process>.recovery.unreadable" (or "...unreadable-2", "-3", ... when that is taken).

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/recovery_file.h"

namespace kvl {

// $XDG_STATE_HOME/kvl, or ~/.local/state/kvl when that is unset, empty or not absolute. Empty
// when neither is known.
std::filesystem::path recoveryFolder();

// The most copies one start claims: more wait for the next start.
inline constexpr std::size_t MaxClaimedCopies = 16;

// What reading a copy found.
enum class CopyReading {
    Read,        // a whole copy
    NotOpened,   // it could not be opened or read (the reason is in `error`)
    TooLong,     // longer than MaxRecoveryBytes
    NotACopy,    // cut short, too long by some bytes, or not a recovery file at all
    NotTheUsers  // it is no longer a regular file of this user: left alone
};

// A copy left by a process that is gone, held (its lock taken) while it is offered. Letting it
// go without discard(), adopt() or keepAside() leaves it for a later start.
class LeftCopy {
  public:
    LeftCopy() = default;
    LeftCopy(std::filesystem::path copy, std::filesystem::path lock, int lockFd,
             std::time_t stopped);
    LeftCopy(LeftCopy&& other) noexcept;
    LeftCopy& operator=(LeftCopy&& other) noexcept;
    ~LeftCopy();

    const std::filesystem::path& path() const { return copy_; }
    // When it was last written: about when its process stopped.
    std::time_t stopped() const { return stopped_; }
    // Reads the copy into `copy` (untouched unless Read); `error` names the reason when it
    // could not be opened.
    CopyReading read(RecoveryCopy& copy, std::string* error = nullptr) const;
    // Removes the copy and its lock.
    void discard();
    // Makes the copy this process's own (renamed to `ownPath`), so that it stays on the disk
    // until the process's own copy replaces it; its lock is removed.
    void adopt(const std::filesystem::path& ownPath);
    // Renames the copy to a name no start offers ("<name>.unreadable", or with "-2", "-3", ...)
    // and removes its lock; the new name, or empty when it could not be renamed (the copy then
    // stays where it is, and is offered again at a later start).
    std::filesystem::path keepAside();
    // Lets the copy go for a later start: its lock is released, the files stay.
    void release();

  private:
    std::filesystem::path copy_;
    std::filesystem::path lock_;
    int lockFd_ = -1;
    std::time_t stopped_ = 0;
};

// This process's place in the recovery folder.
class RecoveryStore {
  public:
    // Creates the folder (readable by the user alone) when it is missing and takes this
    // process's lock. Unusable when the folder cannot be made or the lock not taken: then the
    // editor keeps no copy (and says so).
    explicit RecoveryStore(std::filesystem::path folder);
    // Removes this process's lock, and its copy unless keepCopy() was called.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    bool usable() const { return lockFd_ >= 0; }
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& copyPath() const { return copy_; }
    const std::filesystem::path& lockPath() const { return lock_; }
    // Why the store is unusable (empty when it is usable).
    const std::string& problem() const { return problem_; }
    // The program stops with changes unsaved: the copy stays for the next start; only the lock
    // goes.
    void keepCopy() { keepCopy_ = true; }
    // The copies left by processes that are gone, newest first, at most `most` of them, their
    // locks now held by this one. Lock files left alone are removed on the way.
    std::vector<LeftCopy> claimLeftCopies(std::size_t most = MaxClaimedCopies) const;
    // The newest of them; nullopt when there is none.
    std::optional<LeftCopy> claimLeftCopy() const;

  private:
    std::filesystem::path folder_;
    std::filesystem::path copy_;
    std::filesystem::path lock_;
    std::string problem_;
    int lockFd_ = -1;
    bool keepCopy_ = false;
};

}  // namespace kvl
