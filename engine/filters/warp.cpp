#include "engine/filters/warp.h"

#include <cstring>
#include <vector>

#include "engine/line_blocks.h"
#include "engine/scratch_memory.h"
#include "engine/vector_units.h"
#include "engine/wrapping_noise.h"

namespace kvl {

namespace {

// The picture as it was, with a border of `border` pixels on every side that continues it as it
// wraps: padded pixel (U, V) is old pixel ((U - border) mod W, (V - border) mod H). A move is
// less than amount + 1 pixels, so with a border of amount + 1 every read of the mix lies inside
// and needs no wrapping of its own.
struct PaddedPicture {
    int border;
    int positions;  // H + 2 * border: the padded line's length
    std::vector<std::uint8_t> bytes;
};

PaddedPicture padded(const std::uint8_t* pixels, int width, int height, int border) {
    PaddedPicture picture{border, height + 2 * border, {}};
    const int lines = width + 2 * border;
    const std::size_t lineBytes = 3 * static_cast<std::size_t>(picture.positions);
    picture.bytes.resize(lineBytes * lines);
    for (int line = 0; line < lines; ++line) {
        const std::uint8_t* from = pixels + 3 * static_cast<std::size_t>(height) *
                                                ((line - border % width + width) % width);
        std::uint8_t* to = picture.bytes.data() + lineBytes * line;
        // The line itself in one piece, then the borders before and after it.
        std::memcpy(to + 3 * static_cast<std::size_t>(border), from,
                    3 * static_cast<std::size_t>(height));
        for (int p = 0; p < border; ++p) {
            std::memcpy(to + 3 * p, from + 3 * ((p - border % height + height) % height), 3);
            const int after = border + height + p;
            std::memcpy(to + 3 * after, from + 3 * (p % height), 3);
        }
    }
    return picture;
}

// One line's sources: for each position the byte offset, in the padded picture, of the first
// of the four pixels its mix reads, and its weights in 1/256 pixel. The move along each side is
// ((S >> 12) - 32760) * amount / 128 in 1/256 pixel, the division rounding towards zero; the
// point is taken with 65536 * side added so that the shift is a floor.
KVL_LOOP_BODY void sourcesBody(const std::uint32_t* __restrict sumU,
                               const std::uint32_t* __restrict sumV, int u, int width, int height,
                               int amount, int border, int positions,
                               std::int32_t* __restrict offset, std::int32_t* __restrict fu,
                               std::int32_t* __restrict fv) {
    const std::int32_t lineBase = 256 * u + 65536 * width;
    const std::int32_t positionBase = 65536 * height;
    for (int v = 0; v < height; ++v) {
        const std::int32_t cu = static_cast<std::int32_t>(sumU[v] >> 12) - 32760;
        const std::int32_t cv = static_cast<std::int32_t>(sumV[v] >> 12) - 32760;
        const std::int32_t pu = lineBase + cu * amount / 128;
        const std::int32_t pv = 256 * v + positionBase + cv * amount / 128;
        const std::int32_t line = (pu >> 8) - 256 * width + border;
        const std::int32_t position = (pv >> 8) - 256 * height + border;
        offset[v] = 3 * (line * positions + position);
        fu[v] = pu & 255;
        fv[v] = pv & 255;
    }
}

// Line u of the warped picture: each pixel the bilinear mix of the four pixels around its
// source, rounded half up.
void mixLine(const std::uint8_t* __restrict before, int positions,
             const std::int32_t* __restrict offset, const std::int32_t* __restrict fu,
             const std::int32_t* __restrict fv, int height, std::uint8_t* __restrict out) {
    const std::size_t nextLine = 3 * static_cast<std::size_t>(positions);
    for (int v = 0; v < height; ++v, out += 3) {
        const std::uint8_t* p00 = before + offset[v];
        const std::uint8_t* p10 = p00 + nextLine;
        const std::uint32_t a = static_cast<std::uint32_t>(fu[v]);
        const std::uint32_t b = static_cast<std::uint32_t>(fv[v]);
        const std::uint32_t w00 = (256 - a) * (256 - b), w10 = a * (256 - b);
        const std::uint32_t w01 = (256 - a) * b, w11 = a * b;
        for (int c = 0; c < 3; ++c) {
            out[c] = static_cast<std::uint8_t>(
                (p00[c] * w00 + p10[c] * w10 + p00[c + 3] * w01 + p10[c + 3] * w11 + 32768) >> 16);
        }
    }
}

}  // namespace

bool applyWarp(const WarpParams& block, ImageBuffer& image, const LineRun& run) {
    const int width = image.width;
    const int height = image.height;
    const std::size_t bytes =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Amount 0 moves nothing: every pixel mixes itself with weight 65536, its own value.
    if (bytes == 0 || image.pixels.size() < bytes || block.warpAmount == 0) {
        return !run.cancelled();
    }
    const std::uint32_t seed = block.warpSeed;
    const WrappingNoiseField alongU(seed + 65536, block.warpCells, block.warpOctaves, 128, width,
                                    height);
    const WrappingNoiseField alongV(seed + 131072, block.warpCells, block.warpOctaves, 128, width,
                                    height);
    const int amount = block.warpAmount;
    const PaddedPicture before = padded(image.pixels.data(), width, height, amount + 1);
    std::uint8_t* pixels = image.pixels.data();
    const std::size_t h = static_cast<std::size_t>(height);
    return forEachLineBlock(width, linesPerBlock(height), run, [&](int first, int end) {
        std::vector<std::uint32_t> sumU(h), sumV(h);
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(alongU.mostCells()));
        std::vector<std::int32_t> offset(h), fu(h), fv(h);
        for (int u = first; u < end; ++u) {
            alongU.lineSums(u, rows.data(), sumU.data());
            alongV.lineSums(u, rows.data(), sumV.data());
            runLoopBody<sourcesBody>(sumU.data(), sumV.data(), u, width, height, amount,
                                     before.border, before.positions, offset.data(), fu.data(),
                                     fv.data());
            mixLine(before.bytes.data(), before.positions, offset.data(), fu.data(), fv.data(),
                    height, pixels + 3 * h * static_cast<std::size_t>(u));
        }
    });
}

}  // namespace kvl
