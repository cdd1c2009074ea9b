#pragma once
// The handle of long work that other threads share: progress that they can read and a stop
// that they can ask for. It knows nothing of how the work is split (line_blocks.h) or batched
// (batch.h), which both read it.

#include <atomic>

namespace kvl {

// Shared between the thread that waits for the work and the threads that do it.
class WorkControl {
  public:
    // Asks the work to stop as soon as it can; safe from any thread, and from a signal handler.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Textures generated so far.
    int done() const { return done_.load(std::memory_order_relaxed); }
    void finishedOne() { done_.fetch_add(1, std::memory_order_relaxed); }
    // Textures whose output (a picture, image bytes) is written so far, for work that writes.
    int written() const { return written_.load(std::memory_order_relaxed); }
    void wroteOne() { written_.fetch_add(1, std::memory_order_relaxed); }

  private:
    std::atomic<bool> cancelled_{false};
    std::atomic<int> done_{0};
    std::atomic<int> written_{0};
};

}  // namespace kvl
