#pragma once
// For tests of how a texture moves between the two format versions: one case for every code
// that version 16 assigns and version 15 does not (the list's extended kinds, and its extended
// blend modes on a generator layer), built from the lists, so that every operator and blend
// mode added later is covered without a new row.
//
// Each case is a small version-15 KVT file that uses its code, as the bytes a file written
// before version 16 holds, and the same file with the code replaced by the unassigned code of
// its range (generator 99, filter 255, blend 255), which means the same in every version: the
// picture the first must keep wherever it goes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/format_version.h"
#include "engine/layer.h"

namespace kvl {

struct ExtendedCodeCase {
    std::string name;                   // "kind 9", "blend 12": for the failure message
    std::vector<std::uint8_t> kvt15;    // a version-15 file that uses the code
    std::vector<std::uint8_t> plain15;  // the same with the unassigned code in its place
};

inline std::vector<ExtendedCodeCase> extendedCodeCases() {
    // 32 x 32; below the case's layer a value noise layer (kind 2, intensity 255, Add, five
    // octaves in every channel, seeds 1 2 3), so that what the layer does to a picture shows.
    const std::vector<std::uint8_t> head = {'K', 15, 5, 5};
    const std::vector<std::uint8_t> noise = {2, 255, 0, 5, 5, 5, 1, 2, 3};
    // A solid colour layer on top, so that the case's layer is not the last one.
    const std::vector<std::uint8_t> tint = {0, 128, 2, 40, 80, 120};
    auto file = [&](const std::vector<std::uint8_t>& record) {
        std::vector<std::uint8_t> bytes = head;
        bytes.push_back(3);
        bytes.insert(bytes.end(), noise.begin(), noise.end());
        bytes.insert(bytes.end(), record.begin(), record.end());
        bytes.insert(bytes.end(), tint.begin(), tint.end());
        return bytes;
    };
    std::vector<ExtendedCodeCase> cases;
    for (int code = 0; code <= 255; ++code) {
        const LayerKind kind = static_cast<LayerKind>(code);
        if (!isExtendedKind(kind)) continue;
        if (isFilter(kind)) {
            // A filter record is its kind byte alone in version 15.
            cases.push_back(
                {"kind " + std::to_string(code), file({std::uint8_t(code)}), file({255})});
        } else {
            // Intensity 200 and Multiply: the zero layer of a generator without operation
            // turns the picture black, which any operation would not.
            cases.push_back({"kind " + std::to_string(code), file({std::uint8_t(code), 200, 3}),
                             file({99, 200, 3})});
        }
    }
    for (int code = 0; code <= 255; ++code) {
        if (!isExtendedBlendMode(static_cast<BlendMode>(code))) continue;
        // A solid colour layer with the blend: it gives 0 in version 15.
        cases.push_back({"blend " + std::to_string(code),
                         file({0, 200, std::uint8_t(code), 200, 100, 50}),
                         file({0, 200, 255, 200, 100, 50})});
    }
    return cases;
}

}  // namespace kvl
