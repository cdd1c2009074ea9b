/*
 * Draws a noise layer line by line and turns integer sums into bytes. The constructor builds one
 * field per distinct seed and records in source_ which field each colour channel uses. For each
 * line, lines() takes the sums of every field, maps them to that field's plane of bytes, and then
 * interleaves the three chosen planes. The scratch buffers are local to each call.
 */
#include "engine/generators/tiling_noise.h"

#include <vector>

#include "engine/generators/channels.h"
#include "engine/vector_units.h"
#include "engine/wrapping_noise.h"

namespace kvl {

namespace {

// clamp(((S >> 12) * 383 >> 16) - 63): (S >> 12) * 383 is at most 25,094,160.
KVL_LOOP_BODY void levelsBody(const std::uint32_t* __restrict sum, int height,
                              std::uint8_t* __restrict bytes) {
    for (int v = 0; v < height; ++v) {
        // The cast to signed comes before the subtraction, so dark values go below 0 and clamp
        // instead of wrapping. With S >> 12 = 32760 the product is 12,547,080, the shift gives 191
        // and the level is 128.
        const std::int32_t level = static_cast<std::int32_t>(((sum[v] >> 12) * 383) >> 16) - 63;
        bytes[v] = static_cast<std::uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
    }
}

class TilingNoiseLines final : public LineGenerator {
  public:
    TilingNoiseLines(int width, int height, const TilingNoiseParams& block) : height_(height) {
        const int seeds[3] = {block.tilingNoiseSeedRed, block.tilingNoiseSeedGreen,
                              block.tilingNoiseSeedBlue};
        for (int c = 0; c < 3; ++c) {
            // Since e < c, source_[e] is already set. Seeds 5, 5, 6 give source_ = 0, 0, 1 and two
            // fields.
            if (const int e = firstWithSetting(seeds, c); e < c) {
                source_[c] = source_[e];
                continue;
            }
            source_[c] = static_cast<int>(fields_.size());
            // Stream 0: the seed word is the seed itself.
            fields_.emplace_back(static_cast<std::uint32_t>(seeds[c]), block.tilingNoiseCells,
                                 block.tilingNoiseOctaves, block.tilingNoiseRoughness, width,
                                 height);
        }
    }

    // The first field alone sizes rows: the fields differ only in seed.
    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t h = static_cast<std::size_t>(height_);
        std::vector<std::uint32_t> sum(h);
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(fields_.front().mostCells()));
        std::vector<std::uint8_t> planes(fields_.size() * h);
        auto plane = [&](int c) {
            return planes.data() + static_cast<std::size_t>(source_[c]) * h;
        };
        for (int u = first; u < end; ++u, out += 3 * h) {
            for (std::size_t k = 0; k < fields_.size(); ++k) {
                fields_[k].lineSums(u, rows.data(), sum.data());
                runLoopBody<levelsBody>(sum.data(), height_, planes.data() + k * h);
            }
            interleaveChannels(plane(0), plane(1), plane(2), h, out);
        }
    }

  private:
    int height_;
    std::vector<WrappingNoiseField> fields_;  // one per distinct seed
    int source_[3];                           // the field of each colour channel
};

}  // namespace

std::unique_ptr<LineGenerator> prepareTilingNoise(int width, int height,
                                                  const TilingNoiseParams& block) {
    return std::make_unique<TilingNoiseLines>(width, height, block);
}

}  // namespace kvl
