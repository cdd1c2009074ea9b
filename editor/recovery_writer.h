#pragma once
// The thread that puts the recovery copy on the disk, so that the window never waits for it and
// a stop (a signal, SIGKILL, a crash) finds the newest copy already whole there: nothing is left
// to write when the stop comes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kvl {

// Writes `bytes` as the whole content of the file; true when every byte arrived. The program's
// own goes through the temporary-file writer; the tests hand in one that fails.
using RecoveryWrite =
    std::function<bool(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)>;

// The temporary-file writer (files/whole_file.h): the copy on the disk is always a whole one.
bool writeRecoveryFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// How long a failed write waits before it is tried again, when no newer copy comes first.
inline constexpr std::chrono::milliseconds RecoveryRetryDelay{2000};

// Writes the newest copy handed to it, on a thread of its own; copies handed over while one is
// written are replaced by the newest. A copy whose write fails is tried again as soon as a
// newer one comes, and otherwise every `retryDelay`, until one is written.
class RecoveryWriter {
  public:
    explicit RecoveryWriter(std::filesystem::path path, RecoveryWrite write = writeRecoveryFile,
                            std::chrono::milliseconds retryDelay = RecoveryRetryDelay);
    // Writes what is still waiting (one try), then stops.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The copy's bytes to write, or nullopt to remove the copy (nothing is unsaved).
    void submit(std::optional<std::vector<std::uint8_t>> bytes);
    // Waits until everything handed over has been tried once (for the tests and the way out).
    void flush();
    // True while the newest copy handed over is not on the disk because its write failed (it
    // is being retried); false once a write succeeds or the copy is no longer wanted.
    bool failing() const { return failing_.load(); }

  private:
    void run();

    std::filesystem::path path_;
    RecoveryWrite write_;
    std::chrono::milliseconds retryDelay_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool pending_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    std::optional<std::vector<std::uint8_t>> waiting_;
    std::optional<std::vector<std::uint8_t>> failed_;  // the copy whose write failed, to retry
    std::atomic<bool> failing_{false};
    std::thread thread_;
};

}  // namespace kvl
