#pragma once
// The walk every plain per-pixel operation shares: pixel (u, v) of a W x H image is the three
// bytes at offset 3 * (u * H + v), lines u outer, positions v inner.

#include <cstdint>

namespace kvl::reference {

// Calls pixel(u, v, rgb) for every pixel in storage order; rgb points at its three bytes.
template <typename PixelFn>
void forEachPixel(int width, int height, std::uint8_t* out, PixelFn pixel) {
    std::uint8_t* rgb = out;
    for (int u = 0; u < width; ++u) {
        for (int v = 0; v < height; ++v, rgb += 3) pixel(u, v, rgb);
    }
}

}  // namespace kvl::reference
