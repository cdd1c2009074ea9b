#include "editor/recovery_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace kvl {

namespace {

constexpr const char* CopyExtension = ".recovery";
constexpr const char* LockExtension = ".lock";
constexpr const char* AsideExtension = ".unreadable";

// The process number of a name "<process><extension>", or 0 for any other name.
pid_t processOf(const std::string& name, const char* extension) {
    const std::size_t length = std::strlen(extension);
    if (name.size() <= length || name.compare(name.size() - length, length, extension) != 0) {
        return 0;
    }
    pid_t pid = 0;
    const char* end = name.data() + name.size() - length;
    const auto [stop, error] = std::from_chars(name.data(), end, pid);
    return error == std::errc() && stop == end && pid > 0 ? pid : 0;
}

std::string ownName(const char* extension) { return std::to_string(getpid()) + extension; }

// A regular file of this user under that name, not followed through a link.
bool usersOwnFile(const std::filesystem::path& path, struct stat* seen = nullptr) {
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0) return false;
    if (seen != nullptr) *seen = named;
    return S_ISREG(named.st_mode) && named.st_uid == geteuid();
}

// Opens the lock file and takes its lock without waiting; -1 when another process holds it,
// it cannot be opened, or it is no regular file of this user.
int takeLock(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat held {};
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != geteuid() ||
        flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Renames without replacing anything; false when `to` exists or the rename failed.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot rename without replacing: a second name, then the first goes.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

std::filesystem::path recoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "kvl";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "state" / "kvl";
    }
    return {};
}

// ---- a copy left behind

LeftCopy::LeftCopy(std::filesystem::path copy, std::filesystem::path lock, int lockFd,
                   std::time_t stopped)
    : copy_(std::move(copy)), lock_(std::move(lock)), lockFd_(lockFd), stopped_(stopped) {}

LeftCopy::LeftCopy(LeftCopy&& other) noexcept
    : copy_(std::move(other.copy_)),
      lock_(std::move(other.lock_)),
      lockFd_(other.lockFd_),
      stopped_(other.stopped_) {
    other.lockFd_ = -1;
}

LeftCopy& LeftCopy::operator=(LeftCopy&& other) noexcept {
    if (this != &other) {
        release();
        copy_ = std::move(other.copy_);
        lock_ = std::move(other.lock_);
        lockFd_ = other.lockFd_;
        stopped_ = other.stopped_;
        other.lockFd_ = -1;
    }
    return *this;
}

LeftCopy::~LeftCopy() { release(); }

void LeftCopy::release() {
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
}

CopyReading LeftCopy::read(RecoveryCopy& copy, std::string* error) const {
    const int fd = open(copy_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP) return CopyReading::NotTheUsers;
        if (error != nullptr) *error = std::strerror(errno);
        return CopyReading::NotOpened;
    }
    struct stat opened {};
    CopyReading result = CopyReading::Read;
    std::vector<std::uint8_t> bytes;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != geteuid()) {
        result = CopyReading::NotTheUsers;
    } else if (static_cast<std::uint64_t>(opened.st_size) > MaxRecoveryBytes) {
        result = CopyReading::TooLong;
    } else {
        // One byte more than the longest copy: a file that grew meanwhile shows as too long.
        bytes.resize(static_cast<std::size_t>(opened.st_size) + 1);
        std::size_t have = 0;
        while (have < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                if (error != nullptr) *error = std::strerror(errno);
                result = CopyReading::NotOpened;
                break;
            }
            if (n == 0) break;
            have += static_cast<std::size_t>(n);
        }
        bytes.resize(have);
        if (result == CopyReading::Read && have > MaxRecoveryBytes) result = CopyReading::TooLong;
    }
    close(fd);
    if (result == CopyReading::Read && !decodeRecovery(bytes, copy)) result = CopyReading::NotACopy;
    return result;
}

void LeftCopy::discard() {
    if (usersOwnFile(copy_)) unlink(copy_.c_str());
    if (usersOwnFile(lock_)) unlink(lock_.c_str());
    release();
}

