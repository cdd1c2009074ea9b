#pragma once
// The engines the benchmarks compare, and a console reporter that also keeps each benchmark's time,
// so that a benchmark program can end with a table of ratios between the runs it compares (plain
// engine against fast, one core against every core).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kvl {

// The engines the benchmarks compare. FastNarrow: one core without the wide vector units, to
// show what they buy.
enum class Engine { Plain, FastOneCore, FastNarrow, FastEveryCore };

inline const char* engineName(Engine engine) {
    switch (engine) {
        case Engine::Plain:
            return "Plain";
        case Engine::FastOneCore:
            return "Fast";
        case Engine::FastNarrow:
            return "FastNarrow";
        default:
            return "FastEveryCore";
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours on a terminal only, so that a log file holds plain text.
    RatioReporter() : benchmark::ConsoleReporter(isatty(1) ? OO_Defaults : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the median stands for the benchmark; otherwise its one run.
            if (run.error_occurred) continue;
            if (!run.aggregate_name.empty() && run.aggregate_name != "median") continue;
            // Seconds per iteration, whatever unit the benchmark displays in, under the name
            // the benchmark was registered with.
            const std::string name = run.run_name.function_name;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.aggregate_name == "median") {
                medians_[name] = seconds;
            } else {
                seconds_[name] = seconds;
            }
        }
    }

    // The time of a benchmark in milliseconds, or a negative number when it did not run.
    double milliseconds(const std::string& name) const {
        if (const auto median = medians_.find(name); median != medians_.end()) {
            return median->second * 1e3;
        }
        const auto found = seconds_.find(name);
        return found == seconds_.end() ? -1.0 : found->second * 1e3;
    }

  private:
    std::map<std::string, double> seconds_;
    std::map<std::string, double> medians_;
};

// "12.3" for a time, "-" when it did not run; "45.6x" for a ratio.
inline std::string formatMs(double ms) {
    if (ms < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, ms < 10 ? "%.3f" : "%.1f", ms);
    return text;
}

inline std::string formatRatio(double slow, double fast) {
    if (slow < 0 || fast <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1fx", slow / fast);
    return text;
}

}  // namespace kvl
