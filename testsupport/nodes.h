#pragma once
// For tests of what the program does to names that are not regular files: what a name is, a
// pipe fed from another thread, and a borrowed standard input.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