void LeftCopy::adopt(const std::filesystem::path& ownPath) {
    if (usersOwnFile(copy_)) std::rename(copy_.c_str(), ownPath.c_str());
    if (usersOwnFile(lock_)) unlink(lock_.c_str());
    release();
}

std::filesystem::path LeftCopy::keepAside() {
    std::filesystem::path aside;
    if (usersOwnFile(copy_)) {
        for (int n = 1; n <= 100 && aside.empty(); ++n) {
            std::filesystem::path name = copy_;
            name += AsideExtension;
            if (n > 1) name += std::string("-") += std::to_string(n);
            if (renameNoReplace(copy_, name)) aside = name;
        }
    }
    if (!aside.empty() && usersOwnFile(lock_)) unlink(lock_.c_str());
    release();
    return aside;
}

// ---- this process's place

RecoveryStore::RecoveryStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (folder_.empty()) {
        problem_ = "there is no folder for it (neither XDG_STATE_HOME nor HOME is set)";
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        problem_ = folder_.string() + " could not be made: " + error.message();
        return;
    }
    // The folder is the user's alone: the copies hold their work.
    chmod(folder_.c_str(), 0700);
    copy_ = folder_ / ownName(CopyExtension);
    lock_ = folder_ / ownName(LockExtension);
    // Another start may take a lock file nobody holds for a stray one and remove it between
    // our open and our lock: the lock counts only while its name still leads to it.
    for (int attempt = 0; attempt < 3 && lockFd_ < 0; ++attempt) {
        const int fd = takeLock(lock_);
        if (fd < 0) {
            problem_ = lock_.string() + " could not be made: " + std::strerror(errno);
            return;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) == 0 && stat(lock_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lockFd_ = fd;
        } else {
            close(fd);
        }
    }
    if (lockFd_ < 0) problem_ = lock_.string() + " could not be held";
}

RecoveryStore::~RecoveryStore() {
    if (lockFd_ < 0) return;
    if (!keepCopy_) unlink(copy_.c_str());
    unlink(lock_.c_str());
    close(lockFd_);
}

std::vector<LeftCopy> RecoveryStore::claimLeftCopies(std::size_t most) const {
    std::vector<LeftCopy> claimed;
    if (!usable()) return claimed;
    std::error_code error;
    std::vector<std::pair<std::time_t, std::filesystem::path>> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        struct stat seen {};
        if (!usersOwnFile(entry.path(), &seen)) continue;
        // The lock of a process that stopped with nothing unsaved is all it left.
        const pid_t locker = processOf(name, LockExtension);
        if (locker != 0 && locker != getpid()) {
            std::filesystem::path copy = entry.path();
            copy.replace_extension(CopyExtension);
            if (!std::filesystem::exists(std::filesystem::symlink_status(copy, error))) {
                const int fd = takeLock(entry.path());
                if (fd >= 0) {
                    if (!std::filesystem::exists(std::filesystem::symlink_status(copy, error))) {
                        unlink(entry.path().c_str());
                    }
                    close(fd);
                }
            }
            continue;
        }
        const pid_t pid = processOf(name, CopyExtension);
        if (pid == 0 || pid == getpid()) continue;
        copies.emplace_back(seen.st_mtime, entry.path());
    }
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a > b; });
    for (const auto& [time, path] : copies) {
        if (claimed.size() >= most) break;
        std::filesystem::path lock = path;
        lock.replace_extension(LockExtension);
        const int fd = takeLock(lock);
        if (fd < 0) continue;  // its process still runs, or another start offers it
        // Taken: the copy may have gone between the listing and the lock.
        if (!usersOwnFile(path)) {
            if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
                unlink(lock.c_str());
            }
            close(fd);
            continue;
        }
        claimed.emplace_back(path, lock, fd, time);
    }
    return claimed;
}

std::optional<LeftCopy> RecoveryStore::claimLeftCopy() const {
    std::vector<LeftCopy> claimed = claimLeftCopies(1);
    if (claimed.empty()) return std::nullopt;
    return std::move(claimed.front());
}

}  // namespace kvl
