#include "engine/vector_units.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

// Puts the level back to the processor's at the end of a test that sets it directly.
struct ProcessorLevelAfterwards {
    ~ProcessorLevelAfterwards() { limitVectorUnits(VectorUnits::Widest); }
};

TEST(VectorUnits, ALimitEndsWithTheLevelThatWasBefore) {
    const VectorUnits top = vectorUnitsOfThisProcessor().back();
    ASSERT_EQ(vectorUnits(), top);
    for (VectorUnits outer : vectorUnitsOfThisProcessor()) {
        const VectorUnitsAtMost limited(outer);
        ASSERT_EQ(vectorUnits(), outer);
        for (VectorUnits inner : vectorUnitsOfThisProcessor()) {
            { const VectorUnitsAtMost nested(inner); }
            EXPECT_EQ(vectorUnits(), outer)
                << vectorUnitsName(inner) << " inside " << vectorUnitsName(outer);
        }
        { const WithoutWideVectors narrow; }
        EXPECT_EQ(vectorUnits(), outer);
    }
    EXPECT_EQ(vectorUnits(), top);
}

TEST(VectorUnits, TheVariableLowersToEachLevelTheProcessorHas) {
    const ProcessorLevelAfterwards restore;
    const VectorUnits top = vectorUnitsOfThisProcessor().back();
    const struct {
        const char* value;
        VectorUnits units;
    } levels[] = {{"sse2", VectorUnits::Narrow},
                  {"avx2", VectorUnits::Wide},
                  {"avx512", VectorUnits::Widest}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.value);
        VectorUnits named = VectorUnits::Narrow;
        ASSERT_TRUE(vectorUnitsFromName(level.value, named));
        EXPECT_EQ(named, level.units);
        limitVectorUnits(VectorUnits::Widest);
        const std::string problem = applyVectorUnitsVariable(level.value);
        if (level.units <= top) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(vectorUnits(), level.units);
            EXPECT_EQ(vectorUnitsReport(),
                      "vector units: " + std::string(vectorUnitsName(level.units)) +
                          (level.units < top
                               ? " (the processor has " + std::string(vectorUnitsName(top)) + ")"
                               : ""));
        } else {
            // It can only lower: a level the processor lacks is refused and changes nothing.
            EXPECT_TRUE(problem.starts_with(std::string("KVL_VECTOR_UNITS=") + level.value +
                                            ": this processor has no " +
                                            vectorUnitsName(level.units) + "; it can run sse2"))
                << problem;
            EXPECT_EQ(vectorUnits(), top);
        }
    }
}

TEST(VectorUnits, TheVariableUnsetEmptyOrWrongChangesNothing) {
    const ProcessorLevelAfterwards restore;
    const VectorUnits top = vectorUnitsOfThisProcessor().back();
    EXPECT_EQ(applyVectorUnitsVariable(nullptr), "");
    EXPECT_EQ(applyVectorUnitsVariable(""), "");
    EXPECT_EQ(vectorUnits(), top);
    for (const char* wrong : {"SSE2", "avx", "avx-512", "narrow", " sse2", "sse2 "}) {
        SCOPED_TRACE(wrong);
        VectorUnits named = VectorUnits::Narrow;
        EXPECT_FALSE(vectorUnitsFromName(wrong, named));
        EXPECT_EQ(applyVectorUnitsVariable(wrong),
                  std::string("KVL_VECTOR_UNITS=") + wrong +
                      ": not a vector level; the levels are sse2, avx2 and avx512");
        EXPECT_EQ(vectorUnits(), top);
    }
}

}  // namespace
}  // namespace kvl
