#include "bench/performance_tables.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kvl {
namespace {

using nlohmann::json;

// A field of a report's object: its text, or "" when it is missing or of another type (value()
// would throw on the wrong type).
std::string textField(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

// Milliseconds in one unit of Google Benchmark's time units; 0 for a unit it does not write.
double millisecondsPer(const std::string& unit) {
    if (unit == "ns") return 1e-6;
    if (unit == "us") return 1e-3;
    if (unit == "ms") return 1.0;
    if (unit == "s") return 1e3;
    return 0.0;
}

// The name a benchmark was registered with: its report adds "/real_time" when it measures the
// wall clock.
std::string registeredName(std::string name) {
    const std::string suffix = "/real_time";
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.resize(name.size() - suffix.size());
    }
    return name;
}

double time(const BenchmarkTimes& times, const std::string& name) {
    const auto found = times.milliseconds.find(name);
    return found == times.milliseconds.end() ? -1.0 : found->second;
}

std::string printf1(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "1161 ms", "35.5 ms", "4.0 ms", "0.52 ms": three figures or so, as a reader compares them.
std::string milliseconds(double ms) {
    if (ms < 0) return "-";
    if (ms >= 100) return printf1("%.0f ms", ms);
    if (ms >= 1) return printf1("%.1f ms", ms);
    return printf1("%.2f ms", ms);
}

// "33×" for slow over fast; "-" when either did not run.
std::string ratio(double slow, double fast) {
    if (slow < 0 || fast <= 0) return "-";
    return printf1("%.0f\u00d7", slow / fast);
}

// Each name of the form PREFIX<what>SUFFIX, in report order, by its <what>.
std::vector<std::string> middles(const BenchmarkTimes& times, const std::string& prefix,
                                 const std::string& suffix) {
    std::vector<std::string> found;
    for (const std::string& name : times.names) {
        if (name.size() <= prefix.size() + suffix.size()) continue;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        found.push_back(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    }
    return found;
}

// How the README names library_bench's libraries.
std::string libraryTitle(const std::string& name) {
    if (name == "public.kvl" || name == "large.kvl") return "`testdata/" + name + "`";
    if (name == "synthetic") return "synthetic, stacked like large.kvl";
    if (name == "synth-512") return "the same, 512 \u00d7 512 only";
    if (name == "synth-small") return "the same, 32 to 128 only";
    return "`" + name + "`";
}

std::string libraryTable(const BenchmarkTimes& times, double& narrowLeast, double& narrowMost) {
    std::string table =
        "| library | textures | plain, 1 core | fast, 1 core | fast, every core | 1 core | "
        "every core |\n|---|---:|---:|---:|---:|---:|---:|\n";
    bool any = false;
    for (const std::string& library : middles(times, "RegenerateAll/", "/Plain")) {
        const std::string stem = "RegenerateAll/" + library + "/";
        const double plain = time(times, stem + "Plain");
        const double one = time(times, stem + "Fast");
        const double every = time(times, stem + "FastEveryCore");
        const double narrow = time(times, stem + "FastNarrow");
        if (plain < 0 || (one < 0 && every < 0)) continue;
        any = true;
        if (narrow > 0) {
            narrowLeast = std::min(narrowLeast, plain / narrow);
            narrowMost = std::max(narrowMost, plain / narrow);
        }
        const auto count = times.textures.find(stem + "Plain");
        const std::string textures =
            count == times.textures.end() ? "-" : printf1("%.0f", count->second);
        table += "| " + libraryTitle(library) + " | " + textures + " | " + milliseconds(plain) +
                 " | " + milliseconds(one) + " | " + milliseconds(every) + " | " +
                 ratio(plain, one) + " | " + ratio(plain, every) + " |\n";
    }
    return any ? table : "";
}

// Three kinds to a row, each with its ratio at 256 x 256 and at 512 x 512.
std::string kindTable(const BenchmarkTimes& times) {
    std::vector<std::string> cells;
    for (const std::string& kind : middles(times, "", "/256/Plain")) {
        if (kind == "FiveLayers") continue;
        const std::string small =
            ratio(time(times, kind + "/256/Plain"), time(times, kind + "/256/Fast"));
        const std::string large =
            ratio(time(times, kind + "/512/Plain"), time(times, kind + "/512/Fast"));
        if (small == "-" && large == "-") continue;
        cells.push_back(kind + " | " + small + " / " + large);
    }
    if (cells.empty()) return "";
    std::string table =
        "| kind | ratio | kind | ratio | kind | ratio |\n"
        "|---|---:|---|---:|---|---:|\n";
    for (std::size_t i = 0; i < cells.size(); i += 3) {
        table += "|";
        for (std::size_t j = i; j < i + 3; ++j) {
            table += ' ';
            table += j < cells.size() ? cells[j] : std::string(" |");
            table += " |";
        }
        table += "\n";
    }
    return table;
}

// The paragraph broken at spaces into lines of at most 99 characters, as the README is written.
std::string wrapped(const std::string& paragraph) {
    std::string text, line;
    auto length = [](const std::string& s) {
        std::size_t characters = 0;
        for (unsigned char c : s) characters += (c & 0xC0) != 0x80;
        return characters;
    };
    std::size_t start = 0;
    while (start <= paragraph.size()) {
        std::size_t end = paragraph.find(' ', start);
        if (end == std::string::npos) end = paragraph.size();
        const std::string word = paragraph.substr(start, end - start);
        if (!line.empty() && length(line) + 1 + length(word) > 99) {
            text += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        start = end + 1;
    }
    return text + line + "\n";
}

}  // namespace

bool readBenchmarkReport(const std::string& text, BenchmarkTimes& times) {
    const json report = json::parse(text, nullptr, false);
    if (report.is_discarded() || !report.is_object()) return false;
    const auto benchmarks = report.find("benchmarks");
    if (benchmarks == report.end() || !benchmarks->is_array()) return false;
    BenchmarkTimes read = times;
    // The median where a benchmark was repeated, its one run otherwise.
    std::map<std::string, bool> fromMedian;
    for (const json& run : *benchmarks) {
        if (!run.is_object()) return false;
        const std::string runName = textField(run, "run_name");
        const std::string name = registeredName(runName.empty() ? textField(run, "name") : runName);
        const std::string type = textField(run, "run_type");
        const bool median = type == "aggregate" && textField(run, "aggregate_name") == "median";
        if (name.empty() || (type == "aggregate" && !median)) continue;
        const auto error = run.find("error_occurred");
        if (error != run.end() && error->is_boolean() && error->get<bool>()) continue;
        const double perUnit = millisecondsPer(textField(run, "time_unit"));
        const auto realTime = run.find("real_time");
        if (perUnit == 0 || realTime == run.end() || !realTime->is_number()) return false;
        if (fromMedian[name] && !median) continue;
        if (!read.milliseconds.count(name)) read.names.push_back(name);
        // A run reports the time per iteration; so does a median of runs.
        read.milliseconds[name] = realTime->get<double>() * perUnit;
        const auto repetitions = run.find("repetitions");
        if (median && repetitions != run.end() && repetitions->is_number_integer()) {
            read.repetitions = std::max(read.repetitions, repetitions->get<int>());
        }
        const auto textures = run.find("textures");
        if (textures != run.end() && textures->is_number()) {
            read.textures[name] = textures->get<double>();
        }
        fromMedian[name] = fromMedian[name] || median;
    }
    if (read.date.empty()) {
        const auto context = report.find("context");
        if (context != report.end() && context->is_object())
            read.date = textField(*context, "date");
    }
    times = std::move(read);
    return true;
}

std::string performanceTables(const BenchmarkTimes& times, const std::string& machine) {
    std::string day = times.date.substr(0, 10);
    std::string text =
        wrapped("Measured by `bench/run-benchmarks` on " + machine +
                (day.empty() ? "" : " on " + day) + " (" +
                (times.repetitions > 1 ? "medians of " + std::to_string(times.repetitions) + " runs"
                                       : std::string("one run each")) +
                ", on a machine that may be shared with other work); \"plain\" is the "
                "literal engine on one core:") +
        "\n";
    double narrowLeast = 1e300, narrowMost = 0;
    text += libraryTable(times, narrowLeast, narrowMost);
    std::string sentences;
    if (narrowMost > 0) {
        sentences += "Without AVX2 one core is " + ratio(narrowLeast, 1) + " to " +
                     ratio(narrowMost, 1) + " faster than plain. ";
    }
    const double fiveOne = time(times, "FiveLayers/512/Fast");
    const double fiveEvery = time(times, "FiveLayers/512/FastEveryCore");
    if (fiveOne >= 0 && fiveEvery >= 0) {
        sentences +=
            "A 512 \u00d7 512 texture of five layers (coloured cells and clouds, a glow, "
            "bands, a blur) takes " +
            milliseconds(fiveOne) + " on one core and " + milliseconds(fiveEvery) +
            " on every core. ";
    }
    const std::string kinds = kindTable(times);
    if (!kinds.empty()) {
        sentences +=
            "Per layer kind, on one core (a base layer and the measured layer, "
            "256 \u00d7 256 / 512 \u00d7 512):";
    }
    if (!sentences.empty()) {
        if (sentences.back() == ' ') sentences.pop_back();
        text += '\n';
        text += wrapped(sentences);
    }
    if (!kinds.empty()) {
        text += '\n';
        text += kinds;
    }
    return text;
}

bool replaceFigures(std::string& document, const std::string& figures) {
    const std::string begin = std::string(FiguresBegin) + "\n";
    const std::size_t at = document.find(begin);
    if (at == std::string::npos || (at > 0 && document[at - 1] != '\n')) return false;
    const std::size_t inside = at + begin.size();
    // The end mark on a line of its own, after the begin mark.
    std::size_t to = document.find(FiguresEnd, inside);
    while (to != std::string::npos && document[to - 1] != '\n') {
        to = document.find(FiguresEnd, to + 1);
    }
    if (to == std::string::npos) return false;
    std::string body = figures;
    if (!body.empty() && body.back() != '\n') body += '\n';
    document.replace(inside, to - inside, body);
    return true;
}

}  // namespace kvl
