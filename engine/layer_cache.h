#pragma once
// Generation that pays for the layers that changed: a cache of the images a generation passes
// through after some of its layers (checkpoints), for an editor that regenerates the same stack
// again and again with one change at a time.
//
// The cache keys on content alone. It remembers the size and the layers its checkpoints were
// made from, compares the texture it is given with them layer by layer, and goes on from the
// checkpoint at the end of the longest prefix the two share; so a stack cut short after some
// layer, or one that leaves some layers out, is served from the same checkpoints without being
// announced as such. The image it makes holds exactly the bytes of generate() on the whole
// stack: a checkpoint is the image generate() has after its layers, and the generation goes on
// from it with the very same steps (generateLayers).
//
// Which checkpoints it keeps, within its budget of bytes: the image before the layer changed
// last (the one an editor is most likely to change next), the image after the whole stack (for
// a request that repeats or lengthens the last one), and images at even steps through the
// stack, every Spacing layers when the budget allows, so that a change anywhere goes on from
// near it. When the budget is short, the steps grow, and the checkpoint used least recently of
// those not wanted goes first.
// Layer names do not count: they are labels that no generator reads.
//
// Not thread-safe: one cache belongs to one thread, the one that makes an editor's previews.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

struct LineRun;

class LayerCache {
  public:
    static constexpr std::size_t DefaultBudget = std::size_t{64} << 20;  // 64 MB
    // The closest steps of checkpoints through a stack. Every checkpoint past the layer being
    // changed is made again on every change, a copy of the image each: one copy for every four
    // layers generated is 2 to 3 % of their cost at 512 x 512, and the first change to another
    // layer regenerates at most three layers more than it must.
    static constexpr std::size_t Spacing = 4;

    // A cache that never holds more than `budgetBytes` of images and stack copies.
    explicit LayerCache(std::size_t budgetBytes = DefaultBudget) : budget_(budgetBytes) {}

    // Makes the texture's pixel storage and generates its image into it, as generate() does,
    // going on from the longest matching checkpoint and keeping new ones on the way. False when
    // the run was stopped; the image is then unspecified, and the cache stays usable.
    bool generate(Texture& texture, const LineRun& run);
    // The same on every core of the current TBB arena, with no stop.
    bool generate(Texture& texture);

    // The bytes the cache holds: its checkpoints, the buffers it keeps for new ones and its
    // copy of the stack. Never above the budget.
    std::size_t bytesHeld() const;
    // How many layers the last generate() took from a checkpoint rather than regenerating:
    // 0 when it started from black, the whole stack when a checkpoint was the answer.
    std::size_t resumedAt() const { return resumedAt_; }
    // Forgets every checkpoint and gives their memory back.
    void clear();

  private:
    struct Checkpoint {
        std::size_t layers = 0;  // the image after layers 0 .. layers-1
        std::vector<std::uint8_t> pixels;
        std::uint64_t used = 0;  // when it was last made or resumed from
    };

    // Whether the image after `layers` layers of a `count`-layer stack is worth keeping, with
    // room for `room` images.
    bool wanted(std::size_t layers, std::size_t count, std::size_t room) const;
    // How many images of `imageBytes` fit beside the stack copy.
    std::size_t imageRoom(std::size_t imageBytes) const;
    void keep(std::size_t layers, const std::vector<std::uint8_t>& image, std::size_t count,
              std::size_t room, const LineRun& run);
    // Drops every checkpoint after `layers` layers, keeping their buffers for reuse.
    void dropAfter(std::size_t layers);

    std::size_t budget_;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    std::vector<Layer> layers_;            // the stack the checkpoints were made from
    std::vector<Checkpoint> checkpoints_;  // by `layers`, increasing; all of width_ x height_
    std::vector<std::vector<std::uint8_t>> spare_;  // buffers of that size, for new checkpoints
    std::size_t focus_ = 0;                         // the layer changed last
    std::uint64_t clock_ = 0;
    std::size_t resumedAt_ = 0;
};

}  // namespace kvl
