#include "engine/generators/channels.h"

#include "engine/vector_units.h"

namespace kvl {

namespace {

KVL_LOOP_BODY void interleaveBody(const std::uint8_t* __restrict red,
                                  const std::uint8_t* __restrict green,
                                  const std::uint8_t* __restrict blue, std::size_t count,
                                  std::uint8_t* __restrict out) {
    for (std::size_t v = 0; v < count; ++v) {
        out[3 * v] = red[v];
        out[3 * v + 1] = green[v];
        out[3 * v + 2] = blue[v];
    }
}

}  // namespace

void interleaveChannels(const std::uint8_t* red, const std::uint8_t* green,
                        const std::uint8_t* blue, std::size_t count, std::uint8_t* out) {
    runLoopBody<interleaveBody>(red, green, blue, count, out);
}

}  // namespace kvl
