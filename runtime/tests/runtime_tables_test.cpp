// The runtime's own tables against the list of kinds: one operator for every kind of the list,
// numbered in its order, each with the kind's code, the length of its record, the macro that
// leaves it out, and for a convolution the engine's kernel. A new kind that the header does not
// know, or knows differently, fails here by name.

#define KVL_RUNTIME_STATIC
#define KVL_RUNTIME_IMPLEMENTATION
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/runtime_config.h"
#include "engine/filters/kernel_filters.h"
#include "engine/format_version.h"
#include "engine/layer.h"
#include "engine/layer_fields.h"
#include "runtime/kvl_runtime.h"
#include "runtime/tests/base_runtime.h"

namespace kvl {
namespace {

// The text hook gets the block's first seven bytes in place, red first.
static_assert(offsetof(kvl_text, red) == 0 && offsetof(kvl_text, green) == 1 &&
              offsetof(kvl_text, blue) == 2 && offsetof(kvl_text, x) == 3 &&
              offsetof(kvl_text, y) == 4 && offsetof(kvl_text, font) == 5 &&
              offsetof(kvl_text, height) == 6);

#define KVL_TEST_MACRO(name, code, length) "KVL_NO_" #name,
const char* const kHeaderMacros[] = {KVL__OPERATORS(KVL_TEST_MACRO)};
#undef KVL_TEST_MACRO

// The bytes of a kind's fixed fields, as the field list gives them.
struct CountBytes {
    int bytes = 0;
    bool field(const char*, const std::uint8_t&) {
        bytes += 1;
        return true;
    }
    bool word(const char*, const std::uint16_t&) {
        bytes += 2;
        return true;
    }
    bool weights(const char*, const std::int8_t (&)[9]) {
        bytes += 9;
        return true;
    }
};

// The record after the kind byte: a generator's intensity and blend mode, then its block.
int recordLength(LayerKind kind) {
    Layer layer;
    layer.kind = kind;
    CountBytes count;
    visitBlockFields(std::as_const(layer), count);
    return (isFilter(kind) ? 0 : 2) + count.bytes;
}

bool convolves(LayerKind kind) {
    return kind == LayerKind::Convolution || kind == LayerKind::WrappedKernel ||
           builtInKernel(kind) != nullptr;
}

TEST(RuntimeTables, OneOperatorPerKindInTheOrderOfTheList) {
    ASSERT_EQ(static_cast<std::size_t>(KVL__UNNAMED_GENERATOR), std::size(LayerKinds));
    ASSERT_EQ(std::size(kHeaderMacros), std::size(LayerKinds));
    ASSERT_EQ(runtimeOperators().size(), std::size(LayerKinds));
    for (std::size_t op = 0; op < std::size(LayerKinds); ++op) {
        const LayerKind kind = LayerKinds[op].kind;
        const unsigned char code = kvl__operators[op][0], row = kvl__operators[op][1];
        SCOPED_TRACE(std::string(LayerKinds[op].name) + ", operator " + std::to_string(op));
        EXPECT_EQ(code, kindCode(kind));
        EXPECT_EQ(row & 31, recordLength(kind));
        EXPECT_EQ((row & KVL__KERNEL) != 0, convolves(kind));
        EXPECT_EQ((row & KVL__EXTENDED) != 0, isExtendedKind(kind));
        EXPECT_EQ(row & 128, 0) << "left out in a build that keeps every operator";
        EXPECT_STREQ(kHeaderMacros[op], runtimeOperators()[op].macro);
    }
    // The kinds without an operation: a generator's two bytes, a filter's none.
    EXPECT_EQ(kvl__operators[KVL__UNNAMED_GENERATOR][1], 2);
    EXPECT_EQ(kvl__operators[KVL__UNNAMED_FILTER][1], 0);
}

// In a version-16 library every kind of the list has its operator; in a version-15 one (a
// header 15, or none) the kinds of version 16 have none and keep their base meaning.
TEST(RuntimeTables, EveryCodeFindsTheOperatorOfItsKind) {
    struct Library {
        const char* what;
        std::vector<unsigned char> head;  // the bytes before the record
        bool extended;
    } libraries[] = {
        {"version 16", {'L', 16, 1, 5, 5, 1}, true},
        {"version 15", {'L', 15, 1, 5, 5, 1}, false},
        {"no header", {1, 5, 5, 1}, false},
        {"no header, 76 textures", {76, 5, 5, 1}, false},
    };
    for (const Library& library : libraries) {
        for (int code = 0; code < 256; ++code) {
            const auto kind = static_cast<LayerKind>(code);
            const bool named = isNamedKind(kind) && (library.extended || !isExtendedKind(kind));
            int expected = code < FirstFilterCode ? KVL__UNNAMED_GENERATOR : KVL__UNNAMED_FILTER;
            for (std::size_t op = 0; named && op < std::size(LayerKinds); ++op) {
                if (LayerKinds[op].kind == kind) expected = static_cast<int>(op);
            }
            std::vector<unsigned char> lib = library.head;
            const unsigned long at = lib.size();
            // The record steps over the kind byte, the fixed fields and (for text) the
            // characters.
            const unsigned char stored = 5;  // a text of 4 characters
            lib.push_back(static_cast<unsigned char>(code));
            lib.resize(lib.size() + 64, stored);
            EXPECT_EQ(kvl__op(lib.data(), code), expected) << library.what << ", code " << code;
            const int length = named ? recordLength(kind) : isFilter(kind) ? 0 : 2;
            const unsigned long text = kind == LayerKind::Text ? stored - 1 : 0;
            EXPECT_EQ(kvl__next(lib.data(), at, lib.size()), at + 1 + length + text)
                << library.what << ", code " << code;
        }
    }
}

// KVL_NO_EXTENSIONS leaves out every operator of version 16 and no other: its macros are all
// those of the kinds that version 16 adds.
TEST(RuntimeTables, WithoutTheExtensionsEveryOperatorOf16IsLeftOut) {
    ASSERT_EQ(static_cast<std::size_t>(base_runtime_operators()), std::size(LayerKinds));
    for (std::size_t op = 0; op < std::size(LayerKinds); ++op) {
        const LayerKind kind = LayerKinds[op].kind;
        const int row = base_runtime_row(static_cast<int>(op));
        EXPECT_EQ((row & 128) != 0, isExtendedKind(kind)) << LayerKinds[op].name;
        EXPECT_EQ(row & 31, recordLength(kind)) << LayerKinds[op].name;
    }
}

// The codes that version 16 assigns are all but those of the base format.
TEST(RuntimeTables, TheCodesOfVersion16AreAllButTheBase) {
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(KVL__NEW_CODE(code), !isBaseKindCode(code)) << "code " << code;
    }
}

// The row of the built-in kernel table that holds an engine kernel: its operator number, its
// side (plus 128 for a bias of 128), its divisor, up to three distinct weights, and two bits for
// each tap of the lower triangle. Empty when the kernel cannot be written so.
std::vector<unsigned char> kernelRow(int op, const KernelFilter& k) {
    const int n = k.side;
    std::vector<int> palette;
    std::vector<int> codes;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c <= r; ++c) {
            const int w = k.weights[static_cast<std::size_t>(r * n + c)];
            if (w != k.weights[static_cast<std::size_t>(c * n + r)]) return {};
            int code = 0;
            if (w != 0) {
                std::size_t i = 0;
                while (i < palette.size() && palette[i] != w) ++i;
                if (i == palette.size()) palette.push_back(w);
                code = static_cast<int>(i) + 1;
            }
            codes.push_back(code);
        }
    }
    if (palette.size() > 3 || (k.bias != 0 && k.bias != 128)) return {};
    palette.resize(3, 0);
    std::vector<unsigned char> row = {static_cast<unsigned char>(op),
                                      static_cast<unsigned char>(n | k.bias), k.divisor};
    for (int w : palette) row.push_back(static_cast<unsigned char>(w & 255));
    row.resize(6 + (codes.size() + 3) / 4, 0);
    for (std::size_t t = 0; t < codes.size(); ++t) {
        row[6 + t / 4] = static_cast<unsigned char>(row[6 + t / 4] | codes[t] << (t % 4 * 2));
    }
    return row;
}

