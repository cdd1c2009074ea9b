#pragma once
// Wide vector units. Where the processor has them (x86-64 with AVX2), the inner loops of the
// heaviest generators and filters run in a second copy compiled for them, four doubles or
// thirty-two bytes per instruction instead of two or sixteen. Both copies perform the same IEEE
// operations, in the same order, on every value (no fused multiply-add, no approximations, the
// same library calls), so the bytes are the same; only the speed differs.

#include <utility>

namespace kvl {

// True when the processor has the wide units and they have not been switched off.
bool useWideVectors();

// Switches the wide copies off (or on again where the processor has them), so that tests can
// hold the narrow copies to the plain engine on a machine that has wide units. Call it only
// while no generation runs.
void allowWideVectors(bool allowed);

// For tests: the narrow copies for as long as it lives.
class WithoutWideVectors {
  public:
    WithoutWideVectors() { allowWideVectors(false); }
    ~WithoutWideVectors() { allowWideVectors(true); }
    WithoutWideVectors(const WithoutWideVectors&) = delete;
    WithoutWideVectors& operator=(const WithoutWideVectors&) = delete;
};

}  // namespace kvl

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KVL_HAS_WIDE_VECTORS 1
// A function compiled for the wide units; call it only when useWideVectors() says so.
#define KVL_WIDE __attribute__((target("avx2")))
#else
#define KVL_HAS_WIDE_VECTORS 0
#define KVL_WIDE
#endif

// A loop body written once and compiled into both copies: forced inline, so that each copy
// vectorises it for its own units.
#define KVL_LOOP_BODY __attribute__((always_inline)) inline

namespace kvl {

namespace vector_copies {

template <auto Body, typename... Args>
KVL_WIDE void wide(Args&&... args) {
    Body(std::forward<Args>(args)...);
}

template <auto Body, typename... Args>
void narrow(Args&&... args) {
    Body(std::forward<Args>(args)...);
}

}  // namespace vector_copies

// Runs Body, a KVL_LOOP_BODY function, in the copy for this processor: the one compiled for
// the wide units where useWideVectors() says so, the other one elsewhere.
template <auto Body, typename... Args>
void runLoopBody(Args&&... args) {
    if (useWideVectors()) {
        vector_copies::wide<Body>(std::forward<Args>(args)...);
    } else {
        vector_copies::narrow<Body>(std::forward<Args>(args)...);
    }
}

}  // namespace kvl
