#pragma once
// A console reporter that also keeps each benchmark's time, so that a benchmark program can
// end with a table of ratios between the runs it compares (plain engine against fast, one core
// against every core).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kvl {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || !run.aggregate_name.empty()) continue;
            // Seconds per iteration, whatever unit the benchmark displays in; the name without
            // the suffix that UseRealTime adds.
            std::string name = run.benchmark_name();
            const std::string suffix = "/real_time";
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                name.resize(name.size() - suffix.size());
            }
            seconds_[name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    // The time of a benchmark in milliseconds, or a negative number when it did not run.
    double milliseconds(const std::string& name) const {
        const auto found = seconds_.find(name);
        return found == seconds_.end() ? -1.0 : found->second * 1e3;
    }

  private:
    std::map<std::string, double> seconds_;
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
