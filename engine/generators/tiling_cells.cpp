#include "engine/generators/tiling_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/format_hash.h"
#include "engine/generators/channels.h"
#include "engine/vector_units.h"

namespace kvl {

namespace {

// Why the work below gives the bytes of the 25-cell search of every pixel:
//
// - A position's cell row cj, and so the rows of its candidates, depends on v alone, and the
//   y distance from the position to a candidate's point depends on v, the row offset and the
//   lattice column of the candidate alone (not on which period the column is in): those terms
//   are computed once, when the generator is prepared. Within a line the x distance to each
//   candidate is one value for all the positions of a cell row.
// - The two smallest values are kept by f2 = min(f2, max(f1, s)), f1 = min(f1, s): whatever the
//   order and the ties, these are the smallest and second smallest of the values given. The
//   nearest cell is replaced only when a value is strictly smaller, candidates in the order
//   dj outer, di inner, as the search takes them.
// - For the Euclidean measure the squares are compared, and only F1 and F2 are rooted. They are
//   below 8192^2 (the document shows why), where a single-precision root is within one of the
//   integer root, which one comparison each way then gives exactly.

constexpr std::int32_t kOne = 4096;  // one cell, in position units
constexpr int kCandidates = 25;
// Cell rows shorter than this on average are searched a whole line at a time.
constexpr std::size_t kShortestRun = 16;

enum Metric { kEuclidean = 0, kManhattan = 1, kChebyshev = 2 };
// What a search keeps: F1 alone (Distance), F1 and F2 (Borders), F1 and its candidate
// (Colour, Grey).
enum Keep { kNearest, kTwoNearest, kNearestCell };

std::int32_t wrap(std::int32_t a, std::int32_t b) {
    const std::int32_t r = a % b;
    return r < 0 ? r + b : r;
}

template <int M>
inline std::int32_t axisTerm(std::int32_t difference) {
    if constexpr (M == kEuclidean) {
        return difference * difference;
    } else {
        return difference < 0 ? -difference : difference;
    }
}

template <int M>
KVL_LOOP_BODY std::int32_t combine(std::int32_t x, std::int32_t y) {
    if constexpr (M == kChebyshev) {
        return x > y ? x : y;
    } else {
        return x + y;
    }
}

template <int M>
KVL_LOOP_BODY std::int32_t distanceOf(std::int32_t value) {
    if constexpr (M == kEuclidean) {
        // A single-precision root is within one of the integer root for these values (below
        // 2^27): one step each way makes it exact, r * r <= value < (r + 1) * (r + 1).
        std::int32_t r = static_cast<std::int32_t>(std::sqrt(static_cast<float>(value)));
        r = r * r > value ? r - 1 : r;
        r = (r + 1) * (r + 1) <= value ? r + 1 : r;
        return r;
    } else {
        return value;
    }
}

KVL_LOOP_BODY std::uint8_t gained(std::int32_t distance, std::int32_t contrast) {
    const std::int32_t g = (distance * contrast) >> 8;
    return static_cast<std::uint8_t>(g > 255 ? 255 : g);
}

// Positions 0 .. count-1 of one cell row's run: candidate k has the x term xs[k] and the y
// terms ys[k][v]; or (PerPosition) positions of several runs, candidate k's x term at v being
// perPosition[k][v]. Writes the grey byte of each position (Distance, Borders) or the nearest
// candidate (Colour, Grey) into nearest.
template <int M, int K, bool PerPosition>
KVL_LOOP_BODY void searchRun(const std::int32_t* xs, const std::int32_t* const* perPosition,
                             const std::int32_t* const* ys, int count, std::int32_t contrast,
                             std::int32_t* f1, std::int32_t* f2, std::int32_t* nearest,
                             std::uint8_t* grey) {
    for (int v = 0; v < count; ++v) {
        f1[v] = INT32_MAX;
        f2[v] = INT32_MAX;
        nearest[v] = 0;
    }
    for (int k = 0; k < kCandidates; ++k) {
        const std::int32_t x = xs[k];
        const std::int32_t* xv = PerPosition ? perPosition[k] : nullptr;
        const std::int32_t* y = ys[k];
        for (int v = 0; v < count; ++v) {
            const std::int32_t s = combine<M>(PerPosition ? xv[v] : x, y[v]);
            if constexpr (K == kTwoNearest) {
                const std::int32_t high = f1[v] > s ? f1[v] : s;
                f2[v] = f2[v] < high ? f2[v] : high;
            }
            if constexpr (K == kNearestCell) nearest[v] = s < f1[v] ? k : nearest[v];
            f1[v] = s < f1[v] ? s : f1[v];
        }
    }
    if constexpr (K == kNearest) {
        for (int v = 0; v < count; ++v) grey[v] = gained(distanceOf<M>(f1[v]), contrast);
    } else if constexpr (K == kTwoNearest) {
        for (int v = 0; v < count; ++v) f1[v] = distanceOf<M>(f1[v]);
        for (int v = 0; v < count; ++v) f2[v] = distanceOf<M>(f2[v]);
        for (int v = 0; v < count; ++v) grey[v] = gained(f2[v] - f1[v], contrast);
    }
}

class TilingCellsLines final : public LineGenerator {
  public:
    TilingCellsLines(int width, int height, const TilingCellsParams& block) : height_(height) {
        n_ = block.tilingCellsAcross == 0   ? 1
             : block.tilingCellsAcross > 64 ? 64
                                            : block.tilingCellsAcross;
        m_ = (n_ * height + width / 2) / width;
        if (m_ < 1) m_ = 1;
        metric_ = block.tilingCellsMetric <= 2 ? block.tilingCellsMetric : int{kEuclidean};
        draw_ = block.tilingCellsDraw <= 3 ? block.tilingCellsDraw : 0;
        contrast_ = block.tilingCellsContrast;
        const std::uint32_t seedHash = formatHash(block.tilingCellsSeed + 0x9E3779B9u);
        const std::size_t cells = static_cast<std::size_t>(n_) * static_cast<std::size_t>(m_);
        pointX_.resize(cells);
        pointY_.resize(cells);
        colour_.resize(cells);
        for (std::int32_t j = 0; j < m_; ++j) {
            const std::uint32_t rowHash = formatHash(static_cast<std::uint32_t>(j) + seedHash);
            for (std::int32_t i = 0; i < n_; ++i) {
                const std::uint32_t h = formatHash(static_cast<std::uint32_t>(i) + rowHash);
                const std::size_t cell = static_cast<std::size_t>(j * n_ + i);
                pointX_[cell] = static_cast<std::int32_t>(h & 4095u);
                pointY_[cell] = static_cast<std::int32_t>((h >> 12) & 4095u);
                colour_[cell] = formatHash(h);
            }
        }
        lineX_.resize(static_cast<std::size_t>(width));
        for (int u = 0; u < width; ++u) {
            lineX_[static_cast<std::size_t>(u)] =
                static_cast<std::int32_t>(static_cast<std::int64_t>(u) * n_ * kOne / width);
        }
        std::vector<std::int32_t> y(static_cast<std::size_t>(height));
        for (int v = 0; v < height; ++v) {
            y[static_cast<std::size_t>(v)] =
                static_cast<std::int32_t>(static_cast<std::int64_t>(v) * m_ * kOne / height);
            addToRowRuns(runs_, v, y[static_cast<std::size_t>(v)] / kOne);
        }
        for (const RowRun& run : runs_) {
            for (int dj = 0; dj < 5; ++dj) runRows_.push_back(wrap(run.row + dj - 2, m_));
        }
        for (std::int32_t t = 0; t < m_ + 4; ++t) rowsAround_.push_back(wrap(t - 2, m_));
        // yTerms_[(i * 5 + dj) * H + v]: position v to the point of lattice column i in the row
        // cj(v) + dj - 2.
        const std::size_t h = static_cast<std::size_t>(height);
        yTerms_.resize(static_cast<std::size_t>(n_) * 5 * h);
        for (std::int32_t i = 0; i < n_; ++i) {
            for (int dj = 0; dj < 5; ++dj) {
                std::int32_t* terms = yTerms_.data() + (static_cast<std::size_t>(i) * 5 + dj) * h;
                for (const RowRun& run : runs_) {
                    const std::int32_t row = run.row + dj - 2;
                    const std::int32_t point =
                        row * kOne + pointY_[static_cast<std::size_t>(wrap(row, m_) * n_ + i)];
                    for (int v = run.begin; v < run.end; ++v) {
                        terms[v] = termOf(y[static_cast<std::size_t>(v)] - point);
                    }
                }
            }
        }
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        switch (metric_) {
            case kEuclidean:
                return linesOf<kEuclidean>(first, end, out);
            case kManhattan:
                return linesOf<kManhattan>(first, end, out);
            default:
                return linesOf<kChebyshev>(first, end, out);
        }
    }

