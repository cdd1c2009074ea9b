#include "engine/reference/blend.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace kvl::reference {

namespace {

// Each mode as written in its definition, before the clamp. The operands are whole numbers
// 0 .. 255, so every integer expression is exact.
int add(int a, int b) { return a + b; }
int subtract(int a, int b) { return a - b; }
int average(int a, int b) { return static_cast<int>((a + b) * 0.5); }

// (1.0 / 255.0) / 255.0 in double precision, not 1 / 65025: its rounding is part of the result
// (Multiply of 255 and 255 is 254).
constexpr double kMultiplyScale = (1.0 / 255.0) / 255.0;
static_assert(std::bit_cast<std::uint64_t>(kMultiplyScale) == 0x3EF0203040506070);

int multiply(int a, int b) {
    const double product = static_cast<double>(a * b);
    return static_cast<int>(product * kMultiplyScale * 255.0);
}

int minimum(int a, int b) { return a < b ? a : b; }
int maximum(int a, int b) { return a > b ? a : b; }

int quadraticMean(int a, int b) {
    return static_cast<int>(std::sqrt(static_cast<double>(a * a + b * b)) / std::sqrt(2.0));
}

int bitAnd(int a, int b) { return a & b; }
int bitOr(int a, int b) { return a | b; }
int bitXor(int a, int b) { return a ^ b; }

struct BlendEntry {
    BlendMode mode;
    int (*combine)(int a, int b);
};

// Indexed by blend code. It must hold exactly the modes of the list (engine/layer.h BlendModes),
// in code order: a mode added there and forgotten here does not compile.
constexpr BlendEntry kBlends[] = {
    {BlendMode::Add, add},
    {BlendMode::Subtract, subtract},
    {BlendMode::Average, average},
    {BlendMode::Multiply, multiply},
    {BlendMode::Minimum, minimum},
    {BlendMode::Maximum, maximum},
    {BlendMode::QuadraticMean, quadraticMean},
    {BlendMode::And, bitAnd},
    {BlendMode::Or, bitOr},
    {BlendMode::Xor, bitXor},
};

constexpr bool blendTableFollowsTheList() {
    if (std::size(kBlends) != std::size(BlendModes)) return false;
    for (std::size_t i = 0; i < std::size(kBlends); ++i) {
        if (kBlends[i].mode != BlendModes[i].mode) return false;
        if (static_cast<std::size_t>(kBlends[i].mode) != i) return false;
    }
    return true;
}
static_assert(blendTableFollowsTheList());

}  // namespace

void applyIntensity(int width, int height, std::uint8_t intensity, std::uint8_t* buffer) {
    const std::size_t count =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t k = 0; k < count; ++k) {
        buffer[k] = static_cast<std::uint8_t>((buffer[k] * intensity) / 255);
    }
}

std::uint8_t blendByte(BlendMode mode, std::uint8_t a, std::uint8_t b) {
    const std::size_t code = static_cast<std::size_t>(mode);
    if (code >= std::size(kBlends)) return 0;
    const int x = kBlends[code].combine(a, b);
    if (x > 255) return 255;
    if (x < 0) return 0;
    return static_cast<std::uint8_t>(x);
}

}  // namespace kvl::reference
