// Writes the README's performance figures from the JSON reports of the benchmark programs:
//   write_performance_tables README.md MACHINE REPORT.json...
// replaces what lies between the figures' marks of README.md (the rest of it stays as it is);
// with "-" in place of README.md, prints the figures. MACHINE names the machine in the text,
// for example "a 15-core AMD EPYC with AVX2". bench/run-benchmarks calls it.

#include <cstdio>
#include <string>
#include <vector>

#include "bench/performance_tables.h"
#include "files/whole_file.h"

namespace {

bool readText(const std::string& name, std::string& text) {
    std::vector<std::uint8_t> bytes;
    if (kvl::readWholeFile(name, bytes) < 0) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: write_performance_tables README.md|- MACHINE REPORT.json...\n");
        return 2;
    }
    const std::string target = argv[1];
    kvl::BenchmarkTimes times;
    for (int i = 3; i < argc; ++i) {
        std::string report;
        if (!readText(argv[i], report) || !kvl::readBenchmarkReport(report, times)) {
            std::fprintf(stderr, "write_performance_tables: %s: not a benchmark report\n", argv[i]);
            return 1;
        }
    }
    const std::string figures = kvl::performanceTables(times, argv[2]);
    if (target == "-") {
        std::fputs(figures.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::string readme;
    if (!readText(target, readme)) {
        std::fprintf(stderr, "write_performance_tables: %s: Could not read the file.\n",
                     target.c_str());
        return 1;
    }
    if (!kvl::replaceFigures(readme, figures)) {
        std::fprintf(stderr, "write_performance_tables: %s: no line \"%s\" before a line \"%s\"\n",
                     target.c_str(), kvl::FiguresBegin, kvl::FiguresEnd);
        return 1;
    }
    if (!kvl::replaceFileContents(target,
                                  std::vector<std::uint8_t>(readme.begin(), readme.end()))) {
        std::fprintf(stderr, "write_performance_tables: %s: Could not create the file.\n",
                     target.c_str());
        return 1;
    }
    return 0;
}
