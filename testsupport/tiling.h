#pragma once
// For the tests of pictures that tile: the largest step between neighbouring pixels inside a
// picture, and across its wrap (from its last line to its first, from its last position to its
// first). A picture that tiles is as smooth across the wrap as inside; one that does not shows
// a seam there.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kvl {

struct Steps {
    int largestAlongU = 0;       // between lines u and u + 1, inside the picture
    int largestAlongV = 0;       // between positions v and v + 1, inside the picture
    int acrossLastLine = 0;      // between line W - 1 and line 0
    int acrossLastPosition = 0;  // between position H - 1 and position 0
};

// Over every channel of a W x H picture (pixel (u, v) at 3 * (u * H + v)).
inline Steps stepsOfPicture(const std::vector<std::uint8_t>& pixels, int width, int height) {
    auto at = [&](int u, int v, int c) {
        return static_cast<int>(pixels[3 * (static_cast<std::size_t>(u) * height + v) + c]);
    };
    Steps steps;
    for (int u = 0; u < width; ++u) {
        for (int v = 0; v < height; ++v) {
            for (int c = 0; c < 3; ++c) {
                const int alongU = std::abs(at((u + 1) % width, v, c) - at(u, v, c));
                const int alongV = std::abs(at(u, (v + 1) % height, c) - at(u, v, c));
                int& u1 = u + 1 == width ? steps.acrossLastLine : steps.largestAlongU;
                int& v1 = v + 1 == height ? steps.acrossLastPosition : steps.largestAlongV;
                u1 = std::max(u1, alongU);
                v1 = std::max(v1, alongV);
            }
        }
    }
    return steps;
}

}  // namespace kvl