  private:
    std::int32_t termOf(std::int32_t difference) const {
        switch (metric_) {
            case kEuclidean:
                return axisTerm<kEuclidean>(difference);
            default:
                return axisTerm<kManhattan>(difference);
        }
    }

    template <int M>
    void linesOf(int first, int end, std::uint8_t* out) const {
        switch (draw_) {
            case 1:
                return linesKeeping<M, kTwoNearest>(first, end, out);
            case 2:
            case 3:
                return linesKeeping<M, kNearestCell>(first, end, out);
            default:
                return linesKeeping<M, kNearest>(first, end, out);
        }
    }

    template <int M, int K>
    void linesKeeping(int first, int end, std::uint8_t* out) const {
        const std::size_t h = static_cast<std::size_t>(height_);
        std::vector<std::int32_t> f1(h), f2(h), nearest(h);
        std::vector<std::uint8_t> grey(h);
        // Short cell rows are searched a whole line at once, their x terms spread out per
        // position, rather than run by run: the work per run then stays small against the
        // positions.
        const bool wholeLine = runs_.size() * kShortestRun > h;
        std::vector<std::int32_t> spread(wholeLine ? kCandidates * h : 0);
        std::vector<std::uint32_t> colours(kCandidates * runs_.size());
        // When every cell row is L positions long, candidate (di, dj)'s x term at v is that of
        // row cj(v) + dj - 2, which is column di's term at v + (dj - 2) L: five columns of
        // terms, each row's term written L times, serve all 25 candidates.
        const int rowLength = wholeLine && height_ % m_ == 0 ? height_ / m_ : 0;
        const std::size_t span = h + 4 * static_cast<std::size_t>(rowLength);
        std::vector<std::int32_t> columnTerms(rowLength > 0 ? 5 * span : 0);
        for (int u = first; u < end; ++u, out += 3 * h) {
            const std::int32_t x = lineX_[static_cast<std::size_t>(u)];
            const std::int32_t ci = x / kOne;
            std::int32_t columns[5];
            for (int di = 0; di < 5; ++di) columns[di] = wrap(ci + di - 2, n_);
            const std::int32_t* ys[kCandidates];
            for (int dj = 0; dj < 5; ++dj) {
                for (int di = 0; di < 5; ++di) {
                    ys[dj * 5 + di] =
                        yTerms_.data() + (static_cast<std::size_t>(columns[di]) * 5 + dj) * h;
                }
            }
            const std::int32_t* perPosition[kCandidates];
            for (int k = 0; k < kCandidates; ++k) {
                perPosition[k] =
                    wholeLine ? spread.data() + static_cast<std::size_t>(k) * h : nullptr;
            }
            if (rowLength > 0) {
                for (int di = 0; di < 5; ++di) {
                    std::int32_t* terms = columnTerms.data() + static_cast<std::size_t>(di) * span;
                    for (std::int32_t t = 0; t < m_ + 4; ++t) {
                        const std::size_t cell = static_cast<std::size_t>(
                            rowsAround_[static_cast<std::size_t>(t)] * n_ + columns[di]);
                        const std::int32_t term =
                            axisTerm<M>(x - ((ci + di - 2) * kOne + pointX_[cell]));
                        std::fill(terms + t * rowLength, terms + (t + 1) * rowLength, term);
                    }
                    for (int dj = 0; dj < 5; ++dj) {
                        perPosition[dj * 5 + di] = terms + dj * rowLength;
                    }
                }
            }
            // Colours and greys need each run's candidates' cells; distances of equal rows
            // have all they need.
            const bool runsNeeded = K == kNearestCell || rowLength == 0;
            for (std::size_t r = 0; runsNeeded && r < runs_.size(); ++r) {
                const RowRun& run = runs_[r];
                std::int32_t xs[kCandidates];
                for (int dj = 0; dj < 5; ++dj) {
                    const std::int32_t row = runRows_[r * 5 + static_cast<std::size_t>(dj)];
                    for (int di = 0; di < 5; ++di) {
                        const int k = dj * 5 + di;
                        const std::size_t cell = static_cast<std::size_t>(row * n_ + columns[di]);
                        const std::int32_t point = (ci + di - 2) * kOne + pointX_[cell];
                        xs[k] = axisTerm<M>(x - point);
                        colours[r * kCandidates + static_cast<std::size_t>(k)] = colour_[cell];
                    }
                }
                if (wholeLine) {
                    if (rowLength > 0) continue;
                    for (int k = 0; k < kCandidates; ++k) {
                        std::int32_t* to = spread.data() + static_cast<std::size_t>(k) * h;
                        std::fill(to + run.begin, to + run.end, xs[k]);
                    }
                    continue;
                }
                const std::int32_t* runYs[kCandidates];
                for (int k = 0; k < kCandidates; ++k) runYs[k] = ys[k] + run.begin;
                runLoopBody<searchRun<M, K, false>>(
                    xs, perPosition, runYs, run.end - run.begin, contrast_, f1.data() + run.begin,
                    f2.data() + run.begin, nearest.data() + run.begin, grey.data() + run.begin);
            }
            if (wholeLine) {
                const std::int32_t none[kCandidates] = {};
                runLoopBody<searchRun<M, K, true>>(none, perPosition, ys, height_, contrast_,
                                                   f1.data(), f2.data(), nearest.data(),
                                                   grey.data());
            }
            if constexpr (K == kNearestCell) {
                for (std::size_t r = 0; r < runs_.size(); ++r) {
                    const std::uint32_t* runColours = colours.data() + r * kCandidates;
                    for (int v = runs_[r].begin; v < runs_[r].end; ++v) {
                        const std::uint32_t c = runColours[nearest[static_cast<std::size_t>(v)]];
                        std::uint8_t* rgb = out + 3 * static_cast<std::size_t>(v);
                        rgb[0] = static_cast<std::uint8_t>(c);
                        rgb[1] = static_cast<std::uint8_t>(draw_ == 2 ? c >> 8 : c);
                        rgb[2] = static_cast<std::uint8_t>(draw_ == 2 ? c >> 16 : c);
                    }
                }
            } else {
                std::uint8_t* rgb = out;
                for (std::size_t v = 0; v < h; ++v, rgb += 3) rgb[0] = rgb[1] = rgb[2] = grey[v];
            }
        }
    }

    int height_;
    std::int32_t n_ = 1, m_ = 1;
    int metric_ = kEuclidean, draw_ = 0;
    std::int32_t contrast_ = 0;
    std::vector<std::int32_t> pointX_, pointY_;  // the point of lattice cell (i, j) at j n + i
    std::vector<std::uint32_t> colour_;          // hash(h) of lattice cell (i, j)
    std::vector<std::int32_t> lineX_;            // x of each line
    std::vector<RowRun> runs_;                   // positions of the same cell row
    std::vector<std::int32_t> runRows_;          // run r's lattice rows cj + dj - 2 at 5 r + dj
    std::vector<std::int32_t> rowsAround_;       // the lattice row of rows -2 .. m + 1 at 0 ..
    std::vector<std::int32_t> yTerms_;
};

}  // namespace

std::unique_ptr<LineGenerator> prepareTilingCells(int width, int height,
                                                  const TilingCellsParams& block) {
    return std::make_unique<TilingCellsLines>(width, height, block);
}

}  // namespace kvl
