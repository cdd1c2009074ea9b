#include "engine/reference/point_filters.h"

#include <algorithm>
#include <cstddef>

namespace kvl::reference {

namespace {

std::size_t imageBytes(const ImageBuffer& image) {
    const std::size_t bytes = 3 * static_cast<std::size_t>(image.width) * image.height;
    return image.pixels.size() < bytes ? 0 : bytes;
}

// The mix of a and b, b weighing `part` of `whole`, rounded half up (whole > 0).
int mix(int a, int b, int part, int whole) {
    return (a * (whole - part) + b * part + whole / 2) / whole;
}

}  // namespace

std::uint8_t levelsByte(const LevelsParams& block, int x) {
    const int a = block.levelsMidtone == 0 ? 1 : block.levelsMidtone;
    const int b = 256 - a;
    int d = 1;
    int t = x > block.levelsInBlack ? 1 : 0;
    if (block.levelsInWhite > block.levelsInBlack) {
        d = block.levelsInWhite - block.levelsInBlack;
        t = std::min(d, std::max(0, x - block.levelsInBlack));
    }
    const int num = a * t;
    const int den = a * t + b * (d - t);
    const int y = (block.levelsOutBlack * (den - num) + block.levelsOutWhite * num + den / 2) / den;
    return static_cast<std::uint8_t>(y);
}

void applyLevels(const LevelsParams& block, ImageBuffer& image) {
    const std::size_t bytes = imageBytes(image);
    for (std::size_t k = 0; k < bytes; ++k) image.pixels[k] = levelsByte(block, image.pixels[k]);
}

void applyInvert(ImageBuffer& image) {
    const std::size_t bytes = imageBytes(image);
    for (std::size_t k = 0; k < bytes; ++k) {
        image.pixels[k] = static_cast<std::uint8_t>(255 - image.pixels[k]);
    }
}

std::uint8_t thresholdByte(const ThresholdParams& block, int x) {
    const int level = block.thresholdLevel;
    const int softness = block.thresholdSoftness;
    if (softness == 0) return x >= level ? 255 : 0;
    const int n = 255 * (2 * (x - level) + softness) + softness;
    if (n <= 0) return 0;
    return static_cast<std::uint8_t>(std::min(255, n / (2 * softness)));
}

void applyThreshold(const ThresholdParams& block, ImageBuffer& image) {
    const std::size_t bytes = imageBytes(image);
    for (std::size_t k = 0; k < bytes; ++k) {
        image.pixels[k] = thresholdByte(block, image.pixels[k]);
    }
}

void colorizePixel(const ColorizeParams& block, std::uint8_t* rgb) {
    const int y = (77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) >> 8;
    const int dark[3] = {block.colorizeDarkRed, block.colorizeDarkGreen, block.colorizeDarkBlue};
    const int middle[3] = {block.colorizeMiddleRed, block.colorizeMiddleGreen,
                           block.colorizeMiddleBlue};
    const int light[3] = {block.colorizeLightRed, block.colorizeLightGreen,
                          block.colorizeLightBlue};
    const int p = std::min(254, std::max(1, int{block.colorizeMiddleAt}));
    for (int k = 0; k < 3; ++k) {
        int c;
        if (block.colorizeMiddleOn != 1) {
            c = mix(dark[k], light[k], y, 255);
        } else if (y < p) {
            c = mix(dark[k], middle[k], y, p);
        } else {
            c = mix(middle[k], light[k], y - p, 255 - p);
        }
        rgb[k] = static_cast<std::uint8_t>(c);
    }
}

void applyColorize(const ColorizeParams& block, ImageBuffer& image) {
    const std::size_t bytes = imageBytes(image);
    for (std::size_t k = 0; k < bytes; k += 3) colorizePixel(block, image.pixels.data() + k);
}

}  // namespace kvl::reference
