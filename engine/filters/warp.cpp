#include "engine/filters/warp.h"

#include <cstring>
#include <vector>

#include "engine/line_blocks.h"
#include "engine/scratch_memory.h"
#include "engine/vector_units.h"
#include "engine/wrapping_noise.h"

namespace kvl {

namespace {

// The source points of a line in 1/256 pixel, offset by 65536 * side so that they are never
// negative (a move is less than 256 * 256): p = 256 * coordinate + ((S >> 12) - 32760) * a / 128
// + 65536 * side, the division rounding towards zero.
KVL_LOOP_BODY void sourcesBody(const std::uint32_t* __restrict sumU,
                               const std::uint32_t* __restrict sumV, int u, int width, int height,
                               int amount, std::int32_t* __restrict pu,
                               std::int32_t* __restrict pv) {
    const std::int32_t lineBase = 256 * u + 65536 * width;
    for (int v = 0; v < height; ++v) {
        const std::int32_t cu = static_cast<std::int32_t>(sumU[v] >> 12) - 32760;
        const std::int32_t cv = static_cast<std::int32_t>(sumV[v] >> 12) - 32760;
        pu[v] = lineBase + cu * amount / 128;
        pv[v] = 256 * v + 65536 * height + cv * amount / 128;
    }
}

// wrap[k] = (k - 256) mod side for k < side + 513: a source's whole pixel lies within 256 of
// the pixel it is for, so its line (and the next) indexes this table.
std::vector<std::int32_t> wrapTable(int side) {
    std::vector<std::int32_t> table(static_cast<std::size_t>(side) + 513);
    for (int k = 0; k < static_cast<int>(table.size()); ++k) {
        table[k] = ((k - 256) % side + side) % side;
    }
    return table;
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
    const std::vector<std::int32_t> wrapU = wrapTable(width);
    const std::vector<std::int32_t> wrapV = wrapTable(height);
    const ScratchBuffer copy(bytes);
    std::memcpy(copy.data(), image.pixels.data(), bytes);
    const std::uint8_t* before = copy.data();
    std::uint8_t* pixels = image.pixels.data();
    const int amount = block.warpAmount;
    const std::size_t h = static_cast<std::size_t>(height);
    return forEachLineBlock(width, linesPerBlock(height), run, [&](int first, int end) {
        std::vector<std::uint32_t> sumU(h), sumV(h);
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(alongU.mostCells()));
        std::vector<std::int32_t> pu(h), pv(h);
        for (int u = first; u < end; ++u) {
            alongU.lineSums(u, rows.data(), sumU.data());
            alongV.lineSums(u, rows.data(), sumV.data());
            runLoopBody<sourcesBody>(sumU.data(), sumV.data(), u, width, height, amount, pu.data(),
                                     pv.data());
            std::uint8_t* out = pixels + 3 * h * static_cast<std::size_t>(u);
            for (int v = 0; v < height; ++v, out += 3) {
                // The whole pixels' distances from (u, v), -255..255, plus the tables' 256.
                const int iu = (pu[v] >> 8) - 256 * width - u + 256;
                const int iv = (pv[v] >> 8) - 256 * height - v + 256;
                const std::uint32_t fu = static_cast<std::uint32_t>(pu[v]) & 255;
                const std::uint32_t fv = static_cast<std::uint32_t>(pv[v]) & 255;
                const std::size_t u0 = static_cast<std::size_t>(wrapU[u + iu]) * h;
                const std::size_t u1 = static_cast<std::size_t>(wrapU[u + iu + 1]) * h;
                const std::size_t v0 = static_cast<std::size_t>(wrapV[v + iv]);
                const std::size_t v1 = static_cast<std::size_t>(wrapV[v + iv + 1]);
                const std::uint8_t* p00 = before + 3 * (u0 + v0);
                const std::uint8_t* p10 = before + 3 * (u1 + v0);
                const std::uint8_t* p01 = before + 3 * (u0 + v1);
                const std::uint8_t* p11 = before + 3 * (u1 + v1);
                const std::uint32_t w00 = (256 - fu) * (256 - fv), w10 = fu * (256 - fv);
                const std::uint32_t w01 = (256 - fu) * fv, w11 = fu * fv;
                for (int c = 0; c < 3; ++c) {
                    out[c] = static_cast<std::uint8_t>(
                        (p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11 + 32768) >> 16);
                }
            }
        }
    });
}

}  // namespace kvl
