#include "editor/recovery_writer.h"

#include <system_error>

#include "files/whole_file.h"

namespace kvl {

bool writeRecoveryFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    return static_cast<bool>(replaceFileContents(path.string(), bytes));
}

RecoveryWriter::RecoveryWriter(std::filesystem::path path, RecoveryWrite write,
                               std::chrono::milliseconds retryDelay)
    : path_(std::move(path)),
      write_(std::move(write)),
      retryDelay_(retryDelay),
      thread_([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RecoveryWriter::submit(std::optional<std::vector<std::uint8_t>> bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = std::move(bytes);
        pending_ = true;
        failed_.reset();  // a newer copy replaces the one that failed
    }
    wake_.notify_all();
}

void RecoveryWriter::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

void RecoveryWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const auto woken = [this] { return pending_ || stopping_; };
        if (failed_) {
            // A retry comes after the delay, or at once when a newer copy or the stop comes.
            if (!wake_.wait_for(lock, retryDelay_, woken)) {
                waiting_ = std::move(failed_);
                failed_.reset();
                pending_ = true;
            }
        } else {
            wake_.wait(lock, woken);
        }
        if (!pending_ && failed_) {
            // Stopping with a copy that failed: one last try.
            waiting_ = std::move(failed_);
            failed_.reset();
            pending_ = true;
        }
        if (!pending_) return;  // stopping with nothing left to write
        std::optional<std::vector<std::uint8_t>> bytes = std::move(waiting_);
        waiting_.reset();
        pending_ = false;
        writing_ = true;
        const bool last = stopping_;
        lock.unlock();
        bool written = true;
        if (!path_.empty()) {
            if (bytes) {
                written = write_(path_, *bytes);
            } else {
                std::error_code ignored;
                std::filesystem::remove(path_, ignored);
            }
        }
        lock.lock();
        writing_ = false;
        // A newer copy handed over meanwhile is tried next, whatever became of this one.
        if (!written && !pending_ && !last) failed_ = std::move(bytes);
        if (!pending_) failing_.store(!written);
        idle_.notify_all();
        if (last && !pending_) return;
    }
}

}  // namespace kvl
