#include "bench/performance_tables.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kvl {
namespace {

using nlohmann::json;

// One benchmark's entries in a report, as Google Benchmark writes them: with repetitions, one
// per run and the aggregates (the median among them, and a mean that differs from it); without,
// its one run. Times in `unit`; wall-clock benchmarks carry "/real_time" in their names.
void addRuns(json& report, const std::string& name, double median, int repetitions,
             const std::string& unit = "ms", double textures = -1) {
    auto entry = [&](const std::string& type, const std::string& aggregate, double time) {
        json run = {{"name", name + "/real_time" + (aggregate.empty() ? "" : "_" + aggregate)},
                    {"run_name", name + "/real_time"},
                    {"run_type", type},
                    {"repetitions", repetitions},
                    {"iterations", 3},
                    {"real_time", time},
                    {"cpu_time", time},
                    {"time_unit", unit}};
        if (!aggregate.empty()) run["aggregate_name"] = aggregate;
        if (textures >= 0) run["textures"] = textures;
        report["benchmarks"].push_back(run);
    };
    if (repetitions == 1) {
        entry("iteration", "", median);
        return;
    }
    for (int i = 0; i < repetitions; ++i) entry("iteration", "", median * (i == 0 ? 3 : 1));
    entry("aggregate", "mean", median * 2);
    entry("aggregate", "median", median);
    entry("aggregate", "stddev", median / 10);
}

json emptyReport() {
    return {{"context", {{"date", "2026-12-25T14:31:19+00:00"}}}, {"benchmarks", json::array()}};
}

// The two programs' reports for one library and two kinds; times in ms unless a unit is given.
void addLibrary(json& report, int repetitions) {
    addRuns(report, "RegenerateAll/public.kvl/Plain", 1161, repetitions, "ms", 32);
    addRuns(report, "RegenerateAll/public.kvl/Fast", 35.5, repetitions, "ms", 32);
    addRuns(report, "RegenerateAll/public.kvl/FastNarrow", 83, repetitions, "ms", 32);
    addRuns(report, "RegenerateAll/public.kvl/FastEveryCore", 4000, repetitions, "us", 32);
    addRuns(report, "RegenerateAll/synth-512/Plain", 2.075, repetitions, "s", 24);
    addRuns(report, "RegenerateAll/synth-512/Fast", 74.4, repetitions, "ms", 24);
    addRuns(report, "RegenerateAll/synth-512/FastNarrow", 160, repetitions, "ms", 24);
    addRuns(report, "RegenerateAll/synth-512/FastEveryCore", 7.7e6, repetitions, "ns", 24);
}

void addKinds(json& report, int repetitions) {
    addRuns(report, "ValueNoise/256/Plain", 29, repetitions);
    addRuns(report, "ValueNoise/256/Fast", 1, repetitions);
    addRuns(report, "ValueNoise/512/Plain", 108, repetitions);
    addRuns(report, "ValueNoise/512/Fast", 4, repetitions);
    addRuns(report, "Text/256/Plain", 8, repetitions);
    addRuns(report, "Text/256/Fast", 2, repetitions);
    addRuns(report, "FiveLayers/512/Plain", 200, repetitions);
    addRuns(report, "FiveLayers/512/Fast", 7.04, repetitions);
    addRuns(report, "FiveLayers/512/FastEveryCore", 1.9, repetitions);
}

const std::string LibraryRows =
    "| library | textures | plain, 1 core | fast, 1 core | fast, every core | 1 core | every core "
    "|\n"
    "|---|---:|---:|---:|---:|---:|---:|\n"
    "| `testdata/public.kvl` | 32 | 1161 ms | 35.5 ms | 4.0 ms | 33\u00d7 | 290\u00d7 |\n"
    "| the same, 512 \u00d7 512 only | 24 | 2075 ms | 74.4 ms | 7.7 ms | 28\u00d7 | 269\u00d7 |\n";

const std::string KindRows =
    "| kind | ratio | kind | ratio | kind | ratio |\n"
    "|---|---:|---|---:|---|---:|\n"
    "| ValueNoise | 29\u00d7 / 27\u00d7 | Text | 4\u00d7 / - |  | |\n";

// The figures with each paragraph on one line, and whether every line of a paragraph fits in
// the README's 99 columns (tables are left as they are).
std::string unwrapped(const std::string& figures, bool& fits) {
    std::string text;
    fits = true;
    std::size_t start = 0;
    bool inParagraph = false;
    while (start < figures.size()) {
        const std::size_t end = figures.find('\n', start);
        const std::string line = figures.substr(start, end - start);
        start = end == std::string::npos ? figures.size() : end + 1;
        const bool prose = !line.empty() && line[0] != '|';
        std::size_t characters = 0;
        for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
        if (prose && characters > 99) fits = false;
        if (prose && inParagraph) {
            text.back() = ' ';
        }
        text += line + "\n";
        inParagraph = prose;
    }
    return text;
}

TEST(PerformanceTables, FiguresFromMediansOrSingleRuns) {
    struct Case {
        int repetitions;
        const char* runs;
    };
    for (const Case& c : {Case{3, "medians of 3 runs"}, Case{1, "one run each"}}) {
        SCOPED_TRACE(c.runs);
        // The programs' reports are read one after the other into the same times.
        json library = emptyReport();
        addLibrary(library, c.repetitions);
        json kinds = emptyReport();
        kinds["context"]["date"] = "2027-01-01T00:00:00+00:00";
        addKinds(kinds, c.repetitions);
        BenchmarkTimes times;
        ASSERT_TRUE(readBenchmarkReport(library.dump(), times));
        ASSERT_TRUE(readBenchmarkReport(kinds.dump(), times));
        bool fits = false;
        EXPECT_EQ(unwrapped(performanceTables(times, "a test machine with AVX2"), fits),
                  "Measured by `bench/run-benchmarks` on a test machine with AVX2 on 2026-12-25 (" +
                      std::string(c.runs) +
                      ", on a machine that may be shared with other work); \"plain\" is the "
                      "literal engine on one core:\n\n" +
                      LibraryRows +
                      "\nWithout AVX2 one core is 13\u00d7 to 14\u00d7 faster than plain. A 512 "
                      "\u00d7 512 texture of five layers (coloured cells and clouds, a glow, "
                      "bands, a blur) takes 7.0 ms on one core and 1.9 ms on every core. Per "
                      "layer kind, on one core (a base layer and the measured layer, 256 \u00d7 "
                      "256 / 512 \u00d7 512):\n\n" +
                      KindRows);
        EXPECT_TRUE(fits);
    }
}

TEST(PerformanceTables, BenchmarksThatDidNotRunLeaveTheirRowsOut) {
    json report = emptyReport();
    addRuns(report, "RegenerateAll/large.kvl/Plain", 4692, 3, "ms", 128);
    addRuns(report, "RegenerateAll/synthetic/Plain", 4384, 3, "ms", 128);
    addRuns(report, "RegenerateAll/synthetic/FastEveryCore", 9.8, 3, "ms", 128);
    BenchmarkTimes times;
    ASSERT_TRUE(readBenchmarkReport(report.dump(), times));
    const std::string figures = performanceTables(times, "M");
    EXPECT_EQ(figures.find("testdata/large.kvl"), std::string::npos) << figures;
    EXPECT_NE(figures.find("| synthetic, stacked like large.kvl | 128 | 4384 ms | - | 9.8 ms | - | "
                           "447\u00d7 |\n"),
              std::string::npos)
        << figures;
    EXPECT_EQ(figures.find("Without AVX2"), std::string::npos) << figures;
    EXPECT_EQ(figures.find("| kind |"), std::string::npos) << figures;
}

TEST(PerformanceTables, WhatIsNoReportLeavesTheTimesAsTheyWere) {
    json good = emptyReport();
    addRuns(good, "Text/256/Plain", 8, 1);
    BenchmarkTimes times;
    ASSERT_TRUE(readBenchmarkReport(good.dump(), times));
    json unknownUnit = emptyReport();
    addRuns(unknownUnit, "Text/256/Fast", 2, 1, "fortnights");
    json noTime = emptyReport();
    addRuns(noTime, "Text/256/Fast", 2, 1);
    noTime["benchmarks"][0].erase("real_time");
    json textTime = emptyReport();
    addRuns(textTime, "Text/256/Fast", 2, 1);
    textTime["benchmarks"][0]["real_time"] = "2";
    textTime["benchmarks"][0]["time_unit"] = 3;
    for (const std::string& text :
         {std::string("not json"), std::string("[1, 2]"), std::string("{\"context\": {}}"),
          unknownUnit.dump(), noTime.dump()}) {
        SCOPED_TRACE(text);
        BenchmarkTimes after = times;
        EXPECT_FALSE(readBenchmarkReport(text, after));
        EXPECT_EQ(after.milliseconds, times.milliseconds);
        EXPECT_EQ(after.names, times.names);
    }
}

TEST(PerformanceTables, FiguresReplaceOnlyWhatLiesBetweenTheMarks) {
    const std::string begin = std::string(FiguresBegin) + "\n";
    const std::string end = std::string(FiguresEnd) + "\n";
    const std::string before = "# Title\n\nText before.\n";
    const std::string after =
        "\nText after, and the marks' names: " + std::string(FiguresEnd) + "\n";
    for (const std::string& old : {std::string(""), std::string("| old | table |\n\nold text\n")}) {
        std::string document = before + begin + old + end + after;
        ASSERT_TRUE(replaceFigures(document, "| new |\n"));
        EXPECT_EQ(document, before + begin + "| new |\n" + end + after);
        // Again: the same document.
        ASSERT_TRUE(replaceFigures(document, "| new |"));
        EXPECT_EQ(document, before + begin + "| new |\n" + end + after);
    }
    for (const std::string& broken :
         {before + after, before + begin + "x\n" + after, before + end + "x\n" + begin + after,
          before + begin + "x " + std::string(FiguresEnd) + "\n"}) {
        SCOPED_TRACE(broken);
        std::string document = broken;
        EXPECT_FALSE(replaceFigures(document, "| new |\n"));
        EXPECT_EQ(document, broken);
    }
}

}  // namespace
}  // namespace kvl
