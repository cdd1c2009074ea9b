#pragma once
// For tests of what the program does to names that are not regular files: what a name is, a
// device node of the test's own, a pipe fed from another thread, and a borrowed standard input.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace kvl {

// What a name is: its type, its device numbers and its inode, as lstat sees them.
struct Node {
    mode_t type = 0;
    dev_t rdev = 0;
    ino_t inode = 0;
    bool operator==(const Node&) const = default;
};

inline Node nodeOf(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return {};
    return {static_cast<mode_t>(info.st_mode & S_IFMT), info.st_rdev, info.st_ino};
}

// Makes a character device node at `path` (1, 3 for a null device; 1, 7 for a full one) and
// checks that it opens for writing. False, with the reason in `why`, where device nodes cannot
// be made (no permission) or opened (a nodev mount): a test then skips with that reason.
inline bool makeDevice(const std::string& path, unsigned major, unsigned minor, std::string& why) {
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) {
        why = std::string("mknod is not permitted here: ") + std::strerror(errno);
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        why = std::string("device nodes cannot be opened here (a nodev mount?): ") +
              std::strerror(errno);
        return false;
    }
    close(fd);
    return true;
}

// Makes `fd` standard input until destruction.
class StandardInput {
  public:
    explicit StandardInput(int fd) : saved_(dup(STDIN_FILENO)) { dup2(fd, STDIN_FILENO); }
    ~StandardInput() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

  private:
    int saved_;
};

// Writes `bytes` into `fd` (the write end of a pipe or a FIFO) on another thread, in pieces
// smaller than a pipe's buffer, then closes it. A negative `fd` writes nothing.
inline std::thread feed(int fd, std::vector<std::uint8_t> bytes) {
    return std::thread([fd, bytes = std::move(bytes)] {
        if (fd < 0) return;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t piece = std::min<std::size_t>(7000, bytes.size() - done);
            const ssize_t put = write(fd, bytes.data() + done, piece);
            if (put <= 0) break;
            done += static_cast<std::size_t>(put);
        }
        close(fd);
    });
}

}  // namespace kvl
