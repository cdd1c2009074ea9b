/*
 * Draws a brick wall or a repeated colour ramp, one line of the layer at a time. Each constructor
 * works out in advance what depends only on the position along a line: the brick columns, or the
 * scaled coordinates and the palette. The lines() methods then add what depends on the line number
 * and write 3 * height bytes per line, with line first at out. They change no member and carry
 * nothing from one call to the next, so a picture may be drawn in separate ranges of lines with
 * the same result.
 */
#include "engine/generators/bricks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/format_hash.h"
#include "engine/vector_units.h"

namespace kvl {

namespace {

// The positions of a line fall into bricks the same way in every unshifted row, and in every
// shifted one: each position's column, or -1 in a joint, is worked out once per kind of row.
class BricksLines final : public LineGenerator {
  public:
    BricksLines(int width, int height, const BricksParams& block)
        : width_(width),
          height_(height),
          rows_(block.bricksRows == 0 ? 1 : block.bricksRows),
          mortarWidth_(block.bricksMortarWidth),
          variation_(block.bricksVariation),
          seed_(block.bricksSeed),
          brick_{block.bricksRed, block.bricksGreen, block.bricksBlue},
          mortar_{block.bricksMortarRed, block.bricksMortarGreen, block.bricksMortarBlue} {
        // Positions are counted in units that make one brick 256 * height long and one pixel 256 *
        // n, so the offset, in 256ths of a brick, and the joint stay whole numbers. With height
        // 64, n 4 and mortar 2, a brick is 16384 units and its joint 2048, which is two pixels. A
        // count of 0 is taken as 1, since the remainder by n below would otherwise divide by zero.
        const std::int64_t n = block.bricksAcross == 0 ? 1 : block.bricksAcross;
        const std::int64_t H = height, brickLength = 256 * static_cast<std::int64_t>(height);
        const std::int64_t joint = 256 * n * mortarWidth_;
        for (int shifted = 0; shifted < 2; ++shifted) {
            std::vector<std::int16_t>& columns = columns_[shifted];
            columns.resize(static_cast<std::size_t>(height));
            const std::int64_t shift = shifted * static_cast<std::int64_t>(block.bricksOffset) * H;
            for (int v = 0; v < height; ++v) {
                const std::int64_t position = 256 * n * v + shift;
                const std::int64_t into = position % brickLength;
                // The remainder by n gives a brick cut by the far edge the column of the one at
                // the near edge, so both parts get the same colour. If the joint is at least a
                // brick long, every entry is -1.
                columns[v] = into < joint ? std::int16_t{-1}
                                          : static_cast<std::int16_t>((position / brickLength) % n);
            }
        }
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t h = static_cast<std::size_t>(height_);
        // Every line of a row outside its joint is the same: the first is drawn, the others
        // copy the line before them.
        std::int64_t drawnRow = -1;
        for (int u = first; u < end; ++u, out += 3 * h) {
            const std::int64_t along = static_cast<std::int64_t>(u) * rows_;
            const std::int64_t row = along / width_;
            // Both sides are scaled by the row count, which avoids rounding the row's start. With
            // width 64, 4 rows and mortar 2, u * 4 % 64 < 8 holds for the first two lines of each
            // row of 16.
            if (along % width_ < static_cast<std::int64_t>(mortarWidth_) * rows_) {
                fill(out, mortar_, h);
                drawnRow = -1;
                continue;
            }
            // The first line of a call never matches -1, so the copy cannot read before the start
            // of out.
            if (row == drawnRow) {
                std::memcpy(out, out - 3 * h, 3 * h);
                continue;
            }
            drawnRow = row;
            const std::vector<std::int16_t>& columns = columns_[row % 2];
            int lastColumn = -1;
            std::uint8_t colour[3] = {};
            for (std::size_t v = 0; v < h; ++v) {
                const int column = columns[v];
                const std::uint8_t* rgb = mortar_;
                if (column >= 0) {
                    // A column's colour is hashed once and kept until the column changes, also
                    // across a joint.
                    if (column != lastColumn) {
                        brickColour(column, static_cast<std::uint32_t>(row), colour);
                        lastColumn = column;
                    }
                    rgb = colour;
                }
                out[3 * v] = rgb[0];
                out[3 * v + 1] = rgb[1];
                out[3 * v + 2] = rgb[2];
            }
        }
    }

  private:
    void brickColour(int column, std::uint32_t row, std::uint8_t* colour) const {
        const std::int32_t e = static_cast<std::int32_t>(
            formatHash3(seed_, static_cast<std::uint32_t>(column), row) >> 24);
        // The top hash byte e spreads the shift around zero: with variation 100, e = 0 gives -100,
        // 128 gives 0 and 255 gives 99. All three channels get the same shift, then are clamped
        // separately.
        const std::int32_t delta = ((e * variation_) >> 7) - variation_;
        for (int i = 0; i < 3; ++i) {
            const std::int32_t c = brick_[i] + delta;
            colour[i] = static_cast<std::uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c);
        }
    }

    static void fill(std::uint8_t* out, const std::uint8_t* rgb, std::size_t count) {
        for (std::size_t v = 0; v < count; ++v) std::memcpy(out + 3 * v, rgb, 3);
    }

