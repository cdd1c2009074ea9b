#include "cli/render_watch.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/work_time.h"
#include "files/duration_text.h"
#include "files/png_file.h"
#include "files/write_cost.h"

namespace kvl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto ProgressInterval = std::chrono::milliseconds(100);

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The line's own characters are overwritten in place: back to its start, clear to its end.
constexpr const char* ReturnAndClear = "\r\x1b[K";

}  // namespace

bool showsProgressLine(bool errIsTerminal, double elapsedSeconds) {
    return errIsTerminal && elapsedSeconds >= ProgressLineAfterSeconds;
}

std::string progressLine(int done, int total, double expectedSeconds, int written) {
    std::string line = "kvl: " + std::to_string(done) + " of " + std::to_string(total) +
                       (total == 1 ? " texture done" : " textures done");
    if (written >= 0) line += ", " + std::to_string(written) + " written";
    if (expectedSeconds > TellExpectedTimeFrom) {
        line += ", ";
        line += aboutDuration(expectedSeconds);
        line += " in all";
    }
    return line;
}

bool pastTimeLimit(const RenderWatch& watch) {
    return watch.timeoutSeconds > 0 && secondsSince(watch.start) >= watch.timeoutSeconds;
}

std::optional<Clock::time_point> timeLimitEnd(const RenderWatch& watch) {
    if (watch.timeoutSeconds <= 0 || watch.timeoutSeconds >= 1e9) return std::nullopt;
    return watch.start + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(watch.timeoutSeconds));
}

std::string stoppedMessage(double timeoutSeconds) {
    // The shortest decimal that reads back as the limit, so that no digit of it is rounded
    // away: a limit of 1.0000001 seconds is not "1 seconds".
    char number[64];
    const std::to_chars_result written =
        std::to_chars(number, number + sizeof number, timeoutSeconds);
    return "Stopped after " + std::string(number, written.ptr) +
           (timeoutSeconds == 1 ? " second." : " seconds.");
}

RenderCost renderCost(std::span<const Texture* const> textures, bool pictures) {
    RenderCost cost;
    cost.generate = estimateSeconds(textures);
    double bytes = 0;
    for (const Texture* texture : textures) {
        const int width = texture->image.width;
        const int height = texture->image.height;
        const double pixels = static_cast<double>(width) * height;
        if (pictures) {
            const double encode = estimatePngSeconds(width, height);
            cost.encode += encode;
            cost.longestEncode = std::max(cost.longestEncode, encode);
            ++cost.pictures;
        }
        bytes += pictures ? PngBytesPerPixel * pixels : 3 * pixels;
    }
    // A picture per texture, or one file of image bytes.
    cost.write = estimateWriteSeconds(pictures ? textures.size() : 1, bytes);
    return cost;
}

double expectedRenderSeconds(const RenderCost& cost, int threads) {
    const double made = cost.generate + cost.encode;
    if (threads == 1) return ProcessStartSeconds + made + cost.write;
    const double shared = expectedWallSeconds(made, threads);
    // The threads that run, and the pictures each makes.
    const double running = threads > 0 ? std::min(threads, usableCpus()) : usableCpus();
    const double perThread = std::max(1.0, cost.pictures / running);
    const double lastPictures = cost.pictures > 0 ? cost.longestEncode / perThread : 0.0;
    return ProcessStartSeconds + ThreadPoolStartSeconds +
           std::max(shared + lastPictures, cost.longestEncode) + cost.write;
}

bool runWatched(int total, double expected, bool countsWritten, const RenderWatch& watch,
                std::ostream& err, const std::function<bool(WorkControl& control)>& work,
                WorkControl& control) {
    if (pastTimeLimit(watch)) control.cancel();
    std::mutex mutex;
    std::condition_variable wake;
    bool ended = false;
    std::string shownLine;
    // The watcher cancels the work when its time is up and redraws the progress line; the
    // work runs on this thread.
    std::thread watcher([&] {
        // A limit beyond any render's length (or infinite) is no limit to wake up for.
        const bool limited = watch.timeoutSeconds > 0 && watch.timeoutSeconds < 1e9;
        const auto deadline =
            watch.start + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(limited ? watch.timeoutSeconds : 0));
        std::unique_lock<std::mutex> lock(mutex);
        while (!ended) {
            auto next = Clock::now() + ProgressInterval;
            if (limited) next = std::min(next, deadline);
            wake.wait_until(lock, next, [&] { return ended; });
            if (ended) break;
            if (pastTimeLimit(watch)) control.cancel();
            if (!showsProgressLine(watch.errIsTerminal, secondsSince(watch.start))) continue;
            std::string line = progressLine(control.done(), total, expected,
                                            countsWritten ? control.written() : -1);
            if (line == shownLine) continue;
            err << ReturnAndClear << line << std::flush;
            shownLine = std::move(line);
        }
    });
    const bool completed = work(control);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
    }
    wake.notify_all();
    watcher.join();
    if (!shownLine.empty()) err << ReturnAndClear << std::flush;
    if (pastTimeLimit(watch)) control.cancel();
    return completed && !control.cancelled();
}

bool generateWatched(TextureLibrary& library, const RenderWatch& watch, std::ostream& err,
                     GenerateBatch generate) {
    const int count = library.size();
    std::vector<Texture*> textures;
    for (int i = 0; i < count; ++i) textures.push_back(&library.at(i));
    const std::vector<const Texture*> estimated(textures.begin(), textures.end());
    const double expected = expectedWallSeconds(estimateSeconds(estimated), watch.threads);
    WorkControl control;
    return runWatched(
        count, expected, false, watch, err,
        [&](WorkControl& c) { return generate(textures, &c, watch.threads); }, control);
}

}  // namespace kvl
