#include "engine/reference/wrapping_noise.h"

namespace kvl::reference {

namespace {

constexpr int kMostCells = 16;
constexpr int kMostOctaves = 6;

int atLeastOne(int value, int most) {
    if (value < 1) return 1;
    return value > most ? most : value;
}

// 3f^2 - 2f^3 in 1/65536 for a fraction f of 0..65535, in unsigned 32-bit steps: 0..65536.
std::uint32_t smoothWeight(std::uint32_t f) {
    const std::uint32_t t2 = (f * f) >> 16;
    const std::uint32_t t3 = (t2 * f) >> 16;
    return 3 * t2 - 2 * t3;
}

// A coordinate p on a side of length `side`, for a lattice of m cells: its cell, the next
// lattice line (wrapping) and the smooth weight between them.
struct LatticePosition {
    std::uint32_t cell, next, weight;
};
LatticePosition latticePosition(int p, int m, int side) {
    const int x = p * m;
    const int cell = x / side;
    const std::uint32_t fraction =
        static_cast<std::uint32_t>((static_cast<std::int64_t>(x % side) * 65536) / side);
    return {static_cast<std::uint32_t>(cell), static_cast<std::uint32_t>((cell + 1) % m),
            smoothWeight(fraction)};
}

// (a * (65536 - g) + b * g) >> 16 for a, b in 0..4095 and g in 0..65536.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t g) {
    return (a * (65536 - g) + b * g) >> 16;
}

}  // namespace

WrappingNoise wrappingNoise(std::uint32_t seed, int cells, int octaves, int roughness) {
    return {seed, atLeastOne(cells, kMostCells), atLeastOne(octaves, kMostOctaves), roughness};
}

std::int32_t wrappingNoiseSum(const WrappingNoise& noise, int u, int v, int width, int height) {
    // The amplitudes, halved (or whatever the roughness says) octave by octave, and the weights
    // that sum to exactly 65536, the first one taking what the divisions leave.
    std::uint32_t amplitude[kMostOctaves];
    amplitude[0] = 4096;
    std::uint32_t total = amplitude[0];
    for (int k = 1; k < noise.octaves; ++k) {
        amplitude[k] = (amplitude[k - 1] * static_cast<std::uint32_t>(noise.roughness)) >> 8;
        total += amplitude[k];
    }
    std::uint32_t weight[kMostOctaves];
    std::uint32_t rest = 65536;
    for (int k = 1; k < noise.octaves; ++k) {
        weight[k] = (amplitude[k] * 65536) / total;
        rest -= weight[k];
    }
    weight[0] = rest;

    std::uint32_t sum = 0;
    for (int k = 0; k < noise.octaves; ++k) {
        const int m = noise.cells << k;
        const std::uint32_t seed = noise.seed + 256u * static_cast<std::uint32_t>(k);
        const LatticePosition x = latticePosition(u, m, width);
        const LatticePosition y = latticePosition(v, m, height);
        auto lattice = [seed](std::uint32_t i, std::uint32_t j) {
            return formatHash3(seed, i, j) >> 20;
        };
        const std::uint32_t ta = mix(lattice(x.cell, y.cell), lattice(x.next, y.cell), x.weight);
        const std::uint32_t tb = mix(lattice(x.cell, y.next), lattice(x.next, y.next), x.weight);
        sum += weight[k] * mix(ta, tb, y.weight);
    }
    return static_cast<std::int32_t>(sum);
}

}  // namespace kvl::reference
