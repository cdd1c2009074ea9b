#include "engine/generators/cell_noise.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/generators/channels.h"
#include "engine/noise.h"
#include "engine/vector_units.h"

#if KVL_HAS_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace kvl {

namespace {

// Why the per-pixel work below gives the bytes of the nine-cell search exactly:
//
// - The search keeps the three smallest of the nine distances and three starting values 2d,
//   comparing strictly; whatever the ties, F1 <= F2 <= F3 end up as the three smallest values
//   of that multiset. A branch-free insertion with min and max keeps the same three values.
// - The Euclidean distance is sqrt(dx*dx + dy*dy). The square root is correctly rounded and
//   never decreasing, so the k-th smallest of the roots is the root of the k-th smallest of
//   the squares, and sqrt((2d)^2) is exactly 2d. So the three smallest squares are kept, with
//   the starting value (2d)^2, and only those three roots are taken.
// - Within a line, x and the points of the candidate cells are fixed: dx*dx (and the x term of
//   the truncating measures) is computed once per line and cell; dy*dy (and the y term) depends
//   on the position and the cell alone, so it is computed once for all the lines of a cell
//   column. The two terms are added as the distance adds them (addition commutes exactly), or
//   for Chebyshev the larger is taken.
// - trunc(z) for the small |z| that occur (at most 2d) is the conversion to a 32-bit integer
//   and back; the two differ only in the sign of a zero, which the absolute value removes
//   (Manhattan) or which cannot arise because the operand is already non-negative (Chebyshev).
// - The cell of a pixel, trunc(x / d), and the points are computed by the same expressions as
//   the search computes them.

double wholePart(double z) { return static_cast<double>(static_cast<std::int32_t>(z)); }

// Keeps the three smallest of what it is given, in order.
inline void insert(double s, double& f1, double& f2, double& f3) {
    const double low1 = s < f1 ? s : f1;
    const double high1 = s < f1 ? f1 : s;
    const double low2 = high1 < f2 ? high1 : f2;
    const double high2 = high1 < f2 ? f2 : high1;
    f1 = low1;
    f2 = low2;
    f3 = high2 < f3 ? high2 : f3;
}

// 510 * F1 / (F3 + F2), truncated; 0 where the denominator is 0 (F1 is 0 then too).
inline std::uint8_t cellByte(double f1, double f2, double f3) {
    const double denominator = f3 + f2;
    const double safe = denominator == 0.0 ? 1.0 : denominator;
    return static_cast<std::uint8_t>(static_cast<int>((f1 * 510.0) / safe));
}

// The distance of a candidate from its x term and its y term, as each measure combines them.
template <int Metric>
inline double combine(double xTerm, double yTerm) {
    if constexpr (Metric == static_cast<int>(CellMetric::Chebyshev)) {
        return xTerm < yTerm ? yTerm : xTerm;
    } else {
        return xTerm + yTerm;
    }
}

// The values of positions begin .. end-1 of a line, into values[v]. Candidate k has the x term
// xt[k][0] for every position (one run of a cell row) or xt[k][v] at position v (PerPosition:
// the positions of several cell rows at once), and the y term yt[k][v]; first is the starting
// value (2d, or its square for the Euclidean measure, whose three smallest squares are rooted
// at the end).
template <int Metric, bool PerPosition>
void valuesNarrow(const double* const* xt, const double* const* yt, double first, int begin,
                  int end, std::uint8_t* values) {
    for (int v = begin; v < end; ++v) {
        double f1 = first, f2 = first, f3 = first;
        for (int k = 0; k < 9; ++k) {
            insert(combine<Metric>(xt[k][PerPosition ? v : 0], yt[k][v]), f1, f2, f3);
        }
        if constexpr (Metric == static_cast<int>(CellMetric::Euclidean)) {
            values[v] = cellByte(std::sqrt(f1), std::sqrt(f2), std::sqrt(f3));
        } else {
            values[v] = cellByte(f1, f2, f3);
        }
    }
}

#if KVL_HAS_WIDE_VECTORS
// The same four positions at a time. Each lane does what valuesNarrow does for its position,
// operation for operation: min_pd(a, b) is a < b ? a : b and max_pd(a, b) is a > b ? a : b,
// the comparisons of insert() and combine(); the conversion truncates like the cast.
KVL_WIDE inline void insertWide(__m256d s, __m256d& f1, __m256d& f2, __m256d& f3) {
    const __m256d low1 = _mm256_min_pd(s, f1);
    const __m256d high1 = _mm256_max_pd(f1, s);
    const __m256d low2 = _mm256_min_pd(high1, f2);
    const __m256d high2 = _mm256_max_pd(f2, high1);
    f1 = low1;
    f2 = low2;
    f3 = _mm256_min_pd(high2, f3);
}

// The first `count` of the four lanes' values into out.
KVL_WIDE inline void storeCellBytes(__m256d f1, __m256d f2, __m256d f3, std::uint8_t* out,
                                    int count) {
    const __m256d denominator = _mm256_add_pd(f3, f2);
    const __m256d zero = _mm256_cmp_pd(denominator, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256d safe = _mm256_blendv_pd(denominator, _mm256_set1_pd(1.0), zero);
    const __m256d value = _mm256_div_pd(_mm256_mul_pd(f1, _mm256_set1_pd(510.0)), safe);
    alignas(16) std::int32_t whole[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(whole), _mm256_cvttpd_epi32(value));
    for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(whole[i]);
}

template <int Metric, bool PerPosition>
KVL_WIDE void valuesWide(const double* const* xt, const double* const* yt, double first, int begin,
                         int end, std::uint8_t* values) {
    __m256d xs[9];
    if constexpr (!PerPosition) {
        for (int k = 0; k < 9; ++k) xs[k] = _mm256_set1_pd(xt[k][0]);
    }
    int v = begin;
    for (; v + 4 <= end; v += 4) {
        __m256d f1 = _mm256_set1_pd(first), f2 = f1, f3 = f1;
        for (int k = 0; k < 9; ++k) {
            const __m256d x = PerPosition ? _mm256_loadu_pd(xt[k] + v) : xs[k];
            const __m256d y = _mm256_loadu_pd(yt[k] + v);
            __m256d s;
            if constexpr (Metric == static_cast<int>(CellMetric::Chebyshev)) {
                s = _mm256_max_pd(y, x);
            } else {
                s = _mm256_add_pd(x, y);
            }
            insertWide(s, f1, f2, f3);
        }
        if constexpr (Metric == static_cast<int>(CellMetric::Euclidean)) {
            f1 = _mm256_sqrt_pd(f1);
            f2 = _mm256_sqrt_pd(f2);
            f3 = _mm256_sqrt_pd(f3);
        }
        storeCellBytes(f1, f2, f3, values + v, 4);
    }
    if (v == end) return;
    if constexpr (PerPosition) {
        // The last few positions one at a time.
        valuesNarrow<Metric, PerPosition>(xt, yt, first, v, end, values);
    } else {
        // The last few positions of a run in one more vector: its other lanes read the y
        // terms of the positions after the run (or the padding after the last one), all
        // finite, and their results are not kept.
        __m256d f1 = _mm256_set1_pd(first), f2 = f1, f3 = f1;
        for (int k = 0; k < 9; ++k) {
            const __m256d y = _mm256_loadu_pd(yt[k] + v);
            __m256d s;
            if constexpr (Metric == static_cast<int>(CellMetric::Chebyshev)) {
                s = _mm256_max_pd(y, xs[k]);
            } else {
                s = _mm256_add_pd(xs[k], y);
            }
            insertWide(s, f1, f2, f3);
        }
        if constexpr (Metric == static_cast<int>(CellMetric::Euclidean)) {
            f1 = _mm256_sqrt_pd(f1);
            f2 = _mm256_sqrt_pd(f2);
            f3 = _mm256_sqrt_pd(f3);
        }
        storeCellBytes(f1, f2, f3, values + v, end - v);
    }
}

// The same eight positions at a time, for AVX-512: min_pd and max_pd compare as the four-lane
// ones do, and a run's last positions are a masked vector whose other lanes are neither read
// nor written.
KVL_WIDEST inline void insertWidest(__m512d s, __m512d& f1, __m512d& f2, __m512d& f3) {
    const __m512d low1 = _mm512_min_pd(s, f1);
    const __m512d high1 = _mm512_max_pd(f1, s);
    const __m512d low2 = _mm512_min_pd(high1, f2);
    const __m512d high2 = _mm512_max_pd(f2, high1);
    f1 = low1;
    f2 = low2;
    f3 = _mm512_min_pd(high2, f3);
}

// Eight positions from v, in the lanes given: those after a run's end are neither read nor
// written.
template <int Metric, bool PerPosition>
KVL_WIDEST inline void eightCellValues(const __m512d* xs, const double* const* xt,
                                       const double* const* yt, double first, int v, __mmask8 lanes,
                                       std::uint8_t* values) {
    __m512d f1 = _mm512_set1_pd(first), f2 = f1, f3 = f1;
    for (int k = 0; k < 9; ++k) {
        const __m512d x = PerPosition ? _mm512_maskz_loadu_pd(lanes, xt[k] + v) : xs[k];
        const __m512d y = _mm512_maskz_loadu_pd(lanes, yt[k] + v);
        __m512d s;
        if constexpr (Metric == static_cast<int>(CellMetric::Chebyshev)) {
            s = _mm512_max_pd(y, x);
        } else {
            s = _mm512_add_pd(x, y);
        }
        insertWidest(s, f1, f2, f3);
    }
    if constexpr (Metric == static_cast<int>(CellMetric::Euclidean)) {
        f1 = _mm512_sqrt_pd(f1);
        f2 = _mm512_sqrt_pd(f2);
        f3 = _mm512_sqrt_pd(f3);
    }
    const __m512d denominator = _mm512_add_pd(f3, f2);
    const __mmask8 zero = _mm512_cmp_pd_mask(denominator, _mm512_setzero_pd(), _CMP_EQ_OQ);
    const __m512d safe = _mm512_mask_blend_pd(zero, denominator, _mm512_set1_pd(1.0));
    const __m512d value = _mm512_div_pd(_mm512_mul_pd(f1, _mm512_set1_pd(510.0)), safe);
    // The truncated values are 0 .. 255 (and 0 in the lanes left out): their low bytes.
    _mm_mask_storeu_epi8(values + v, lanes, _mm256_cvtepi32_epi8(_mm512_cvttpd_epi32(value)));
}

template <int Metric, bool PerPosition>
KVL_WIDEST void valuesWidest(const double* const* xt, const double* const* yt, double first,
                             int begin, int end, std::uint8_t* values) {
    __m512d xs[9];
    if constexpr (!PerPosition) {
        for (int k = 0; k < 9; ++k) xs[k] = _mm512_set1_pd(xt[k][0]);
    }
    int v = begin;
    // Two groups at a time: their chains of comparisons are independent, so they overlap.
    for (; v + 16 <= end; v += 16) {
        eightCellValues<Metric, PerPosition>(xs, xt, yt, first, v, 0xFF, values);
        eightCellValues<Metric, PerPosition>(xs, xt, yt, first, v + 8, 0xFF, values);
    }
    for (; v < end; v += 8) {
        const int count = end - v < 8 ? end - v : 8;
        eightCellValues<Metric, PerPosition>(xs, xt, yt, first, v,
                                             static_cast<__mmask8>((1u << count) - 1u), values);
    }
}
#endif

template <int Metric, bool PerPosition>
void cellValues(const double* const* xt, const double* const* yt, double first, int begin, int end,
                std::uint8_t* values) {
#if KVL_HAS_WIDE_VECTORS
    if (useWidestVectors()) {
        return valuesWidest<Metric, PerPosition>(xt, yt, first, begin, end, values);
    }
    if (useWideVectors()) return valuesWide<Metric, PerPosition>(xt, yt, first, begin, end, values);
#endif
    valuesNarrow<Metric, PerPosition>(xt, yt, first, begin, end, values);
}

// The x term of a candidate (the y term likewise) from the axis difference.
template <int Metric>
inline double axisTerm(double difference) {
    if constexpr (Metric == static_cast<int>(CellMetric::Euclidean)) {
        return difference * difference;
    } else if constexpr (Metric == static_cast<int>(CellMetric::Manhattan)) {
        return std::fabs(wholePart(difference));
    } else {
        return wholePart(std::fabs(difference));
    }
}

struct CellChannel {
    std::int32_t side = 0;  // d, at least 1
    std::int32_t seed = 0;
    std::int32_t lineStep = 0;           // W div d + 1
    std::vector<std::int32_t> cellRows;  // cy of each position v
    std::vector<RowRun> runs;            // positions with the same cy
    std::int32_t lastRow = 0;
};

// One channel over consecutive lines. The points of the three cell columns around a line, and
// the y terms of every position to the candidates of its row, stay the same while the lines
// stay in the same cell column; when the next line moves one column on, two of the three
// columns are kept and only the new one is computed. Each line then adds its own x terms.
template <int Metric>
class ChannelLines {
  public:
    // Cells shorter than the four positions of a vector are done a whole line at a time, with
    // the x terms spread out per position, rather than run by run.
    static constexpr int kShortestRun = 4;

    ChannelLines(const CellChannel& channel, int height) : channel_(channel), height_(height) {
        // Cell rows -1 .. lastRow + 1: row j of a column at j + 1.
        rows_ = static_cast<std::size_t>(channel.lastRow) + 3;
        const std::size_t h = static_cast<std::size_t>(height);
        px_.resize(3 * rows_);
        py_.resize(3 * rows_);
        xTerm_.resize(3 * rows_);
        // Three entries of padding after the last position: the last vector of a run may read
        // past its end.
        yTerm_.reset(new double[9 * h + 3]);
        std::fill(yTerm_.get() + 9 * h, yTerm_.get() + 9 * h + 3, 0.0);
        if (channel.side < kShortestRun) spread_.reset(new double[9 * h]);
        values_.resize(h);
    }

    // Channel values of line u into values().
    void line(int u) {
        const double side = channel_.side;
        const double sideSingle = static_cast<float>(channel_.side);
        const double x = static_cast<float>(u);
        const std::int32_t cx = static_cast<std::int32_t>(x / sideSingle);
        if (havePoints_ && cx == column_ + 1) {
            // Columns cx and cx + 1 were the old middle and right ones.
            const int oldLeft = slot_[0];
            slot_[0] = slot_[1];
            slot_[1] = slot_[2];
            slot_[2] = oldLeft;
            newColumn(slot_[2], cx + 1, side);
        } else if (!havePoints_ || cx != column_) {
            for (int ci = 0; ci < 3; ++ci) {
                slot_[ci] = ci;
                newColumn(ci, cx - 1 + ci, side);
            }
        }
        column_ = cx;
        havePoints_ = true;
        for (int ci = 0; ci < 3; ++ci) {
            const double* px = px_.data() + static_cast<std::size_t>(slot_[ci]) * rows_;
            double* xt = xTerm_.data() + static_cast<std::size_t>(ci) * rows_;
            for (std::size_t r = 0; r < rows_; ++r) xt[r] = axisTerm<Metric>(x - px[r]);
        }
        const double start = 2.0 * side;
        const double first =
            Metric == static_cast<int>(CellMetric::Euclidean) ? start * start : start;
        // The nine candidates of a position in cell row cy, in any order: (column ci, row
        // cy - 1 + dj) is candidate 3 dj + ci.
        const double* yt[9];
        for (int dj = 0; dj < 3; ++dj) {
            for (int ci = 0; ci < 3; ++ci) yt[3 * dj + ci] = yTerms(slot_[ci], dj);
        }
        if (channel_.side < kShortestRun) {
            const double* xt[9];
            for (int k = 0; k < 9; ++k) {
                double* spread = spread_.get() + static_cast<std::size_t>(k) * height_;
                const double* terms = xTerm_.data() + static_cast<std::size_t>(k % 3) * rows_;
                for (int v = 0; v < height_; ++v) {
                    spread[v] = terms[channel_.cellRows[static_cast<std::size_t>(v)] + k / 3];
                }
                xt[k] = spread;
            }
            cellValues<Metric, true>(xt, yt, first, 0, height_, values_.data());
            return;
        }
        for (const RowRun& run : channel_.runs) {
            const double* xt[9];
            for (int dj = 0; dj < 3; ++dj) {
                for (int ci = 0; ci < 3; ++ci) {
                    xt[3 * dj + ci] = xTerm_.data() + static_cast<std::size_t>(ci) * rows_ +
                                      static_cast<std::size_t>(run.row + dj);
                }
            }
            cellValues<Metric, false>(xt, yt, first, run.begin, run.end, values_.data());
        }
    }

    const std::uint8_t* values() const { return values_.data(); }

  private:
    double* yTerms(int slot, int dj) const {
        return yTerm_.get() + static_cast<std::size_t>(3 * slot + dj) * height_;
    }

    // The points of cell column i, and the y terms of every position to them, into a slot.
    void newColumn(int slot, std::int32_t i, double side) {
        double* px = px_.data() + static_cast<std::size_t>(slot) * rows_;
        double* py = py_.data() + static_cast<std::size_t>(slot) * rows_;
        for (std::size_t r = 0; r < rows_; ++r) {
            const std::int32_t j = static_cast<std::int32_t>(r) - 1;
            const std::int32_t h =
                wrapAdd(wrapAdd(channel_.seed, wrapMul(j, channel_.lineStep)), i);
            px[r] = hashUnit(h) * side + static_cast<double>(i) * side;
            py[r] = hashUnit(wrapAdd(h, 10)) * side + static_cast<double>(j) * side;
        }
        for (int dj = 0; dj < 3; ++dj) {
            double* y = yTerms(slot, dj);
            for (const RowRun& run : channel_.runs) {
                const double point = py[static_cast<std::size_t>(run.row + dj)];
                for (int v = run.begin; v < run.end; ++v) {
                    y[v] = axisTerm<Metric>(static_cast<double>(v) - point);
                }
            }
        }
    }

    const CellChannel& channel_;
    int height_;
    std::size_t rows_ = 0;
    bool havePoints_ = false;
    std::int32_t column_ = 0;
    int slot_[3] = {0, 1, 2};      // the slot that holds cell column cx - 1 + ci
    std::vector<double> px_, py_;  // slot s, row j at s * rows_ + j + 1
    std::vector<double> xTerm_;    // column ci (not slot), row j at ci * rows_ + j + 1
    // Slot s, row offset dj, position v at (3 s + dj) * height + v: the y term of position v
    // to the point in row cy(v) - 1 + dj. Every entry is written for each new column.
    std::unique_ptr<double[]> yTerm_;
    std::unique_ptr<double[]> spread_;  // short cells: candidate k's x term at k * height + v
    std::vector<std::uint8_t> values_;
};

class CellNoiseLines final : public LineGenerator {
  public:
    CellNoiseLines(int width, int height, const CellNoiseParams& block)
        : height_(height), metric_(block.cellMetric) {
        if (metric_ != static_cast<int>(CellMetric::Manhattan) &&
            metric_ != static_cast<int>(CellMetric::Chebyshev)) {
            metric_ = static_cast<int>(CellMetric::Euclidean);
        }
        const std::pair<int, int> settings[3] = {{block.cellSizeRed, block.cellSeedRed},
                                                 {block.cellSizeGreen, block.cellSeedGreen},
                                                 {block.cellSizeBlue, block.cellSeedBlue}};
        for (int c = 0; c < 3; ++c) {
            const auto [side, seed] = settings[c];
            source_[c] = -1;
            // A cell size of 0 has no cells: a black channel.
            if (side < 1) continue;
            if (const int e = firstWithSetting(settings, c); e < c) {
                source_[c] = source_[e];
                continue;
            }
            source_[c] = static_cast<int>(channels_.size());
            CellChannel channel;
            channel.side = side;
            channel.seed = seed;
            channel.lineStep = width / side + 1;
            const double sideSingle = static_cast<float>(side);
            channel.cellRows.resize(static_cast<std::size_t>(height));
            for (int v = 0; v < height; ++v) {
                const std::int32_t cy = static_cast<std::int32_t>(
                    static_cast<double>(static_cast<float>(v)) / sideSingle);
                channel.cellRows[static_cast<std::size_t>(v)] = cy;
                addToRowRuns(channel.runs, v, cy);
                channel.lastRow = cy;
            }
            channels_.push_back(std::move(channel));
        }
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        switch (metric_) {
            case static_cast<int>(CellMetric::Euclidean):
                return linesOf<static_cast<int>(CellMetric::Euclidean)>(first, end, out);
            case static_cast<int>(CellMetric::Manhattan):
                return linesOf<static_cast<int>(CellMetric::Manhattan)>(first, end, out);
            default:
                return linesOf<static_cast<int>(CellMetric::Chebyshev)>(first, end, out);
        }
    }

  private:
    template <int Metric>
    void linesOf(int first, int end, std::uint8_t* out) const {
        const std::size_t h = static_cast<std::size_t>(height_);
        std::vector<ChannelLines<Metric>> work;
        for (const CellChannel& channel : channels_) work.emplace_back(channel, height_);
        const std::vector<std::uint8_t> black(h, 0);
        auto plane = [&](int c) {
            return source_[c] < 0 ? black.data()
                                  : work[static_cast<std::size_t>(source_[c])].values();
        };
        for (int u = first; u < end; ++u, out += 3 * h) {
            for (ChannelLines<Metric>& channel : work) channel.line(u);
            interleaveChannels(plane(0), plane(1), plane(2), h, out);
        }
    }

    int height_;
    int metric_;
    std::vector<CellChannel> channels_;
    int source_[3];  // the distinct channel of each colour channel, or -1 for a black one
};

}  // namespace

std::unique_ptr<LineGenerator> prepareCellNoise(int width, int height,
                                                const CellNoiseParams& block) {
    return std::make_unique<CellNoiseLines>(width, height, block);
}

}  // namespace kvl
