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

// The name a level has in the variable's values.
const char* vectorUnitsShortName(VectorUnits units) {
    switch (units) {
        case VectorUnits::Widest:
            return "avx512";
        case VectorUnits::Wide:
            return "avx2";
        case VectorUnits::Narrow:
            break;
    }
    return "sse2";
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

bool vectorUnitsFromName(std::string_view name, VectorUnits& units) {
    constexpr std::pair<std::string_view, VectorUnits> Names[] = {{"sse2", VectorUnits::Narrow},
                                                                  {"avx2", VectorUnits::Wide},
                                                                  {"avx512", VectorUnits::Widest}};
    for (const auto& [text, level] : Names) {
        if (name != text) continue;
        units = level;
        return true;
    }
    return false;
}

std::string applyVectorUnitsVariable(const char* value) {
    if (value == nullptr || *value == '\0') return "";
    const std::string setting = std::string(VectorUnitsVariable) + "=" + value + ": ";
    VectorUnits units = VectorUnits::Narrow;
    if (!vectorUnitsFromName(value, units)) {
        return setting + "not a vector level; the levels are sse2, avx2 and avx512";
    }
    if (units > available()) {
        std::string levels;
        for (VectorUnits level : vectorUnitsOfThisProcessor()) {
            levels += std::string(levels.empty() ? "" : ", ") + vectorUnitsShortName(level);
        }
        return setting + "this processor has no " + vectorUnitsName(units) + "; it can run " +
               levels;
    }
    limitVectorUnits(units);
    return "";
}

std::string vectorUnitsReport() {
    std::string report = std::string("vector units: ") + vectorUnitsName(vectorUnits());
    if (vectorUnits() < available()) {
        report += std::string(" (the processor has ") + vectorUnitsName(available()) + ")";
    }
    return report;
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