    int width_;
    int height_;
    std::int64_t rows_;
    std::int32_t mortarWidth_;
    std::int32_t variation_;
    std::uint32_t seed_;
    std::uint8_t brick_[3];
    std::uint8_t mortar_[3];
    std::vector<std::int16_t> columns_[2];
};

// The ramp's level from the position z (0..511) within a repeat.
KVL_LOOP_BODY std::int32_t rampLevel(std::int32_t z, bool mirror) {
    // Mirrored, the level climbs 0..255 and falls back, with 255 at both z = 255 and 256;
    // otherwise it climbs once, two steps of z to a level.
    return mirror ? (z < 256 ? z : 511 - z) : z >> 1;
}

// Straight bands: the position along the line is a table, the one across it a constant (with
// its sign, and the 2^18 that keeps the sum positive).
KVL_LOOP_BODY void straightLevelsBody(int height, const std::int32_t* x, std::int32_t y,
                                      bool mirror, std::uint8_t* levels) {
    for (int v = 0; v < height; ++v) {
        // A repeat is 1024 units of x or y here, halved to 512. The added 2^18 is 256 whole
        // repeats, so the mask removes it and the bands do not move.
        levels[v] = static_cast<std::uint8_t>(rampLevel(((x[v] + y) >> 1) & 511, mirror));
    }
}

// Rings: the squared distance along the line is a table, the one across it a constant; both
// are exact integers, and so is their sum (below 2^37).
KVL_LOOP_BODY void ringLevelsBody(int height, const double* xx, double yy, bool mirror,
                                  std::uint8_t* levels) {
    for (int v = 0; v < height; ++v) {
        // The root is below 2^19, within 32 bits.
        const std::int32_t d = static_cast<std::int32_t>(std::sqrt(xx[v] + yy));
        levels[v] = static_cast<std::uint8_t>(rampLevel(d & 511, mirror));
    }
}

// The doubled coordinate c (0 .. 2 (side - 1)) of a position, measured from the middle for
// rings, scaled to 512ths of a repeat: below 2^18.
std::int32_t scaledCoordinate(int position, int side, bool rings, std::int64_t repeats) {
    std::int64_t c = 2 * static_cast<std::int64_t>(position);
    // Pixel centres at equal distances from the middle get the same value: with side 32, positions
    // 15 and 16 both give 1, and 0 and 31 both give 31.
    if (rings) c = std::llabs(c + 1 - side);
    return static_cast<std::int32_t>(512 * repeats * c / side);
}

class GradientLines final : public LineGenerator {
  public:
    // Shape 2 selects rings and shape 1 reverses the slant; every other shape gives plain straight
    // bands. Only a mirror value of exactly 1 mirrors.
    GradientLines(int width, int height, const GradientParams& block)
        : width_(width),
          height_(height),
          rings_(block.gradientShape == 2),
          falling_(block.gradientShape == 1),
          mirror_(block.gradientMirror == 1),
          down_(block.gradientDown) {
        const std::int64_t A[3] = {block.gradientRedA, block.gradientGreenA, block.gradientBlueA};
        const std::int64_t B[3] = {block.gradientRedB, block.gradientGreenB, block.gradientBlueB};
        for (int level = 0; level < 256; ++level) {
            for (int i = 0; i < 3; ++i) {
                // Adding 127 rounds to nearest, and levels 0 and 255 give exactly colours A and B.
                // From 0 to 100, level 127 is (12700 + 127) / 255 = 50.
                palette_[level][i] =
                    static_cast<std::uint8_t>((A[i] * (255 - level) + B[i] * level + 127) / 255);
            }
        }
        const std::size_t h = static_cast<std::size_t>(height);
        x_.resize(h);
        if (rings_) xx_.resize(h);
        for (int v = 0; v < height; ++v) {
            x_[v] = scaledCoordinate(v, height, rings_, block.gradientAcross);
            // The cast comes before the product because the square can exceed 32 bits.
            if (rings_) xx_[v] = static_cast<double>(x_[v]) * x_[v];
        }
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t h = static_cast<std::size_t>(height_);
        std::vector<std::uint8_t> levels(h);
        for (int u = first; u < end; ++u, out += 3 * h) {
            const std::int32_t y = scaledCoordinate(u, width_, rings_, down_);
            if (rings_) {
                runLoopBody<ringLevelsBody>(height_, xx_.data(), static_cast<double>(y) * y,
                                            mirror_, levels.data());
            } else {
                runLoopBody<straightLevelsBody>(height_, x_.data(),
                                                (falling_ ? -y : y) + (std::int32_t{1} << 18),
                                                mirror_, levels.data());
            }
            for (std::size_t v = 0; v < h; ++v) std::memcpy(out + 3 * v, palette_[levels[v]], 3);
        }
    }

  private:
    int width_;
    int height_;
    bool rings_;
    bool falling_;
    bool mirror_;
    std::int64_t down_;
    std::uint8_t palette_[256][3];
    std::vector<std::int32_t> x_;
    std::vector<double> xx_;
};

}  // namespace

std::unique_ptr<LineGenerator> prepareBricks(int width, int height, const BricksParams& block) {
    return std::make_unique<BricksLines>(width, height, block);
}

std::unique_ptr<LineGenerator> prepareGradient(int width, int height, const GradientParams& block) {
    return std::make_unique<GradientLines>(width, height, block);
}

}  // namespace kvl
