#include "files/folder.h"

#include <fcntl.h>
#include <unistd.h>

namespace kvl {

namespace fs = std::filesystem;

std::shared_ptr<const Folder> Folder::open(const fs::path& path) {
    const int fd =
        ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    return std::shared_ptr<const Folder>(new Folder(fd, path));
}

Folder::~Folder() { ::close(fd_); }

void Folder::sync() const { fsync(fd_); }

}  // namespace kvl