std::string hexRow(const std::vector<unsigned char>& row) {
    std::ostringstream out;
    for (unsigned char b : row) out << " 0x" << std::hex << int{b} << ",";
    return out.str();
}

// The table holds the engine's kernels, in the list's order, and unpacks to their weights.
TEST(RuntimeTables, BuiltInKernelsAreTheEngines) {
    std::vector<unsigned char> expected;
    for (std::size_t op = 0; op < std::size(LayerKinds); ++op) {
        const KernelFilter* k = builtInKernel(LayerKinds[op].kind);
        if (k == nullptr) continue;
        const std::vector<unsigned char> row = kernelRow(static_cast<int>(op), *k);
        ASSERT_FALSE(row.empty()) << LayerKinds[op].name
                                  << ": not symmetric, more than three weights or another bias";
        expected.insert(expected.end(), row.begin(), row.end());

        const unsigned char noBlock[11] = {};
        kvl__layer g{};
        g.op = static_cast<int>(op);
        g.b = noBlock;
        kvl__weights(&g);
        EXPECT_EQ(g.n, k->side) << LayerKinds[op].name;
        EXPECT_EQ(g.div, k->divisor) << LayerKinds[op].name;
        EXPECT_EQ(g.bias, k->bias) << LayerKinds[op].name;
        for (int t = 0; t < k->side * k->side; ++t) {
            EXPECT_EQ(g.weights[t], k->weights[static_cast<std::size_t>(t)])
                << LayerKinds[op].name << " tap " << t << "; its row is" << hexRow(row);
        }
    }
    const std::vector<unsigned char> table(std::begin(kvl__kernels), std::end(kvl__kernels));
    EXPECT_EQ(table, expected) << "the rows, in the list's order:" << hexRow(expected);
}

// The user kernel takes its weights, divisor and bias from the layer's block.
TEST(RuntimeTables, TheUserKernelIsTheBlocks) {
    const unsigned char block[11] = {1, 255, 128, 127, 0, 2, 254, 3, 4, 9, 7};
    kvl__layer g{};
    g.op = KVL__CONVOLUTION;
    g.b = block;
    kvl__weights(&g);
    EXPECT_EQ(g.n, 3);
    EXPECT_EQ(g.div, 9);
    EXPECT_EQ(g.bias, 7);
    const int weights[9] = {1, -1, -128, 127, 0, 2, -2, 3, 4};
    for (int t = 0; t < 9; ++t) EXPECT_EQ(g.weights[t], weights[t]) << "tap " << t;
}

}  // namespace
}  // namespace kvl
