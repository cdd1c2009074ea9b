/*
 * Opens folders by descriptor and makes chains of nested folders that can be undone. A chain is
 * registered for the stop handler before its first mkdirat, and stays so until keep(), which
 * removeAll() and the destructor also end in.
 */
#include "files/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/stop_registry.h"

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

FolderChain::~FolderChain() { keep(); }

bool FolderChain::make(const fs::path& parent, const std::vector<std::string>& names) {
    keep();
    if (names.empty()) return true;
    parent_ = ::open(parent.empty() ? "." : parent.c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (parent_ < 0) return false;
    std::string path;
    for (const std::string& name : names) path += (path.empty() ? "" : "/") + name;
    // Registered before the first folder is made, as a temporary file is.
    slot_ = registerFolders(parent_, path);
    std::string made;
    for (const std::string& name : names) {
        made += (made.empty() ? "" : "/") + name;
        bool ok = false;
        {
            const StopSafeCreation creation;
            ok = mkdirat(parent_, made.c_str(), 0777) == 0;
        }
        if (!ok) {
            removeAll();
            return false;
        }
        // Recorded only once made, so a folder that already existed, which makes mkdirat fail, is
        // never removed by removeAll().
        made_.push_back(made);
    }
    return true;
}

void FolderChain::removeAll() {
    while (!made_.empty()) {
        // The innermost goes first: with "a" and "a/b" made, "a" is empty only after "a/b" is
        // gone.
        unlinkat(parent_, made_.back().c_str(), AT_REMOVEDIR);
        made_.pop_back();
    }
    keep();
}

void FolderChain::keep() {
    // Unregistered before the close, so the registry never holds a descriptor number that is
    // closed or reused.
    unregisterFolders(slot_);
    slot_ = -1;
    made_.clear();
    if (parent_ >= 0) ::close(parent_);
    parent_ = -1;
}

}  // namespace kvl
