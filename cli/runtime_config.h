#pragma once
// The configuration of the embeddable runtime (runtime/kvl_runtime.h) for one library: each of
// the runtime's operators has a macro that leaves it out, and a program needs only the
// operators its library uses.

#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/texture_library.h"

namespace kvl {

struct RuntimeOperator {
    LayerKind kind;
    const char* macro;  // defined before the runtime's implementation, it leaves the kind out
};

// Every operator of the runtime: one for each kind of LayerKinds, in its order.
const std::vector<RuntimeOperator>& runtimeOperators();

// The operators that no layer of the library's textures uses, in kind order.
std::vector<RuntimeOperator> unusedRuntimeOperators(const TextureLibrary& library);

// True when a texture of the library needs version 16: a layer of a kind that 16 adds, or a
// generator blended by a mode that 16 adds.
bool needsExtensions(const TextureLibrary& library);

// One line "#define KVL_NO_..." for each unused operator of the base format; then, for a
// library that needs nothing of version 16, "#define KVL_NO_EXTENSIONS" (which leaves out every
// operator, blend mode and the header of 16), else one line for each unused operator of 16.
std::string runtimeConfigText(const TextureLibrary& library);

}  // namespace kvl
