#include "cli/runtime_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli/kvl_command.h"
#include "cli/kvl_run.h"
#include "engine/format_version.h"
#include "files/library_file.h"
#include "files/texture_file.h"
#include "testsupport/extended_codes.h"

namespace kvl {
namespace {

std::vector<std::string> macros(const std::vector<RuntimeOperator>& operators) {
    std::vector<std::string> names;
    for (const RuntimeOperator& op : operators) names.push_back(op.macro);
    return names;
}

// A texture read from a 15 file with a code that version 16 assigns uses no operator for it
// (the library holds its moved form when it is 16): the operator stays out of the runtime.
TEST(RuntimeConfig, AMarkedTexturesNewCodesKeepNoOperator) {
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        if (!c.name.starts_with("kind")) continue;
        SCOPED_TRACE(c.name);
        TextureLibrary library;
        TextureFile file("", library.append());
        ASSERT_EQ(file.decode(c.kvt15), StatusOk);
        const LayerKind kind = static_cast<LayerKind>(std::stoi(c.name.substr(5)));
        const std::vector<RuntimeOperator> unused = unusedRuntimeOperators(library);
        EXPECT_TRUE(std::any_of(unused.begin(), unused.end(),
                                [kind](const RuntimeOperator& op) { return op.kind == kind; }));
        library.at(0).baseCodes = false;  // the same layers in version 16 use it
        const std::vector<RuntimeOperator> used = unusedRuntimeOperators(library);
        EXPECT_TRUE(std::none_of(used.begin(), used.end(),
                                 [kind](const RuntimeOperator& op) { return op.kind == kind; }));
    }
}

// The list must name exactly the macros the header tests, in its order, and every kind that
// has an operation.
TEST(RuntimeConfig, ListsEveryOperatorOfTheRuntimeHeader) {
    std::ifstream header(std::string(KVL_SOURCE_DIR) + "/runtime/kvl_runtime.h");
    ASSERT_TRUE(header) << "runtime/kvl_runtime.h";
    std::vector<std::string> tested;
    const std::string ifdef = "#ifdef KVL_NO_";
    std::string line;
    while (std::getline(header, line)) {
        if (line.compare(0, ifdef.size(), ifdef) == 0) tested.push_back(line.substr(7));
    }
    EXPECT_EQ(macros(runtimeOperators()), tested);

    for (int code = 0; code < 256; ++code) {
        const LayerKind kind = static_cast<LayerKind>(code);
        const bool listed =
            std::any_of(runtimeOperators().begin(), runtimeOperators().end(),
                        [kind](const RuntimeOperator& op) { return op.kind == kind; });
        EXPECT_EQ(listed, layerKindName(kind) != nullptr) << "kind " << code;
    }
}

Texture texture(std::initializer_list<LayerKind> kinds) {
    Texture t;
    for (LayerKind kind : kinds) t.appendLayer().kind = kind;
    return t;
}

TEST(RuntimeConfig, LeavesOutWhatNoTextureUses) {
    const std::vector<std::string> all = macros(runtimeOperators());
    auto without = [&all](std::initializer_list<const char*> used) {
        std::vector<std::string> rest;
        for (const std::string& m : all) {
            if (std::none_of(used.begin(), used.end(), [&m](const char* u) { return m == u; }))
                rest.push_back(m);
        }
        return rest;
    };
    struct Case {
        const char* what;
        std::vector<Texture> textures;
        std::vector<std::string> unused;
    } cases[] = {
        {"an empty library", {}, all},
        {"a texture without layers", {texture({})}, all},
        {"kinds without an operator",
         {texture({static_cast<LayerKind>(42), static_cast<LayerKind>(200)})},
         all},
        {"two textures",
         {texture({LayerKind::SolidColor, LayerKind::Blur}), texture({LayerKind::Text})},
         without({"KVL_NO_SOLID_COLOR", "KVL_NO_BLUR", "KVL_NO_TEXT"})},
        {"a kind in the second texture only",
         {texture({LayerKind::Plasma}), texture({LayerKind::Polar})},
         without({"KVL_NO_PLASMA", "KVL_NO_POLAR"})},
        {"the same kind twice",
         {texture({LayerKind::Convolution, LayerKind::Convolution})},
         without({"KVL_NO_CONVOLUTION"})},
    };
    for (const Case& c : cases) {
        TextureLibrary library;
        for (const Texture& t : c.textures) library.append() = t;
        EXPECT_EQ(macros(unusedRuntimeOperators(library)), c.unused) << c.what;
        // None of these needs version 16: its operators go with KVL_NO_EXTENSIONS.
        std::string lines;
        for (const RuntimeOperator& op : unusedRuntimeOperators(library)) {
            if (!isExtendedKind(op.kind)) lines += std::string("#define ") + op.macro + "\n";
        }
        EXPECT_FALSE(needsExtensions(library)) << c.what;
        EXPECT_EQ(runtimeConfigText(library), lines + "#define KVL_NO_EXTENSIONS\n") << c.what;
    }

    // Every kind in use: nothing to leave out; and without a kind of version 16 in the list,
    // the extensions alone.
    TextureLibrary library;
    Texture& every = library.append();
    for (const RuntimeOperator& op : runtimeOperators()) every.appendLayer().kind = op.kind;
    EXPECT_EQ(runtimeConfigText(library),
              needsExtensions(library) ? "" : "#define KVL_NO_EXTENSIONS\n");
}

// The macros of the base operators that no texture uses, in kind order.
std::string baseLines(const TextureLibrary& library) {
    std::string lines;
    for (const RuntimeOperator& op : unusedRuntimeOperators(library)) {
        if (!isExtendedKind(op.kind)) lines += std::string("#define ") + op.macro + "\n";
    }
    return lines;
}

// A library that needs version 16, by a kind or by a blend mode of 16, keeps the extensions and
// leaves out each operator of 16 that it does not use, by its own macro; a blend mode of 16 in a
// filter's place (which has none) needs nothing.
TEST(RuntimeConfig, KeepsTheExtensionsForALibraryOfVersion16) {
    for (const LayerKindEntry& entry : LayerKinds) {
        if (!isExtendedKind(entry.kind)) continue;
        TextureLibrary library;
        library.append() = texture({LayerKind::SolidColor, entry.kind});
        ASSERT_TRUE(needsExtensions(library)) << entry.name;
        std::string lines = baseLines(library);
        for (const RuntimeOperator& op : runtimeOperators()) {
            if (isExtendedKind(op.kind) && op.kind != entry.kind)
                lines += std::string("#define ") + op.macro + "\n";
        }
        EXPECT_EQ(runtimeConfigText(library), lines) << entry.name;
    }
    for (const BlendModeEntry& entry : BlendModes) {
        TextureLibrary library;
        Texture& t = library.append() = texture({LayerKind::SolidColor, LayerKind::Blur});
        t.layers[0].blendMode = entry.mode;
        const bool extended = isExtendedBlendMode(entry.mode);
        EXPECT_EQ(needsExtensions(library), extended) << entry.name;
        std::string lines = baseLines(library);
        for (const RuntimeOperator& op : runtimeOperators()) {
            if (isExtendedKind(op.kind) && extended)
                lines += std::string("#define ") + op.macro + "\n";
        }
        if (!extended) lines += "#define KVL_NO_EXTENSIONS\n";
        EXPECT_EQ(runtimeConfigText(library), lines) << entry.name;

        t.layers[0].blendMode = BlendMode::Add;
        t.layers[1].blendMode = entry.mode;  // a filter's, which it does not use
        EXPECT_FALSE(needsExtensions(library)) << entry.name;
    }
}

TEST(RuntimeConfig, KvlCodePrintsTheConfigOfALibrary) {
    const std::string examples = std::string(KVL_SOURCE_DIR) + "/examples/examples.kvl";
    TextureLibrary library;
    LibraryFile file(examples, library);
    ASSERT_EQ(file.load(), StatusOk);

    const KvlRun run = kvlRun({"code", examples, "--runtime-config"});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, runtimeConfigText(library));
    // The examples use the XOR pattern and text, and never a motion blur.
    EXPECT_EQ(run.out.find("KVL_NO_XOR_PATTERN"), std::string::npos);
    EXPECT_EQ(run.out.find("KVL_NO_TEXT"), std::string::npos);
    EXPECT_NE(run.out.find("#define KVL_NO_MOTION_BLUR\n"), std::string::npos);
    // The examples need version 16 (the brick wall, the marble, the seamless stone): the
    // extensions stay, less those they never use.
    EXPECT_EQ(run.out.find("KVL_NO_EXTENSIONS"), std::string::npos);
    EXPECT_EQ(run.out.find("KVL_NO_BRICKS"), std::string::npos);
    EXPECT_NE(run.out.find("#define KVL_NO_TRANSFORM\n"), std::string::npos);

    const KvlRun both = kvlRun({"code", examples, "--runtime-config", "--header"});
    EXPECT_EQ(both.status, ExitUsage);
    EXPECT_EQ(both.out, "");

    const KvlRun missing =
        kvlRun({"code", std::string(KVL_SOURCE_DIR) + "/no-such.kvl", "--runtime-config"});
    EXPECT_EQ(missing.status, ExitFailed);
    EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace kvl
