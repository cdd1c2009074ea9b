#include "engine/wrapping_noise.h"

#include "engine/vector_units.h"

namespace kvl {

namespace {

// 3f^2 - 2f^3 in 1/65536 for a fraction f of 0..65535: 0..65536.
std::uint32_t smoothWeight(std::uint32_t f) {
    const std::uint32_t t2 = (f * f) >> 16;
    const std::uint32_t t3 = (t2 * f) >> 16;
    return 3 * t2 - 2 * t3;
}

// Cell, fraction and weight of coordinate p on a side of `side` pixels, for m cells.
struct Position {
    std::int32_t cell;
    std::uint32_t weight;
};
Position position(int p, int m, int side) {
    const int x = p * m;  // at most 511 * 512
    const std::uint32_t fraction = static_cast<std::uint32_t>((x % side) * 65536) / side;
    return {x / side, smoothWeight(fraction)};
}

// One octave's part of a line: the rows mixed between the line's two lattice columns, then each
// position mixed between its two rows and added with the octave's weight. The first octave
// writes the sums, the others add to them. Every value is at most 4095 * 65536.
KVL_LOOP_BODY void octaveBody(const std::uint16_t* __restrict left,
                              const std::uint16_t* __restrict right, std::uint32_t gu, int m,
                              const RowRun* runs, std::size_t runCount,
                              const std::uint32_t* __restrict gv, std::uint32_t weight, bool first,
                              std::uint32_t* __restrict rows, std::uint32_t* __restrict sum) {
    const std::uint32_t hu = 65536 - gu;
    for (int j = 0; j < m; ++j) rows[j] = (left[j] * hu + right[j] * gu) >> 16;
    for (std::size_t r = 0; r < runCount; ++r) {
        const RowRun& run = runs[r];
        const std::uint32_t a = rows[run.row];
        const std::uint32_t b = rows[run.row + 1 == m ? 0 : run.row + 1];
        if (first) {
            for (int v = run.begin; v < run.end; ++v) {
                sum[v] = weight * ((a * (65536 - gv[v]) + b * gv[v]) >> 16);
            }
        } else {
            for (int v = run.begin; v < run.end; ++v) {
                sum[v] += weight * ((a * (65536 - gv[v]) + b * gv[v]) >> 16);
            }
        }
    }
}

// L(i, j) = hash3(seed, i, j) >> 20 for one column i: hashedRows[j] = hash(j + hash(seed + c)).
KVL_LOOP_BODY void latticeColumnBody(std::uint32_t i, const std::uint32_t* __restrict hashedRows,
                                     int m, std::uint16_t* __restrict column) {
    for (int j = 0; j < m; ++j)
        column[j] = static_cast<std::uint16_t>(formatHash(i + hashedRows[j]) >> 20);
}

}  // namespace

WrappingNoiseField::WrappingNoiseField(std::uint32_t seed, int cells, int octaves, int roughness,
                                       int width, int height) {
    const int n = wrappingNoiseCells(cells);
    const int count = wrappingNoiseOctaves(octaves);
    std::uint32_t amplitude[WrappingNoiseMostOctaves];
    amplitude[0] = 4096;
    std::uint32_t total = amplitude[0];
    for (int k = 1; k < count; ++k) {
        amplitude[k] = (amplitude[k - 1] * static_cast<std::uint32_t>(roughness)) >> 8;
        total += amplitude[k];
    }
    octaves_.resize(static_cast<std::size_t>(count));
    std::uint32_t rest = 65536;
    for (int k = count - 1; k >= 1; --k) {
        octaves_[k].weight = (amplitude[k] * 65536) / total;
        rest -= octaves_[k].weight;
    }
    octaves_[0].weight = rest;

    std::vector<std::uint32_t> hashedRows;
    for (int k = 0; k < count; ++k) {
        Octave& octave = octaves_[k];
        const int m = n << k;
        octave.cells = m;
        const std::uint32_t start =
            formatHash(seed + 256u * static_cast<std::uint32_t>(k) + 0x9E3779B9u);
        hashedRows.resize(static_cast<std::size_t>(m));
        for (int j = 0; j < m; ++j)
            hashedRows[j] = formatHash(static_cast<std::uint32_t>(j) + start);
        octave.lattice.resize(static_cast<std::size_t>(m) * m);
        for (int i = 0; i < m; ++i) {
            runLoopBody<latticeColumnBody>(static_cast<std::uint32_t>(i), hashedRows.data(), m,
                                           octave.lattice.data() + static_cast<std::size_t>(i) * m);
        }
        octave.cellU.resize(static_cast<std::size_t>(width));
        octave.nextU.resize(static_cast<std::size_t>(width));
        octave.weightU.resize(static_cast<std::size_t>(width));
        for (int u = 0; u < width; ++u) {
            const Position p = position(u, m, width);
            octave.cellU[u] = p.cell;
            octave.nextU[u] = p.cell + 1 == m ? 0 : p.cell + 1;
            octave.weightU[u] = p.weight;
        }
        octave.weightV.resize(static_cast<std::size_t>(height));
        for (int v = 0; v < height; ++v) {
            const Position p = position(v, m, height);
            octave.weightV[v] = p.weight;
            addToRowRuns(octave.runs, v, p.cell);
        }
    }
}

void WrappingNoiseField::lineSums(int u, std::uint32_t* rowValues, std::uint32_t* sum) const {
    for (std::size_t k = 0; k < octaves_.size(); ++k) {
        const Octave& o = octaves_[k];
        const std::size_t m = static_cast<std::size_t>(o.cells);
        runLoopBody<octaveBody>(o.lattice.data() + o.cellU[u] * m,
                                o.lattice.data() + o.nextU[u] * m, o.weightU[u], o.cells,
                                o.runs.data(), o.runs.size(), o.weightV.data(), o.weight, k == 0,
                                rowValues, sum);
    }
}

}  // namespace kvl
