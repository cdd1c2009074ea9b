#include "engine/reference/warp.h"

#include <vector>

#include "engine/reference/pixel_loop.h"
#include "engine/reference/wrapping_noise.h"

namespace kvl::reference {

namespace {

// The move of one component in 1/256 pixel: the field's mean about its middle, times the
// amount, divided by 128 rounding towards zero.
int move(std::int32_t sum, int amount) {
    const int centred = (sum >> 12) - 32760;
    return centred * amount / 128;
}

// floor(p / 256) and p - 256 * floor(p / 256) for any p.
void split(int p, int& whole, int& part) {
    whole = p >= 0 ? p / 256 : -((-p + 255) / 256);
    part = p - 256 * whole;
}

int wrap(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

}  // namespace

void applyWarp(const WarpParams& block, ImageBuffer& image) {
    const int width = image.width;
    const int height = image.height;
    const std::size_t bytes =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes == 0 || image.pixels.size() < bytes) return;
    const std::vector<std::uint8_t> before(image.pixels.begin(), image.pixels.begin() + bytes);
    const std::uint32_t seed = block.warpSeed;
    const WrappingNoise alongU =
        wrappingNoise(seed + 65536, block.warpCells, block.warpOctaves, 128);
    const WrappingNoise alongV =
        wrappingNoise(seed + 131072, block.warpCells, block.warpOctaves, 128);
    const int amount = block.warpAmount;
    forEachPixel(width, height, image.pixels.data(), [&](int u, int v, std::uint8_t* rgb) {
        const int pu = 256 * u + move(wrappingNoiseSum(alongU, u, v, width, height), amount);
        const int pv = 256 * v + move(wrappingNoiseSum(alongV, u, v, width, height), amount);
        int iu = 0, fu = 0, iv = 0, fv = 0;
        split(pu, iu, fu);
        split(pv, iv, fv);
        const int u0 = wrap(iu, width), u1 = wrap(iu + 1, width);
        const int v0 = wrap(iv, height), v1 = wrap(iv + 1, height);
        auto old = [&](int uu, int vv, int c) {
            return static_cast<int>(before[3 * (static_cast<std::size_t>(uu) * height + vv) + c]);
        };
        for (int c = 0; c < 3; ++c) {
            const int mixed = old(u0, v0, c) * (256 - fu) * (256 - fv) +
                              old(u1, v0, c) * fu * (256 - fv) + old(u0, v1, c) * (256 - fu) * fv +
                              old(u1, v1, c) * fu * fv + 32768;
            rgb[c] = static_cast<std::uint8_t>(mixed >> 16);
        }
    });
}

}  // namespace kvl::reference
