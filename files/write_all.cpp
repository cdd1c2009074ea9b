#include "files/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace kvl {

bool writeAll(int fd, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t put = ::write(fd, data, length);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        data += put;
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace kvl
