/*
 * Recolours an image in place, each pixel from its own bytes alone. Levels, threshold and colorize
 * first work out their integer arithmetic once for the 256 possible inputs, then the image pass
 * only looks results up; invert computes each byte directly. The passes share one helper that
 * splits the buffer into blocks of whole lines and hands back the line runner's result.
 */
#include "engine/filters/point_filters.h"

#include <algorithm>
#include <cstddef>

#include "engine/line_blocks.h"
#include "engine/vector_units.h"

namespace kvl {

namespace {

// Calls body(bytes, count) on the image's bytes, by blocks of lines: each byte reads only itself,
// so the filter works in place without a copy.
template <typename Body>
bool forEachByteBlock(ImageBuffer& image, const LineRun& run, const Body& body) {
    // A storage line here is `height` pixels long and there are `width` of them. Blocks hold whole
    // lines, so each starts on a pixel and its count is a multiple of 3, which colorize relies on.
    const std::size_t height = image.height;
    // A buffer too short for its stated size is left as it is, and counts as done unless the run
    // was cancelled.
    if (image.pixels.size() < 3 * height * image.width) return !run.cancelled();
    std::uint8_t* pixels = image.pixels.data();
    return forEachLineBlock(image.width, linesPerBlock(image.height), run, [&](int first, int end) {
        body(pixels + 3 * height * first, 3 * height * (end - first));
    });
}

bool applyByteTable(const std::array<std::uint8_t, 256>& table, ImageBuffer& image,
                    const LineRun& run) {
    return forEachByteBlock(image, run, [&table](std::uint8_t* p, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) p[k] = table[p[k]];
    });
}

KVL_LOOP_BODY void invertBytes(std::uint8_t* p, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) p[k] = static_cast<std::uint8_t>(255 - p[k]);
}

}  // namespace

std::array<std::uint8_t, 256> levelsTable(const LevelsParams& block) {
    // At half the input range the white share is a / 256, so 128 gives a straight line and 192
    // gives three quarters. A midtone of 0 would make `den` zero at t == range, hence the minimum
    // of 1.
    const int a = std::max(1, int{block.levelsMidtone});
    const int b = 256 - a;
    const int black = block.levelsInBlack;
    // With white at or below black there is no range to divide by: inputs above black get the
    // white output, the others the black one.
    const bool step = block.levelsInWhite <= black;
    const int range = step ? 1 : block.levelsInWhite - black;
    std::array<std::uint8_t, 256> table;
    for (int x = 0; x < 256; ++x) {
        const int t = step ? int{x > black} : std::clamp(x - black, 0, range);
        const int num = a * t;
        const int den = num + b * (range - t);
        table[x] = static_cast<std::uint8_t>(
            (block.levelsOutBlack * (den - num) + block.levelsOutWhite * num + den / 2) / den);
    }
    return table;
}

std::array<std::uint8_t, 256> thresholdTable(const ThresholdParams& block) {
    const int level = block.thresholdLevel;
    const int soft = block.thresholdSoftness;
    std::array<std::uint8_t, 256> table;
    for (int x = 0; x < 256; ++x) {
        int y = x >= level ? 255 : 0;
        if (soft > 0) {
            // The ramp is `soft` levels wide and centred on `level`, rounded to nearest. For level
            // 128 and softness 10, x = 123 gives 10 / 20 = 0, x = 128 gives 2560 / 20 = 128 and x
            // = 133 gives 5110 / 20 = 255.
            const int n = 255 * (2 * (x - level) + soft) + soft;
            y = n <= 0 ? 0 : std::min(255, n / (2 * soft));
        }
        table[x] = static_cast<std::uint8_t>(y);
    }
    return table;
}

std::array<std::uint8_t, 3 * 256> colorizeTable(const ColorizeParams& block) {
    const std::uint8_t dark[3] = {block.colorizeDarkRed, block.colorizeDarkGreen,
                                  block.colorizeDarkBlue};
    const std::uint8_t middle[3] = {block.colorizeMiddleRed, block.colorizeMiddleGreen,
                                    block.colorizeMiddleBlue};
    const std::uint8_t light[3] = {block.colorizeLightRed, block.colorizeLightGreen,
                                   block.colorizeLightBlue};
    const bool throughMiddle = block.colorizeMiddleOn == 1;
    // Keeps both segments at least one level wide, so neither division below is by zero.
    const int at = std::clamp(int{block.colorizeMiddleAt}, 1, 254);
    std::array<std::uint8_t, 3 * 256> table;
    for (int y = 0; y < 256; ++y) {
        // The segment y falls in: its ends' colours, y's place in it and its width.
        const std::uint8_t* from = dark;
        const std::uint8_t* to = light;
        int part = y;
        int width = 255;
        if (throughMiddle && y < at) {
            to = middle;
            width = at;
        } else if (throughMiddle) {
            from = middle;
            part = y - at;
            width = 255 - at;
        }
        for (int c = 0; c < 3; ++c) {
            table[3 * y + c] = static_cast<std::uint8_t>(
                (from[c] * (width - part) + to[c] * part + width / 2) / width);
        }
    }
    return table;
}

bool applyLevels(const LevelsParams& block, ImageBuffer& image, const LineRun& run) {
    // The table is a temporary that lasts until this statement ends, so the blocks must be
    // finished with it by then.
    return applyByteTable(levelsTable(block), image, run);
}

bool applyInvert(ImageBuffer& image, const LineRun& run) {
    return forEachByteBlock(
        image, run, [](std::uint8_t* p, std::size_t count) { runLoopBody<invertBytes>(p, count); });
}

bool applyThreshold(const ThresholdParams& block, ImageBuffer& image, const LineRun& run) {
    return applyByteTable(thresholdTable(block), image, run);
}

bool applyColorize(const ColorizeParams& block, ImageBuffer& image, const LineRun& run) {
    const std::array<std::uint8_t, 3 * 256> table = colorizeTable(block);
    return forEachByteBlock(image, run, [&table](std::uint8_t* p, std::size_t count) {
        for (std::size_t k = 0; k < count; k += 3) {
            const std::uint8_t* colour =
                &table[3 * ((77 * p[k] + 150 * p[k + 1] + 29 * p[k + 2]) >> 8)];
            p[k] = colour[0];
            p[k + 1] = colour[1];
            p[k + 2] = colour[2];
        }
    });
}

}  // namespace kvl
