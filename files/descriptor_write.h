#pragma once
// Inside files/ only: writing bytes to an open descriptor, for the temporary files
// (files/temporary_file.cpp) and the nodes written in place (files/whole_file.cpp).

#include <cstddef>
#include <cstdint>

#include "files/whole_file.h"

namespace kvl {

// Writes every byte; false on any error, a short write included. With `stop`, a descriptor
// that does not wait (a FIFO opened so) is waited for in steps, with `stop` asked between them:
// false once it says true.
bool writeAll(int fd, const std::uint8_t* data, std::size_t length,
              const StopRequest* stop = nullptr);

}  // namespace kvl
