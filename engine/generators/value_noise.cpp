#include "engine/generators/value_noise.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/generators/channels.h"
#include "engine/noise.h"
#include "engine/vector_units.h"

namespace kvl {

namespace {

constexpr int kMaxOctaves = 5;

// Why the work below gives the bytes of octaveNoise exactly. In an octave of period p, line u
// has the cell column xi = trunc(u / p) and the weight fx, position v the cell row yi and the
// weight fy, each computed by the same expressions as octaveNoise computes them. With
// i = yi * cells + xi, the value is smooth(single(top), single(bottom), fy), where
//     top    = smooth(h(i),         h(i + 1),         fx)
//     bottom = smooth(h(i + cells), h(i + cells + 1), fx)
// and h(k) = single(hashUnit(seed + k)). Written as a table G[c][r] = h(r * cells + c), top is
// smooth(G[xi][yi], G[xi + 1][yi], fx) and bottom is the same expression one row further
// down: so a line needs one value T[r] per cell row r, read from two columns of G, and the
// rows yi and yi + 1 give top and bottom. The last step, smooth(T[yi], T[yi + 1], fy), is
// taken term by term in smoothInterpolate's order, with the terms that depend on fy alone
// computed once per position. The octaves are summed in order, sum = value * p + sum.

// What the positions of one octave have in common, whatever the line and the channel.
struct OctaveAxis {
    int period = 0;   // p: 128, 64, 32, 16, 8
    double step = 0;  // q = 1 / p, exact
    std::int32_t cells = 0;
    std::vector<double> t;  // fy of each position, rounded to single, as double
    std::vector<double> d;  // 3 - (fy + fy)
    std::vector<RowRun> runs;
    int rows = 0;     // cell rows read: 0 .. last row + 1
    int columns = 0;  // cell columns read: 0 .. last line's column + 1
};

// One distinct channel: its octave count (at most 5), its seed, and per octave the table G,
// column by column: grid[o][c * rows + r] = single(hashUnit(seed + r * cells + c)).
struct NoiseChannel {
    int octaves = 0;
    std::int32_t seed = 0;
    std::array<std::vector<float>, kMaxOctaves> grid;
};

// The cell column of line u in an octave, and fx rounded to single.
inline std::int32_t column(const OctaveAxis& axis, int u, float& fx) {
    const double xs = static_cast<float>(u) * axis.step;
    const std::int32_t xi = static_cast<std::int32_t>(xs);
    fx = static_cast<float>(xs - xi);
    return xi;
}

// sum[v] for every position of line u. rowValues has room for the most rows of an octave.
KVL_LOOP_BODY void lineSumsBody(const OctaveAxis* axes, const NoiseChannel& channel, int u,
                                int height, float* rowValues, double* sum) {
    for (int v = 0; v < height; ++v) sum[v] = 0.0;
    for (int o = 0; o < channel.octaves; ++o) {
        const OctaveAxis& axis = axes[o];
        const double p = axis.period;
        float fx = 0;
        const std::int32_t xi = column(axis, u, fx);
        const float* left = channel.grid[o].data() + static_cast<std::size_t>(xi) * axis.rows;
        const float* right = left + axis.rows;
        for (int r = 0; r < axis.rows; ++r) {
            rowValues[r] = static_cast<float>(smoothInterpolate(left[r], right[r], fx));
        }
        const double* t = axis.t.data();
        const double* d = axis.d.data();
        for (const RowRun& run : axis.runs) {
            const double a = rowValues[run.row];
            const double e = static_cast<double>(rowValues[run.row + 1]) - a;
            for (int v = run.begin; v < run.end; ++v) {
                double r = d[v] * e;
                r = r * t[v];
                r = r * t[v];
                const double value = r + a;
                sum[v] = value * p + sum[v];
            }
        }
    }
}

// The channel bytes of a line: the low 8 bits of trunc(sum). The sum is 0 .. 248, so the
// truncated value always fits a byte.
KVL_LOOP_BODY void channelBytesBody(const double* sum, int height, std::uint8_t* bytes) {
    for (int v = 0; v < height; ++v) bytes[v] = static_cast<std::uint8_t>(static_cast<int>(sum[v]));
}

class ValueNoiseLines final : public LineGenerator {
  public:
    ValueNoiseLines(int width, int height, const ValueNoiseParams& block) : height_(height) {
        // Octave counts above 5 act as 5, so they are cut before channels are compared.
        const std::pair<int, int> settings[3] = {
            {std::min<int>(block.noiseOctavesRed, kMaxOctaves), block.noiseSeedRed},
            {std::min<int>(block.noiseOctavesGreen, kMaxOctaves), block.noiseSeedGreen},
            {std::min<int>(block.noiseOctavesBlue, kMaxOctaves), block.noiseSeedBlue}};
        int deepest = 0;
        for (int c = 0; c < 3; ++c) {
            const auto [n, seed] = settings[c];
            source_[c] = -1;
            if (n <= 0 || width <= 0) continue;
            if (const int e = firstWithSetting(settings, c); e < c) {
                source_[c] = source_[e];
                continue;
            }
            source_[c] = static_cast<int>(channels_.size());
            channels_.push_back({n, seed, {}});
            deepest = std::max(deepest, n);
        }
        for (int o = 0; o < deepest; ++o) {
            axes_[o] = makeAxis(128 >> o, width);
            mostRows_ = std::max(mostRows_, axes_[o].rows);
        }
        for (NoiseChannel& channel : channels_) {
            for (int o = 0; o < channel.octaves; ++o) {
                const OctaveAxis& axis = axes_[o];
                std::vector<float>& grid = channel.grid[o];
                grid.resize(static_cast<std::size_t>(axis.columns) * axis.rows);
                for (int c = 0; c < axis.columns; ++c) {
                    for (int r = 0; r < axis.rows; ++r) {
                        const std::int32_t i = wrapAdd(r * axis.cells, c);
                        grid[static_cast<std::size_t>(c) * axis.rows + r] =
                            static_cast<float>(hashUnit(wrapAdd(channel.seed, i)));
                    }
                }
            }
        }
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t h = static_cast<std::size_t>(height_);
        std::vector<double> sum(h);  // of one channel at a time
        std::vector<float> rowValues(static_cast<std::size_t>(mostRows_));
        // One plane of bytes per distinct channel, and a black one.
        std::vector<std::uint8_t> planes((channels_.size() + 1) * h, 0);
        const std::uint8_t* black = planes.data() + channels_.size() * h;
        auto plane = [&](int c) {
            return source_[c] < 0 ? black
                                  : planes.data() + static_cast<std::size_t>(source_[c]) * h;
        };
        for (int u = first; u < end; ++u, out += 3 * h) {
            for (std::size_t k = 0; k < channels_.size(); ++k) {
                runLoopBody<lineSumsBody>(axes_.data(), channels_[k], u, height_, rowValues.data(),
                                          sum.data());
                runLoopBody<channelBytesBody>(sum.data(), height_, planes.data() + k * h);
            }
            interleaveChannels(plane(0), plane(1), plane(2), h, out);
        }
    }

