#pragma once
// The recovery copy while the program runs: the store (recovery_store.h), the writer thread
// (recovery_writer.h) and the keeper's looks (recovery_keeper.h) together, and what the window
// must say about them. When no copy of unsaved work can be kept (the folder cannot be made,
// the disk is full, the folder is read-only), the session says so once, keeps trying every few
// seconds and at every change, and says so again only after a copy was kept in between.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "editor/recovery_keeper.h"
#include "editor/recovery_store.h"
#include "editor/recovery_writer.h"

namespace kvl {

class LibraryEditor;

class RecoverySession {
  public:
    RecoverySession(LibraryEditor& library, std::filesystem::path folder,
                    RecoveryWrite write = writeRecoveryFile,
                    std::chrono::milliseconds retryDelay = RecoveryRetryDelay);
    // The way out: every change was saved or discarded, so the copy and the lock go.
    ~RecoverySession();
    RecoverySession(const RecoverySession&) = delete;
    RecoverySession& operator=(const RecoverySession&) = delete;

    const RecoveryStore& store() const { return *store_; }

    // One look, every RecoveryLookIntervalMs: a changed copy goes to the writer, and a store
    // that could not be opened is tried again. Returns a warning for the window when copies
    // have just stopped being kept (or hold fewer editors than are unsaved): once, until a
    // copy is kept again.
    std::optional<std::string> tick();
    // False while something is unsaved and its copy is not on the disk.
    bool keeping() const;
    // The program is stopped (a signal): the newest copy is written and stays for the next
    // start when anything is unsaved; the lock goes when the session does.
    void stop();
    // Waits until the writer has tried everything handed over (for the tests).
    void flush();

  private:
    void openStore();

    LibraryEditor& library_;
    std::filesystem::path folder_;
    RecoveryWrite write_;
    std::chrono::milliseconds retryDelay_;
    RecoveryKeeper keeper_;
    std::unique_ptr<RecoveryStore> store_;
    std::unique_ptr<RecoveryWriter> writer_;
    std::chrono::steady_clock::time_point lastOpen_;
    bool unsaved_ = false;        // the last look found something unsaved
    bool warned_ = false;         // the window was told no copy is kept
    bool warnedEditors_ = false;  // the window was told the copy holds fewer editors
};

}  // namespace kvl
