#include "engine/layer_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/line_blocks.h"
#include "engine/pipeline.h"

namespace kvl {

namespace {

// Equal in everything a generation reads: every field but the name.
bool sameWork(const Layer& a, const Layer& b) {
    Layer unnamed = b;
    std::memcpy(unnamed.name, a.name, sizeof unnamed.name);
    return unnamed == a;
}

std::size_t sharedPrefix(const std::vector<Layer>& a, const std::vector<Layer>& b) {
    const std::size_t count = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < count && sameWork(a[i], b[i])) ++i;
    return i;
}

// `to` made a copy of `from`, in blocks split over the cores as a pass is: between two layers
// the copy is all there is to do, and on one thread it would keep every other core waiting.
void copyBytes(const std::vector<std::uint8_t>& from, std::vector<std::uint8_t>& to,
               const LineRun& run) {
    to.resize(from.size());
    constexpr std::size_t Block = std::size_t{1} << 16;
    const int blocks = static_cast<int>((from.size() + Block - 1) / Block);
    forEachLineBlock(blocks, 1, LineRun{run.parallel, nullptr}, [&](int first, int end) {
        const std::size_t begin = static_cast<std::size_t>(first) * Block;
        const std::size_t stop = std::min(from.size(), static_cast<std::size_t>(end) * Block);
        std::memcpy(to.data() + begin, from.data() + begin, stop - begin);
    });
}

}  // namespace

std::size_t LayerCache::bytesHeld() const {
    std::size_t bytes = layers_.capacity() * sizeof(Layer);
    for (const Checkpoint& c : checkpoints_) bytes += c.pixels.capacity();
    for (const std::vector<std::uint8_t>& buffer : spare_) bytes += buffer.capacity();
    return bytes;
}

void LayerCache::clear() {
    checkpoints_ = {};
    spare_ = {};
    layers_ = {};
    width_ = height_ = 0;
    focus_ = 0;
}

std::size_t LayerCache::imageRoom(std::size_t imageBytes) const {
    const std::size_t stack = layers_.capacity() * sizeof(Layer);
    if (imageBytes == 0 || stack >= budget_) return 0;
    return (budget_ - stack) / imageBytes;
}

bool LayerCache::wanted(std::size_t layers, std::size_t count, std::size_t room) const {
    if (room == 0 || layers == 0 || layers > count) return false;
    if (layers == focus_) return true;
    if (room == 1) return focus_ == 0 && layers == count;
    if (layers == count) return true;
    // Even steps through the stack, in the room that the focus and the whole stack leave.
    if (room == 2) return false;
    const std::size_t grid = room - 2;
    const std::size_t step = std::max(Spacing, (count + grid - 1) / grid);
    return layers % step == 0;
}

void LayerCache::dropAfter(std::size_t layers) {
    const auto first = std::find_if(checkpoints_.begin(), checkpoints_.end(),
                                    [layers](const Checkpoint& c) { return c.layers > layers; });
    for (auto c = first; c != checkpoints_.end(); ++c) spare_.push_back(std::move(c->pixels));
    checkpoints_.erase(first, checkpoints_.end());
}

void LayerCache::keep(std::size_t layers, const std::vector<std::uint8_t>& image, std::size_t count,
                      std::size_t room, const LineRun& run) {
    if (!wanted(layers, count, room)) return;
    std::vector<std::uint8_t> buffer;
    if (!spare_.empty()) {
        buffer = std::move(spare_.back());
        spare_.pop_back();
    } else if (checkpoints_.size() >= room) {
        // The budget is full: make room from a checkpoint this stack does not want, the one
        // used least recently.
        auto victim = checkpoints_.end();
        for (auto c = checkpoints_.begin(); c != checkpoints_.end(); ++c) {
            if (wanted(c->layers, count, room)) continue;
            if (victim == checkpoints_.end() || c->used < victim->used) victim = c;
        }
        if (victim == checkpoints_.end()) return;
        buffer = std::move(victim->pixels);
        checkpoints_.erase(victim);
    }
    copyBytes(image, buffer, run);
    const auto at = std::find_if(checkpoints_.begin(), checkpoints_.end(),
                                 [layers](const Checkpoint& c) { return c.layers > layers; });
    checkpoints_.insert(at, Checkpoint{layers, std::move(buffer), ++clock_});
}

bool LayerCache::generate(Texture& texture, const LineRun& run) {
    ImageBuffer& image = texture.image;
    // The cache keys on the layers' version-16 meaning: a marked texture's code 9 is not an
    // unmarked one's.
    std::vector<Layer> moved;
    if (texture.baseCodes) moved = layersInVersion16(texture);
    const std::vector<Layer>& stack = texture.baseCodes ? moved : texture.layers;
    const std::size_t count = stack.size();
    const std::size_t imageBytes = 3 * static_cast<std::size_t>(image.width) * image.height;

    if (image.width != width_ || image.height != height_) {
        checkpoints_.clear();
        spare_.clear();
        layers_.clear();
        width_ = image.width;
        height_ = image.height;
        focus_ = 0;
    }
    // Checkpoints after the shared prefix were made from other layers.
    const std::size_t shared = sharedPrefix(layers_, stack);
    dropAfter(shared);
    bool keepsNothing = false;
    if (shared < count) {
        // A change, or layers added on top. A stack that is a prefix of the known one leaves
        // it as it is, so that the checkpoints past its end stay for the longer stack.
        focus_ = shared;
        if (count * sizeof(Layer) > budget_) {
            // Not even the stack fits: nothing to keep, nothing to compare with next time.
            clear();
            keepsNothing = true;
        } else {
            layers_.assign(stack.begin(), stack.end());
            if (layers_.capacity() * sizeof(Layer) > budget_) layers_.shrink_to_fit();
        }
    }
    const std::size_t room = keepsNothing ? 0 : imageRoom(imageBytes);
    // Buffers past the budget (the stack copy grew) go back to the system.
    while (checkpoints_.size() + spare_.size() > room) {
        if (!spare_.empty()) {
            spare_.pop_back();
            continue;
        }
        const auto victim = std::min_element(
            checkpoints_.begin(), checkpoints_.end(),
            [](const Checkpoint& a, const Checkpoint& b) { return a.used < b.used; });
        checkpoints_.erase(victim);
    }

    // The last checkpoint within the stack asked for.
    const auto from = std::find_if(checkpoints_.rbegin(), checkpoints_.rend(),
                                   [count](const Checkpoint& c) { return c.layers <= count; });
    if (from == checkpoints_.rend()) {
        resumedAt_ = 0;
        image.pixels.assign(imageBytes, 0);
    } else {
        resumedAt_ = from->layers;
        from->used = ++clock_;
        copyBytes(from->pixels, image.pixels, run);
    }
    for (std::size_t layer = resumedAt_; layer < count; ++layer) {
        if (!generateLayers(texture, layer, layer + 1, run)) return false;
        keep(layer + 1, image.pixels, count, room, run);
    }
    return true;
}

bool LayerCache::generate(Texture& texture) { return generate(texture, LineRun{}); }

}  // namespace kvl
