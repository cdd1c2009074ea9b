#pragma once
// Wide vector units. Where the processor has them (x86-64 with AVX2, and with AVX-512), the inner
// loops of the heaviest generators and filters run in further copies compiled for them: four
// doubles or thirty-two bytes per instruction with AVX2, eight or sixty-four with AVX-512,
// instead of two or sixteen. Every copy performs the same IEEE operations, in the same order, on
// every value (no fused multiply-add, no approximations, the same library calls), so the bytes
// are the same; only the speed differs.

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvl {

// The vector units a copy of a loop is compiled for, narrowest first.
enum class VectorUnits { Narrow, Wide, Widest };  // SSE2, AVX2, AVX-512

namespace detail {
// The units in use (the processor's, or fewer as limitVectorUnits asked), or -1 before the
// processor has been asked: read before every inner loop, so it is one load rather than a call.
extern std::atomic<int> unitsInUse;
VectorUnits findUnitsInUse();
}  // namespace detail

// The widest units the processor has, within the limit set by limitVectorUnits.
inline VectorUnits vectorUnits() {
    const int units = detail::unitsInUse.load(std::memory_order_relaxed);
    return units >= 0 ? static_cast<VectorUnits>(units) : detail::findUnitsInUse();
}

// True when the copies for AVX2 (or wider) may run.
inline bool useWideVectors() { return vectorUnits() >= VectorUnits::Wide; }

// True when the copies for AVX-512 may run.
inline bool useWidestVectors() { return vectorUnits() == VectorUnits::Widest; }

// Every level this processor can run, narrowest first: tests hold each copy to the plain
// engine.
std::vector<VectorUnits> vectorUnitsOfThisProcessor();

// Limits the copies used to those for `most` or narrower (Widest lifts the limit). Call it only
// while no generation runs.
void limitVectorUnits(VectorUnits most);

// The name of a level, for reports: "SSE2", "AVX2", "AVX-512".
const char* vectorUnitsName(VectorUnits units);

// The variable that lowers the level of the programs (kvl, kvl-editor), for diagnosis and for
// checking each copy from outside: sse2, avx2 or avx512.
inline constexpr const char* VectorUnitsVariable = "KVL_VECTOR_UNITS";

// The level a value of the variable names ("sse2", "avx2", "avx512"); false for any other.
bool vectorUnitsFromName(std::string_view name, VectorUnits& units);

// Applies the variable's value (nullptr or empty: not set, nothing changes) as
// limitVectorUnits does. It can only lower: a level this processor cannot run is refused, as
// is a value that names no level. Returns "" when applied, else the message that says why
// not ("KVL_VECTOR_UNITS=avx512: this processor has no AVX-512; ..."), and nothing changes.
std::string applyVectorUnitsVariable(const char* value);

// "vector units: AVX2", with what the processor has when the level is lower
// ("vector units: SSE2 (the processor has AVX-512)"): what the programs' --version shows.
std::string vectorUnitsReport();

}  // namespace kvl

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KVL_HAS_WIDE_VECTORS 1
// A function compiled for AVX2; call it only when useWideVectors() says so.
#define KVL_WIDE __attribute__((target("avx2")))
// A function compiled for AVX-512 (its foundation, and its byte, word, double-word and shorter
// vector forms), with 512-bit vectors preferred; call it only when useWidestVectors() says so.
#if defined(__clang__)
#define KVL_WIDEST \
    __attribute__((target("avx2,avx512f,avx512dq,avx512bw,avx512vl"), min_vector_width(512)))
#else
#define KVL_WIDEST \
    __attribute__((target("avx2,avx512f,avx512dq,avx512bw,avx512vl,prefer-vector-width=512")))
#endif
#else
#define KVL_HAS_WIDE_VECTORS 0
#define KVL_WIDE
#define KVL_WIDEST
#endif

// A loop body written once and compiled into every copy: forced inline, so that each copy
// vectorises it for its own units.
#define KVL_LOOP_BODY __attribute__((always_inline)) inline

namespace kvl {

namespace vector_copies {

template <auto Body, typename... Args>
KVL_WIDEST void widest(Args&&... args) {
    Body(std::forward<Args>(args)...);
}

template <auto Body, typename... Args>
KVL_WIDE void wide(Args&&... args) {
    Body(std::forward<Args>(args)...);
}

template <auto Body, typename... Args>
void narrow(Args&&... args) {
    Body(std::forward<Args>(args)...);
}

}  // namespace vector_copies

// Runs Body, a KVL_LOOP_BODY function, in the copy for the widest units in use.
template <auto Body, typename... Args>
void runLoopBody(Args&&... args) {
    switch (vectorUnits()) {
        case VectorUnits::Widest:
            return vector_copies::widest<Body>(std::forward<Args>(args)...);
        case VectorUnits::Wide:
            return vector_copies::wide<Body>(std::forward<Args>(args)...);
        case VectorUnits::Narrow:
            break;
    }
    vector_copies::narrow<Body>(std::forward<Args>(args)...);
}

}  // namespace kvl
