#include "engine/vector_units.h"

#include <atomic>

namespace kvl {

namespace {

bool processorHasWideVectors() {
#if KVL_HAS_WIDE_VECTORS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<bool>& allowed() {
    static std::atomic<bool> flag{true};
    return flag;
}

}  // namespace

bool useWideVectors() {
    static const bool available = processorHasWideVectors();
    return available && allowed().load(std::memory_order_relaxed);
}

void allowWideVectors(bool allowedNow) { allowed().store(allowedNow, std::memory_order_relaxed); }

}  // namespace kvl
