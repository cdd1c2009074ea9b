#include "files/byte_io.h"

namespace kvl {

void reserveAt(std::vector<std::uint8_t>& buffer, std::size_t cursor, std::size_t count) {
    const std::size_t needed = cursor + count;
    if (needed <= buffer.size()) return;
    std::size_t grown = buffer.size() * 2;
    if (grown < needed) grown = needed;
    buffer.resize(grown, 0);
}

}  // namespace kvl
