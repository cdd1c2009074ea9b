#include "engine/vector_units.h"

#include <atomic>

namespace kvl {

namespace {

VectorUnits processorUnits() {
#if KVL_HAS_WIDE_VECTORS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) {
        return VectorUnits::Widest;
    }
    if (__builtin_cpu_supports("avx2")) return VectorUnits::Wide;
#endif
    return VectorUnits::Narrow;
}

VectorUnits available() {
    static const VectorUnits units = processorUnits();
    return units;
}

}  // namespace

namespace detail {

std::atomic<int> unitsInUse{-1};

VectorUnits findUnitsInUse() {
    unitsInUse.store(static_cast<int>(available()), std::memory_order_relaxed);
    return available();
}

}  // namespace detail

std::vector<VectorUnits> vectorUnitsOfThisProcessor() {
    std::vector<VectorUnits> levels;
    for (VectorUnits units : {VectorUnits::Narrow, VectorUnits::Wide, VectorUnits::Widest}) {
        if (units <= available()) levels.push_back(units);
    }
    return levels;
}

void limitVectorUnits(VectorUnits most) {
    const VectorUnits units = most < available() ? most : available();
    detail::unitsInUse.store(static_cast<int>(units), std::memory_order_relaxed);
}

const char* vectorUnitsName(VectorUnits units) {
    switch (units) {
        case VectorUnits::Widest:
            return "AVX-512";
        case VectorUnits::Wide:
            return "AVX2";
        case VectorUnits::Narrow:
            break;
    }
    return "SSE2";
}

}  // namespace kvl
