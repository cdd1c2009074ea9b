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

std::atomic<VectorUnits>& limit() {
    static std::atomic<VectorUnits> most{VectorUnits::Widest};
    return most;
}

}  // namespace

namespace detail {

std::atomic<int> unitsInUse{-1};

VectorUnits findUnitsInUse() {
    const VectorUnits most = limit().load(std::memory_order_relaxed);
    const VectorUnits units = most < available() ? most : available();
    unitsInUse.store(static_cast<int>(units), std::memory_order_relaxed);
    return units;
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
    limit().store(most, std::memory_order_relaxed);
    detail::findUnitsInUse();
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
