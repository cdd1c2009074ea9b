#include "files/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "files/descriptor_write.h"
#include "files/stop_registry.h"

namespace kvl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TemporaryPrefix = ".kvl-tmp-";

// The process number in a name of the pattern "<prefix><process>-<n>", or 0 for any other
// name.
pid_t nameOwner(const char* name, std::string_view prefix) {
    if (std::strncmp(name, prefix.data(), prefix.size()) != 0) return 0;
    const char* p = name + prefix.size();
    long long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && p - digits < 10) pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p != '-' || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return 0;
    const char* counter = ++p;
    while (*p >= '0' && *p <= '9' && p - counter < 20) ++p;
    if (p == counter || *p != '\0') return 0;
    return static_cast<pid_t>(pid);
}

bool processRuns(pid_t pid) {
    // EPERM: it runs, under another user.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

void removeStaleTemporaryFiles(const fs::path& folder,
                               std::initializer_list<std::string_view> otherPrefixes) {
    const int folderFd =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return;
    DIR* dir = fdopendir(folderFd);
    if (dir == nullptr) {
        close(folderFd);
        return;
    }
    const int dirFd = dirfd(dir);
    const uid_t me = geteuid();
    const pid_t self = getpid();
    while (const dirent* entry = readdir(dir)) {
        pid_t owner = nameOwner(entry->d_name, TemporaryPrefix);
        for (std::string_view prefix : otherPrefixes) {
            if (owner == 0) owner = nameOwner(entry->d_name, prefix);
        }
        if (owner == 0 || owner == self || processRuns(owner)) continue;
        const int fd =
            openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {
        }, named{};
        // Only a regular file of this user that no live process holds (a writer in another
        // process namespace shows a number that means nothing here, but it holds its lock),
        // and only if the name still leads to the file that was examined.
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == me &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            unlinkat(dirFd, entry->d_name, 0);
        }
        close(fd);
    }
    closedir(dir);
}

TemporaryFile::~TemporaryFile() { discard(); }

bool TemporaryFile::create(const fs::path& folder) {
    discard();
    std::shared_ptr<const Folder> opened = Folder::open(folder);
    return opened != nullptr && create(std::move(opened));
}

bool TemporaryFile::create(std::shared_ptr<const Folder> folder) {
    discard();
    if (folder == nullptr) return false;
    static std::atomic<unsigned> counter{0};
    // Short, so that a target name as long as the file system allows still leaves room.
    char name[RegistryNameBytes];
    const std::string_view prefix = TemporaryPrefix;
    std::memcpy(name, prefix.data(), prefix.size());
    char* const stemEnd =
        std::to_chars(name + prefix.size(), name + sizeof name - 1, static_cast<long>(getpid()))
            .ptr;
    *stemEnd = '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        char* const end =
            std::to_chars(stemEnd + 1, name + sizeof name - 1, counter.fetch_add(1)).ptr;
        *end = 0;
        int fd = -1, reason = 0, slot = -1;
        {
            // The name is registered before the file exists, and the file is made with the
            // stop signals held on this thread and counted for the others: a stop that comes
            // meanwhile is handled after the file is registered and then removes it, and once
            // a stop is being handled no file is made. Nothing here takes a lock or memory,
            // which the handler's thread might hold.
            const StopSafeCreation creation;
            slot = registerTemporary(folder->descriptor(), name);
            fd = openat(folder->descriptor(), name,
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            reason = errno;
            if (fd < 0) unregisterTemporary(slot);
        }
        if (fd >= 0) {
            fd_ = fd;
            slot_ = slot;
            name_ = name;
            folder_ = std::move(folder);
            flock(fd_, LOCK_EX | LOCK_NB);
            return true;
        }
        if (reason != EEXIST) return false;
    }
    return false;
}

fs::path TemporaryFile::path() const {
    if (name_.empty() || folder_ == nullptr) return {};
    return folder_->path() / name_;
}

bool TemporaryFile::write(std::span<const std::uint8_t> bytes) {
    synced_ = false;
    return fd_ >= 0 && writeAll(fd_, bytes.data(), bytes.size());
}

bool TemporaryFile::sync() {
    synced_ = fd_ >= 0 && fsync(fd_) == 0;
    return synced_;
}

bool TemporaryFile::close() {
    if (fd_ < 0) return !name_.empty();
    bool ok = synced_ || fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    synced_ = ok;
    return ok;
}

bool TemporaryFile::commitAs(const fs::path& target) {
    if (name_.empty()) return false;
    bool ok = close();
    const std::string targetName = target.filename().string();
    ok = ok && !targetName.empty() &&
         renameat(folder_->descriptor(), name_.c_str(), folder_->descriptor(),
                  targetName.c_str()) == 0;
    if (!ok) {
        discard();
        return false;
    }
    unregisterTemporary(slot_);
    slot_ = -1;
    name_.clear();
    folder_.reset();
    return true;
}

void TemporaryFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    synced_ = false;
    if (!name_.empty() && folder_ != nullptr) unlinkat(folder_->descriptor(), name_.c_str(), 0);
    unregisterTemporary(slot_);
    slot_ = -1;
    name_.clear();
    folder_.reset();
}

}  // namespace kvl
