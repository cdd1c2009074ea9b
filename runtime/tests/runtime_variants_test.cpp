// The runtime with one operator alone, for every operator: each such build compiles, gives the
// engine's bytes for textures that use only its operator, and refuses every texture that uses
// another one with KVL_E_OMITTED.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli/runtime_config.h"
#include "engine/format_version.h"
#include "engine/texture_library.h"
#include "files/library_file.h"
#include "runtime/kvl_runtime.h"
#include "runtime/tests/random_libraries.h"

#define ONLY_OPERATOR(i, macro)                                                         \
    extern "C" int only_operator_generate_##i(const unsigned char*, unsigned long, int, \
                                              unsigned char*, unsigned char*);
#include "only_operators.inc"
#undef ONLY_OPERATOR

namespace kvl {
namespace {

using Generate = int (*)(const unsigned char*, unsigned long, int, unsigned char*, unsigned char*);

struct Variant {
    const char* macro;  // the operator kept
    Generate generate;
};

const Variant kVariants[] = {
#define ONLY_OPERATOR(i, macro) {macro, only_operator_generate_##i},
#include "only_operators.inc"
#undef ONLY_OPERATOR
};

LayerKind kindOf(const std::string& macro) {
    for (const RuntimeOperator& op : runtimeOperators()) {
        if (macro == op.macro) return op.kind;
    }
    ADD_FAILURE() << macro << " is not an operator of runtimeOperators()";
    return LayerKind::SolidColor;
}

bool hasOperator(LayerKind kind) {
    return std::any_of(runtimeOperators().begin(), runtimeOperators().end(),
                       [kind](const RuntimeOperator& op) { return op.kind == kind; });
}

// The builds come from the header's KVL_NO_ macros: as many as the operators that
// --runtime-config knows, and (kindOf) each one of them, so the two lists hold the same names.
TEST(RuntimeVariants, OneBuildPerOperator) {
    ASSERT_EQ(std::size(kVariants), runtimeOperators().size());
    for (const Variant& variant : kVariants) kindOf(variant.macro);
}

// The builds are those of the header as it is now, in its order: the list is made again when
// the header changes, not only when CMake is run by hand.
TEST(RuntimeVariants, BuildsFollowTheHeaderAsItIs) {
    std::ifstream header(KVL_RUNTIME_HEADER);
    ASSERT_TRUE(header) << KVL_RUNTIME_HEADER;
    std::vector<std::string> macros;
    const std::string prefix = "#ifdef KVL_NO_";
    for (std::string line; std::getline(header, line);) {
        const bool isMacro = line.compare(0, prefix.size(), prefix) == 0 &&
                             std::all_of(line.begin() + 7, line.end(),
                                         [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
        if (isMacro) macros.push_back(line.substr(7));
    }
    std::vector<std::string> built;
    for (const Variant& variant : kVariants) built.push_back(variant.macro);
    EXPECT_EQ(built, macros);
}

// For each operator, random textures whose every layer is of its kind.
struct Sample {
    LayerKind kind;
    std::vector<std::uint8_t> library;
    TextureLibrary engine;
};

std::vector<std::unique_ptr<Sample>> samples() {
    std::vector<std::unique_ptr<Sample>> all;
    for (const RuntimeOperator& op : runtimeOperators()) {
        auto s = std::make_unique<Sample>();
        s->kind = op.kind;
        // A kind of version 16 is in a library of 16, where it has its operation.
        const std::uint32_t seed = static_cast<std::uint32_t>(op.kind) + 300;
        const int kind = static_cast<int>(op.kind);
        const int version = isExtendedKind(op.kind) ? ExtendedFormatVersion : BaseFormatVersion;
        s->library = randomLibrary(seed, 12, kind, version);
        randomLibraryTextures(seed, 12, kind, version, s->engine);
        EXPECT_EQ(s->engine.size(), 12);
        s->engine.regenerateAll();
        all.push_back(std::move(s));
    }
    return all;
}

TEST(RuntimeVariants, EachKeepsItsOperatorAndRefusesTheOthers) {
    const std::vector<std::unique_ptr<Sample>> all = samples();
    for (const Variant& variant : kVariants) {
        const LayerKind kept = kindOf(variant.macro);
        for (const auto& sample : all) {
            const unsigned char* lib = sample->library.data();
            const unsigned long size = static_cast<unsigned long>(sample->library.size());
            for (int i = 0; i < sample->engine.size(); ++i) {
                const Texture& texture = sample->engine.at(i);
                const bool usesOther = std::any_of(
                    texture.layers.begin(), texture.layers.end(),
                    [kept](const Layer& l) { return l.kind != kept && hasOperator(l.kind); });
                const std::size_t bytes = texture.image.pixels.size();
                std::vector<unsigned char> rgb(bytes), scratch(bytes);
                const int status = variant.generate(lib, size, i, rgb.data(), scratch.data());
                if (usesOther) {
                    EXPECT_EQ(status, KVL_E_OMITTED)
                        << variant.macro << " kept; texture " << i << " of kind "
                        << static_cast<int>(sample->kind);
                    continue;
                }
                ASSERT_EQ(status, KVL_OK) << variant.macro << " kept; texture " << i;
                // Without a hook text draws nothing, which the engine does not; every other
                // operator gives the engine's bytes.
                if (kept != LayerKind::Text) {
                    EXPECT_TRUE(rgb == texture.image.pixels)
                        << variant.macro << " kept; texture " << i << " differs from the engine";
                }
            }
        }
    }
}

}  // namespace
}  // namespace kvl
