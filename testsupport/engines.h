#pragma once
// For tests that hold both engines to the same cases: the fast operation and the plain one of
// engine/reference/, side by side as the parameter of a TEST_P.

#include <gtest/gtest.h>

#include <string>

namespace kvl {

template <typename Fn>
struct EngineCase {
    const char* name;  // "Fast" or "Plain"
    Fn run;
};

// Names the instantiations after the engine: Suite/Test/Fast and Suite/Test/Plain.
struct EngineCaseName {
    template <typename Fn>
    std::string operator()(const testing::TestParamInfo<EngineCase<Fn>>& info) const {
        return info.param.name;
    }
};

}  // namespace kvl
