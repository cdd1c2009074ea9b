#pragma once
// The README's performance figures, made from the JSON reports of generate_bench and
// library_bench (--benchmark_out=FILE --benchmark_out_format=json), so that they are written
// by bench/run-benchmarks rather than copied by hand.

#include <map>
#include <string>
#include <vector>

namespace kvl {

// What the figures need of the reports: each benchmark's time in milliseconds by its name (the
// median of its repetitions, or its one run without repetitions), its "textures" counter where
// it has one, and the names in the order the reports list them.
struct BenchmarkTimes {
    std::map<std::string, double> milliseconds;
    std::map<std::string, double> textures;
    std::vector<std::string> names;
    std::string date;     // of the first report read, as its context gives it
    int repetitions = 1;  // of the medians, 1 when every benchmark ran once
};

// Adds the runs of one JSON report to `times`. Returns false, leaving `times` as it was, when the
// text is not such a report.
bool readBenchmarkReport(const std::string& json, BenchmarkTimes& times);

// The figures as Markdown: a sentence naming the machine and the date, the table of libraries
// (plain on one core, fast on one core and on every core, and the ratios), a sentence on the
// fast engine without wide vectors and on the five-layer texture, and the table of ratios per
// layer kind at 256 x 256 and 512 x 512. Benchmarks that did not run leave their rows out.
std::string performanceTables(const BenchmarkTimes& times, const std::string& machine);

// The lines that enclose the figures in the README.
inline constexpr const char* FiguresBegin =
    "<!-- From here to the end mark, bench/run-benchmarks writes the figures. -->";
inline constexpr const char* FiguresEnd =
    "<!-- End of the figures bench/run-benchmarks writes. -->";

// Replaces what lies between the two mark lines of `document` with `figures`, keeping the marks.
// Returns false, leaving `document` as it was, when either mark is missing or they are out of
// order.
bool replaceFigures(std::string& document, const std::string& figures);

}  // namespace kvl
