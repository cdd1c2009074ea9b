#pragma once
// Generation as long work: many textures at once, with progress that another thread can read
// and a stop that another thread can ask for.

#include <atomic>
#include <cstdint>
#include <span>

#include "engine/texture.h"

namespace kvl {

// Shared between the thread that waits for the work and the threads that do it.
class WorkControl {
  public:
    // Asks the work to stop as soon as it can; safe from any thread, and from a signal handler.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Textures finished so far.
    int done() const { return done_.load(std::memory_order_relaxed); }
    void finishedOne() { done_.fetch_add(1, std::memory_order_relaxed); }

  private:
    std::atomic<bool> cancelled_{false};
    std::atomic<int> done_{0};
};

// Generates every texture given, as generate() would one after the other. With a control, each
// finished texture counts in done(), and a cancel stops the work early: the result is then
// false and the images of the textures are unspecified (a caller that must keep its images
// generates copies). `threads` 0 means every core.
bool generateTextures(std::span<Texture* const> textures, WorkControl* control = nullptr,
                      int threads = 0);

// An estimate of the seconds that generating the textures takes on one core of this machine
// kind, from their sizes, kinds and layer counts alone: cheap enough to compute before
// starting, close enough to tell a long job from a short one.
double estimateSeconds(std::span<const Texture* const> textures);

}  // namespace kvl
