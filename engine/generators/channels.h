#pragma once
// What the generators that compute a line channel by channel share: which channels are copies
// of another, the positions of a line grouped by cell row, and the step that turns three
// planes of one byte per position into the line's red, green, blue triples.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvl {

// The first channel whose setting equals that of channel c: c itself when no earlier channel
// has it. A channel with the setting of an earlier one is a copy of it, computed once.
template <typename Setting>
constexpr int firstWithSetting(const Setting (&settings)[3], int c) {
    for (int e = 0; e < c; ++e) {
        if (settings[e] == settings[c]) return e;
    }
    return c;
}

// Positions begin .. end-1 of a line, which all lie in cell row `row`.
struct RowRun {
    int begin, end;
    std::int32_t row;
};

// Adds position v, in cell row `row`, to the runs; positions come in increasing order.
inline void addToRowRuns(std::vector<RowRun>& runs, int v, std::int32_t row) {
    if (runs.empty() || runs.back().row != row) {
        runs.push_back({v, v + 1, row});
    } else {
        runs.back().end = v + 1;
    }
}

// out[3v + c] = plane c [v] for v < count.
void interleaveChannels(const std::uint8_t* red, const std::uint8_t* green,
                        const std::uint8_t* blue, std::size_t count, std::uint8_t* out);

}  // namespace kvl
