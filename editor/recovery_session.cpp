/*
 * Each tick takes one look, records whether anything is unsaved, and hands new bytes or a removal
 * to the writer, or reopens the store when it is unusable. It then compares that record with the
 * writer's state to decide whether the window needs a warning. The writer exists only while the
 * store is usable, so the code tests one before using the other.
 */
#include "editor/recovery_session.h"

#include <string>

namespace kvl {

RecoverySession::RecoverySession(LibraryEditor& library, std::filesystem::path folder,
                                 RecoveryWrite write, std::chrono::milliseconds retryDelay)
    : library_(library),
      folder_(std::move(folder)),
      write_(std::move(write)),
      retryDelay_(retryDelay),
      keeper_(library) {
    openStore();
}

RecoverySession::~RecoverySession() {
    writer_.reset();  // before the store removes the copy
    store_.reset();
}

void RecoverySession::openStore() {
    writer_.reset();
    store_.reset();
    store_ = std::make_unique<RecoveryStore>(folder_);
    // Set on failure too, so the next attempt waits a full retryDelay_: with 20 ms, a tick 5 ms
    // later does not try.
    lastOpen_ = std::chrono::steady_clock::now();
    if (store_->usable()) {
        writer_ = std::make_unique<RecoveryWriter>(store_->copyPath(), write_, retryDelay_);
    }
}

std::optional<std::string> RecoverySession::tick() {
    // Looked at before the store is checked, so unsaved_ stays right even while there is nowhere
    // to write.
    RecoveryLook seen = keeper_.look();
    if (seen.action == RecoveryLook::Write) unsaved_ = true;
    if (seen.action == RecoveryLook::Remove) unsaved_ = false;
    if (!store_->usable()) {
        if (unsaved_ && std::chrono::steady_clock::now() - lastOpen_ >= retryDelay_) {
            openStore();
            if (store_->usable()) {
                // The look that found the change is gone: the copy of what is unsaved now.
                if (const std::optional<RecoveryCopy> copy = keeper_.snapshot()) {
                    writer_->submit(encodeRecovery(*copy));
                }
            }
        }
    } else if (seen.action == RecoveryLook::Write) {
        writer_->submit(std::move(seen.bytes));
    } else if (seen.action == RecoveryLook::Remove) {
        writer_->submit(std::nullopt);
    }

    // A write with 64 editors or fewer rearms the second warning; going back to 65 is then told
    // again.
    if (seen.action == RecoveryLook::Write && seen.editors <= MaxRecoveredEditors) {
        warnedEditors_ = false;
    }
    // A write submitted above may still be under way, so its failure may only show at a later
    // tick.
    if (keeping()) {
        warned_ = false;
    } else if (!warned_) {
        warned_ = true;
        const std::string why =
            store_->usable()
                ? store_->copyPath().string() +
                      " could not be written (the disk may be full, or the folder read-only)"
                : store_->problem();
        return "No recovery copy of the unsaved changes is being kept: " + why +
               ". The editor tries again every few seconds and at every change; until then, a "
               "stop of the editor loses what is not saved.";
    }
    // A tick returns at most one warning, and the one about no copy at all goes first.
    if (seen.action == RecoveryLook::Write && seen.editors > MaxRecoveredEditors &&
        !warnedEditors_) {
        warnedEditors_ = true;
        return "The recovery copy holds " + std::to_string(MaxRecoveredEditors) + " of the " +
               std::to_string(seen.editors) +
               " texture editors with unsaved changes: a stop of the editor loses the others' "
               "changes unless they are saved.";
    }
    return std::nullopt;
}

bool RecoverySession::keeping() const {
    // The order guards writer_, which is null while the store is unusable.
    return !unsaved_ || (store_->usable() && !writer_->failing());
}

void RecoverySession::stop() {
    // Picks up a change made since the last look, so that the flush below covers it.
    tick();
    if (writer_ == nullptr) return;
    writer_->flush();
    // Must run before the destructor, which otherwise lets the store remove the copy.
    if (unsaved_ || keeper_.busy()) store_->keepCopy();
}

void RecoverySession::flush() {
    if (writer_ != nullptr) writer_->flush();
}

}  // namespace kvl
