#include "editor/preview_worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/pipeline.h"
#include "files/xz_size.h"

namespace kvl {
namespace {

PreviewRequest requestFor(std::uint64_t id, std::uint8_t red, bool withLibrary = false) {
    PreviewRequest request;
    request.id = id;
    request.revision = id * 10;
    request.texture.setSize(32, 64);
    request.texture.appendLayer().solidColor = {red, 2, 3};
    if (withLibrary) request.libraryBytes = {0x4C, 0x0F, 0x00};
    return request;
}

// Results as the worker hands them over, and a gate that holds the worker inside its first
// callback until the test opens it.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<PreviewResult> images;
    std::vector<LibrarySizeResult> sizes;
    bool holdFirst = false;
    bool entered = false;
    bool open = false;

    void image(PreviewResult result) {
        std::unique_lock<std::mutex> lock(mutex);
        if (holdFirst && images.empty()) {
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
        }
        images.push_back(std::move(result));
        changed.notify_all();
    }
    void size(LibrarySizeResult result) {
        std::lock_guard<std::mutex> lock(mutex);
        sizes.push_back(result);
        changed.notify_all();
    }
    template <typename Done>
    void waitFor(Done done) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, done);
    }
};

TEST(PreviewWorker, GeneratesWithTheEngineAndMeasuresTheLibrary) {
    Recorder recorder;
    {
        PreviewWorker worker([&](PreviewResult r) { recorder.image(std::move(r)); },
                             [&](LibrarySizeResult s) { recorder.size(s); });
        worker.submit(requestFor(7, 200, true));
        recorder.waitFor([&] { return !recorder.sizes.empty(); });
    }
    ASSERT_EQ(recorder.images.size(), 1u);
    const PreviewResult& result = recorder.images[0];
    EXPECT_EQ(result.id, 7u);
    EXPECT_EQ(result.revision, 70u);
    EXPECT_TRUE(result.fullStack);
    EXPECT_GE(result.milliseconds, 0.0);
    Texture expected = requestFor(7, 200).texture;
    generate(expected);
    EXPECT_EQ(result.image.pixels, expected.image.pixels);
    EXPECT_EQ(result.image.width, 32);
    ASSERT_EQ(recorder.sizes.size(), 1u);
    EXPECT_EQ(recorder.sizes[0].id, 7u);
    EXPECT_EQ(recorder.sizes[0].rawBytes, 3u);
    EXPECT_EQ(recorder.sizes[0].lzmaBytes, lzmaRawSize(std::vector<std::uint8_t>{0x4C, 0x0F, 0}));
}

// One change after another, each to a layer of its own, the stack cut short and whole again:
// every image is the engine's on the request.
TEST(PreviewWorker, ImagesOfAChangingStackAreTheEngines) {
    Recorder recorder;
    PreviewWorker worker([&](PreviewResult r) { recorder.image(std::move(r)); },
                         [&](LibrarySizeResult s) { recorder.size(s); });
    Texture stack = requestFor(1, 10).texture;
    stack.appendLayer().kind = LayerKind::HashNoise;
    stack.layer(1).hashNoise = {3, 5, 7};
    stack.layer(1).blendMode = BlendMode::Xor;
    stack.appendLayer().kind = LayerKind::Blur;
    std::vector<Texture> asked;
    for (int change = 0; change < 8; ++change) {
        Texture texture = stack;
        if (change % 4 == 3) texture.layers.resize(2);
        PreviewRequest request;
        request.id = static_cast<std::uint64_t>(change + 1);
        request.texture = texture;
        asked.push_back(texture);
        worker.submit(std::move(request));
        recorder.waitFor([&] { return recorder.images.size() == asked.size(); });
        stack.layer(change % 2).intensity = static_cast<std::uint8_t>(40 * change);
    }
    for (std::size_t i = 0; i < asked.size(); ++i) {
        generate(asked[i]);
        EXPECT_EQ(recorder.images[i].image.pixels, asked[i].image.pixels) << "request " << i + 1;
    }
}

// While the worker is busy, each new request replaces the one waiting: only the first and the
// last are ever generated, and only the last is measured.
TEST(PreviewWorker, TheNewestWaitingRequestWins) {
    Recorder recorder;
    recorder.holdFirst = true;
    {
        PreviewWorker worker([&](PreviewResult r) { recorder.image(std::move(r)); },
                             [&](LibrarySizeResult s) { recorder.size(s); });
        worker.submit(requestFor(1, 10, true));
        recorder.waitFor([&] { return recorder.entered; });
        for (std::uint64_t id = 2; id <= 20; ++id) {
            worker.submit(requestFor(id, static_cast<std::uint8_t>(id), true));
        }
        {
            std::lock_guard<std::mutex> lock(recorder.mutex);
            recorder.open = true;
        }
        recorder.changed.notify_all();
        recorder.waitFor([&] { return !recorder.sizes.empty(); });
    }
    ASSERT_EQ(recorder.images.size(), 2u);
    EXPECT_EQ(recorder.images[0].id, 1u);
    EXPECT_EQ(recorder.images[1].id, 20u);
    EXPECT_EQ(recorder.images[1].image.pixels[0], 20);
    ASSERT_EQ(recorder.sizes.size(), 1u);
    EXPECT_EQ(recorder.sizes[0].id, 20u);
}

TEST(PreviewWorker, StopsWithRequestsStillWaiting) {
    Recorder recorder;
    recorder.holdFirst = true;
    {
        PreviewWorker worker([&](PreviewResult r) { recorder.image(std::move(r)); },
                             [&](LibrarySizeResult s) { recorder.size(s); });
        worker.submit(requestFor(1, 10));
        recorder.waitFor([&] { return recorder.entered; });
        worker.submit(requestFor(2, 20));
        {
            std::lock_guard<std::mutex> lock(recorder.mutex);
            recorder.open = true;
        }
        recorder.changed.notify_all();
    }  // the destructor waits for the first and drops the second
    EXPECT_LE(recorder.images.size(), 2u);
    EXPECT_EQ(recorder.images.front().id, 1u);
}

}  // namespace
}  // namespace kvl
