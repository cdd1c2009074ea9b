/*
 * Writes a buffer to a descriptor in as many write calls as it takes, asking the stop request
 * before each one.
 */
#include "files/descriptor_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kvl {

bool writeAll(int fd, const std::uint8_t* data, std::size_t length, const StopRequest* stop) {
    while (length > 0) {
        if (stop != nullptr && (*stop)()) return false;
        const ssize_t put = ::write(fd, data, length);
        if (put < 0) {
            if (errno == EINTR) continue;
            // Without a stop request a full descriptor is an error; with one, the wait is bounded
            // so that the request is asked again.
            if (stop != nullptr && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd room{fd, POLLOUT, 0};
                if (poll(&room, 1, StopPollMs) < 0 && errno != EINTR) return false;
                continue;
            }
            return false;
        }
        if (put == 0) return false;
        data += put;
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace kvl
