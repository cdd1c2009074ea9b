#pragma once
// For tests and benchmarks: the copies of the inner loops for a level or narrower, for as long as
// an object lives. Nothing of the test framework, so that the benchmarks can use it too.

#include "engine/vector_units.h"

namespace kvl {

// The copies for `most` or narrower (as limitVectorUnits allows) while it lives; then the level
// in use before it, whatever that was (a level lowered from outside stays lowered).
class VectorUnitsAtMost {
  public:
    explicit VectorUnitsAtMost(VectorUnits most) : previous_(vectorUnits()) {
        limitVectorUnits(most);
    }
    ~VectorUnitsAtMost() { limitVectorUnits(previous_); }
    VectorUnitsAtMost(const VectorUnitsAtMost&) = delete;
    VectorUnitsAtMost& operator=(const VectorUnitsAtMost&) = delete;

  private:
    VectorUnits previous_;
};

// The narrow copies while it lives.
class WithoutWideVectors : public VectorUnitsAtMost {
  public:
    WithoutWideVectors() : VectorUnitsAtMost(VectorUnits::Narrow) {}
};

}  // namespace kvl
