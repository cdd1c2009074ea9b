#pragma once
// Recovery after any stop. While anything is unsaved, the editor keeps a copy of it on the disk:
// the library as it stands and the description of every texture editor with unsaved changes,
// with its file name. The copy is written by a thread of its own through the temporary-file
// writer, so that a stop by SIGINT, SIGTERM or SIGHUP (or SIGKILL, or a crash) finds it already
// whole on the disk: nothing is left to write when the signal comes. It is removed once nothing
// is unsaved any more, and when the program ends by its own way out (every change saved or
// discarded by then).
//
// Each process keeps its copy under its own name, "<process>.recovery" in the recovery folder,
// beside "<process>.lock", which it holds locked for its whole life. A copy whose lock nobody
// holds was left by a process that is gone: the next start offers it (Restore or Discard), and
// while one editor offers it, the lock it now holds keeps every other from offering it too.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor_host.h"

namespace kvl {

class LibraryEditor;

// One texture editor's unsaved description.
struct RecoveredEditor {
    std::string fileName;      // the KVT file it was read from or saved to; empty: none
    int libraryPosition = -1;  // the library texture Apply goes to; -1: none
    std::vector<std::uint8_t> description;  // a KVT file's bytes, header included
    bool operator==(const RecoveredEditor&) const = default;
};

// What a recovery copy holds.
struct RecoveryCopy {
    bool libraryChanged = false;        // the library had changes in no file
    std::vector<std::uint8_t> library;  // the library's bytes as Save Library writes them
    std::vector<RecoveredEditor> editors;
    bool operator==(const RecoveryCopy&) const = default;
};

// The file form of a copy: a signature line, then the fields as lengths and bytes.
std::vector<std::uint8_t> encodeRecovery(const RecoveryCopy& copy);
// False, with `copy` untouched, when the bytes are no whole copy.
bool decodeRecovery(std::span<const std::uint8_t> bytes, RecoveryCopy& copy);

// $XDG_STATE_HOME/kvl, or ~/.local/state/kvl when that is unset, empty or not absolute. Empty
// when neither is known.
std::filesystem::path recoveryFolder();

// A copy left by a process that is gone, held (its lock taken) while it is offered.
class LeftCopy {
  public:
    LeftCopy() = default;
    LeftCopy(std::filesystem::path copy, std::filesystem::path lock, int lockFd);
    LeftCopy(LeftCopy&& other) noexcept;
    LeftCopy& operator=(LeftCopy&& other) noexcept;
    ~LeftCopy();

    const std::filesystem::path& path() const { return copy_; }
    // Reads the copy; false when it cannot be read or is no whole copy.
    bool read(RecoveryCopy& copy) const;
    // Removes the copy and its lock.
    void discard();
    // Makes the copy this process's own (renamed to `ownPath`), so that it stays on the disk
    // until the process's own copy replaces it; its lock is removed.
    void adopt(const std::filesystem::path& ownPath);

  private:
    void release();
    std::filesystem::path copy_;
    std::filesystem::path lock_;
    int lockFd_ = -1;
};

// This process's place in the recovery folder.
class RecoveryStore {
  public:
    // Creates the folder (readable by the user alone) when it is missing and takes this
    // process's lock. Unusable when the folder cannot be made or the lock not taken: then the
    // editor keeps no copy.
    explicit RecoveryStore(std::filesystem::path folder);
    // Removes this process's copy and lock: the program ends by its own way out.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    bool usable() const { return lockFd_ >= 0; }
    const std::filesystem::path& copyPath() const { return copy_; }
    // The newest copy left by a process that is gone, its lock now held by this one; nullopt
    // when there is none.
    std::optional<LeftCopy> claimLeftCopy() const;

  private:
    std::filesystem::path folder_;
    std::filesystem::path copy_;
    std::filesystem::path lock_;
    int lockFd_ = -1;
};

// Writes the newest copy handed to it, on a thread of its own, through the temporary-file
// writer; copies handed over while one is written are replaced by the newest.
class RecoveryWriter {
  public:
    explicit RecoveryWriter(std::filesystem::path path);
    // Writes what is still waiting, then stops.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The copy's bytes to write, or nullopt to remove the copy (nothing is unsaved).
    void submit(std::optional<std::vector<std::uint8_t>> bytes);
    // Waits until everything handed over is on the disk (for the tests and the way out).
    void flush();

  private:
    void run();

    std::filesystem::path path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool pending_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    std::optional<std::vector<std::uint8_t>> waiting_;
    std::thread thread_;
};

// What a look finds to do with the copy on the disk.
struct RecoveryLook {
    enum Action { Keep, Write, Remove };
    Action action = Keep;
    std::vector<std::uint8_t> bytes;  // Write: the copy's new bytes
};

// What the library editor and its texture editors hold that is in no file.
class RecoveryKeeper {
  public:
    explicit RecoveryKeeper(LibraryEditor& library) : library_(library) {}

    // One look, as the program takes one every RecoveryLookIntervalMs: nothing changed, the
    // copy to write, or nothing unsaved any more. While long work runs (a restore generating
    // its library) the copy may hold what the work has not committed yet: it is then replaced
    // but never removed; the end of the work is a change the next look sees.
    RecoveryLook look();

    // The copy of everything unsaved now; nullopt when nothing is.
    std::optional<RecoveryCopy> snapshot() const;
    // True when something may have changed since the last call that returned true (the first
    // call returns true). Cheap: it compares counters, never bytes.
    bool changedSinceLastLook();

  private:
    LibraryEditor& library_;
    std::optional<std::vector<std::uint64_t>> lastStamp_;
};

// How often the program looks for changes to copy: a change is on the disk within a second.
inline constexpr int RecoveryLookIntervalMs = 250;

// On start: a copy left by a process that is gone is offered. Restore puts the library and the
// texture editors back as they were, still unsaved (restoreRecovered), and the copy becomes this
// process's own; Discard removes it. A copy that cannot be read is removed after a message.
// True when something was restored.
bool offerLeftCopy(const RecoveryStore& store, LibraryEditor& library, EditorHost& host);

}  // namespace kvl
