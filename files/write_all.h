#pragma once
// Writing to a descriptor until every byte is taken.

#include <cstddef>
#include <cstdint>

namespace kvl {

// Writes every byte; false on any error, a short write included.
bool writeAll(int fd, const std::uint8_t* data, std::size_t length);

}  // namespace kvl
