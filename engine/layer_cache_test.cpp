#include "engine/layer_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "engine/line_blocks.h"
#include "engine/pipeline.h"
#include "testsupport/random_texture.h"

namespace kvl {
namespace {

// Gives field `target` of a layer's block (in record order) a random value; with no target,
// counts the fields.
struct OneField {
    RandomFields random;
    int target = -1;
    int at = 0;

    template <typename T>
    bool edit(const char* name, T& value) {
        if (at++ == target) random.field(name, value);
        return true;
    }
    bool field(const char* name, std::uint8_t& b) { return edit(name, b); }
    bool word(const char* name, std::uint16_t& w) {
        if (at++ == target) random.word(name, w);
        return true;
    }
    bool weights(const char* name, std::int8_t (&w)[9]) {
        if (at++ == target) random.weights(name, w);
        return true;
    }
};

// One edit as the texture editor makes them, described for a failure message.
std::string randomEdit(Rng& rng, Texture& stack) {
    const int count = static_cast<int>(stack.layers.size());
    const auto any = [&] { return static_cast<int>(rng.below(static_cast<std::uint32_t>(count))); };
    static constexpr int kWeights[] = {8, 2, 2, 2, 1, 1};
    switch (count == 0 ? 1 : rng.weighted(kWeights)) {
        case 0: {  // one field, the way a slider or a spin box changes it
            const int i = any();
            Layer& layer = stack.layer(i);
            OneField counter{{rng}};
            visitBlockFields(layer, counter);
            const int target =
                static_cast<int>(rng.below(static_cast<std::uint32_t>(counter.at + 2)));
            if (target == counter.at) {
                layer.intensity = rng.byte();
            } else if (target == counter.at + 1) {
                layer.blendMode = static_cast<BlendMode>(rng.below(std::size(BlendModes) + 1));
            } else {
                OneField one{{rng}, target};
                visitBlockFields(layer, one);
            }
            return "field of layer " + std::to_string(i);
        }
        case 1: {
            const int at = static_cast<int>(rng.below(static_cast<std::uint32_t>(count + 1)));
            stack.layers.insert(stack.layers.begin() + at, randomLayer(rng, rng.below(2) == 0));
            return "insert at " + std::to_string(at);
        }
        case 2: {
            const int i = any();
            stack.layers.erase(stack.layers.begin() + i);
            return "remove " + std::to_string(i);
        }
        case 3: {
            const int from = any(), to = any();
            const Layer moved = stack.layer(from);
            stack.layers.erase(stack.layers.begin() + from);
            stack.layers.insert(stack.layers.begin() + to, moved);
            return "move " + std::to_string(from) + " to " + std::to_string(to);
        }
        case 4: {  // a new name only: the same image
            const int i = any();
            std::snprintf(stack.layer(i).name, LayerNameSize, "layer %u", rng.below(1000));
            return "rename " + std::to_string(i);
        }
        default: {
            const auto side = [&] { return static_cast<std::uint16_t>(32 << rng.below(2)); };
            stack.setSize(side(), side());
            return "size " + std::to_string(stack.image.width) + "x" +
                   std::to_string(stack.image.height);
        }
    }
}

// What the preview is asked for: the whole stack, the layers up to one of them, or the stack
// without the layers switched off.
Texture randomRequest(Rng& rng, const Texture& stack, std::string& what) {
    Texture request;
    request.setSize(stack.image.width, stack.image.height);
    const std::size_t count = stack.layers.size();
    switch (rng.below(4)) {
        case 0: {
            const std::size_t upTo = count == 0 ? 0 : rng.below(static_cast<std::uint32_t>(count));
            request.layers.assign(stack.layers.begin(), stack.layers.begin() + upTo);
            what = "up to " + std::to_string(upTo);
            break;
        }
        case 1:
            what = "switched off";
            for (std::size_t i = 0; i < count; ++i) {
                if (rng.below(5) == 0) {
                    what += ' ';
                    what += std::to_string(i);
                } else {
                    request.layers.push_back(stack.layers[i]);
                }
            }
            break;
        default:
            request.layers = stack.layers;
            what = "whole stack";
            break;
    }
    return request;
}

// Layers a request shares with the one before it, from the bottom, names aside.
std::size_t unchangedLayers(const Texture& before, const Texture& now) {
    if (before.image.width != now.image.width || before.image.height != now.image.height) return 0;
    std::size_t i = 0;
    while (i < before.layers.size() && i < now.layers.size()) {
        Layer a = before.layers[i];
        std::memcpy(a.name, now.layers[i].name, LayerNameSize);
        if (!(a == now.layers[i])) break;
        ++i;
    }
    return i;
}

// Over random edit sequences the cache's image is generate()'s on the request and the cache
// stays within its budget. With room for every layer, it regenerates fewer than Spacing layers
// that the request before had unchanged, and none below the layer a drag keeps changing. The
// budgets run from none to room for every layer, through a few images of the largest size and
// fewer than one.
TEST(LayerCache, GivesTheBytesOfAWholeGenerationOverRandomEdits) {
    constexpr std::size_t kImage = 3 * 64 * 64;
    constexpr std::size_t kBudgets[] = {0,          kImage / 2, 2 * kImage,
                                        5 * kImage, 9 * kImage, LayerCache::DefaultBudget};
    for (const std::size_t budget : kBudgets) {
        const bool ample = budget == LayerCache::DefaultBudget;
        for (std::uint32_t seed = 1; seed <= 5; ++seed) {
            Rng rng(seed * 7919 + static_cast<std::uint32_t>(budget));
            LayerCache cache(budget);
            Texture stack = randomTexture(rng, 20, 2, seed % 2 == 0);
            Texture previous;
            std::string history;
            const auto check = [&](Texture request) {
                Texture whole = request;
                generate(whole);
                ASSERT_TRUE(cache.generate(request));
                ASSERT_EQ(request.image.pixels, whole.image.pixels)
                    << "budget " << budget << ", seed " << seed << ": " << history;
                ASSERT_LE(cache.bytesHeld(), budget) << history;
                if (ample) {
                    ASSERT_GT(cache.resumedAt() + LayerCache::Spacing,
                              unchangedLayers(previous, request))
                        << history;
                }
                previous = std::move(request);
            };
            for (int step = 0; step < 40; ++step) {
                if (step > 0 && !stack.layers.empty() && rng.below(6) == 0) {
                    // A drag: one layer's intensity, again and again, the whole stack shown.
                    const int dragged = static_cast<int>(rng.below(stack.layers.size()));
                    history += "drag " + std::to_string(dragged) + "; ";
                    for (int move = 0; move < 3; ++move) {
                        Layer& layer = stack.layer(dragged);
                        layer.intensity =
                            static_cast<std::uint8_t>(layer.intensity + 1 + rng.below(254));
                        check(stack);
                        if (HasFatalFailure()) return;
                    }
                    if (ample) {
                        ASSERT_GE(cache.resumedAt(), static_cast<std::size_t>(dragged)) << history;
                    }
                    continue;
                }
                if (step > 0) history += randomEdit(rng, stack) + ", ";
                std::string what;
                Texture request = randomRequest(rng, stack, what);
                history += what + "; ";
                check(std::move(request));
                if (HasFatalFailure()) return;
            }
        }
    }
}

// A stop, whenever it comes (before the first layer, or from another thread part way through a
// layer), leaves no checkpoint behind that the next generation could take for finished.
TEST(LayerCache, AStopLeavesNoUnfinishedCheckpoint) {
    Rng rng(5);
    for (int i = 0; i < 24; ++i) {
        LayerCache cache;
        Texture stack = randomTexture(rng, 16, 4);
        Texture first = stack;
        ASSERT_TRUE(cache.generate(first));
        randomEdit(rng, stack);
        WorkControl stop;
        if (i % 3 == 0) stop.cancel();
        const std::chrono::microseconds delay(rng.below(3000));
        std::thread stopper([&] {
            std::this_thread::sleep_for(delay);
            stop.cancel();
        });
        Texture stopped = stack;
        const bool finished = cache.generate(stopped, LineRun{true, &stop});
        stopper.join();
        if (i % 3 == 0 && cache.resumedAt() < stack.layers.size()) {
            EXPECT_FALSE(finished);
        }
        Texture again = stack, whole = stack;
        generate(whole);
        ASSERT_TRUE(cache.generate(again));
        ASSERT_EQ(again.image.pixels, whole.image.pixels) << "texture " << i;
    }
}

}  // namespace
}  // namespace kvl