  private:
    OctaveAxis makeAxis(int period, int width) const {
        OctaveAxis axis;
        axis.period = period;
        axis.step = 1.0 / period;
        axis.cells = static_cast<std::int32_t>(width * axis.step);
        axis.t.resize(static_cast<std::size_t>(height_));
        axis.d.resize(static_cast<std::size_t>(height_));
        for (int v = 0; v < height_; ++v) {
            const double ys = static_cast<float>(v) * axis.step;
            const std::int32_t yi = static_cast<std::int32_t>(ys);
            const double fy = static_cast<float>(ys - yi);
            axis.t[static_cast<std::size_t>(v)] = fy;
            axis.d[static_cast<std::size_t>(v)] = 3.0 - (fy + fy);
            addToRowRuns(axis.runs, v, yi);
        }
        axis.rows = axis.runs.empty() ? 0 : axis.runs.back().row + 2;
        float fx = 0;
        axis.columns = column(axis, width - 1, fx) + 2;
        return axis;
    }

    int height_;
    std::vector<NoiseChannel> channels_;
    int source_[3];  // the distinct channel of each colour channel, or -1 for a black one
    std::array<OctaveAxis, kMaxOctaves> axes_;
    int mostRows_ = 0;
};

}  // namespace

std::unique_ptr<LineGenerator> prepareValueNoise(int width, int height,
                                                 const ValueNoiseParams& block) {
    return std::make_unique<ValueNoiseLines>(width, height, block);
}

}  // namespace kvl
