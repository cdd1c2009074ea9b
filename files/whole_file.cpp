#include "files/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace kvl {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ReadBlockSize = 64 * 1024;
static_assert(MaxInputBytes < static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));

// Closes a descriptor when it goes out of scope.
struct DescriptorCloser {
    int fd = -1;
    ~DescriptorCloser() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::int32_t readWholeFile(const std::string& fileName, std::vector<std::uint8_t>& buffer) {
    if (fileName.empty()) return ReadFailed;
    const bool standardInput = fileName == "-";
    const int fd =
        standardInput ? STDIN_FILENO : open(fileName.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadFailed;
    DescriptorCloser closer{standardInput ? -1 : fd};

    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) return ReadFailed;
    // A regular file says its length: one that is too long fails before a byte is read, and
    // the buffer is made once, with room for the one byte that shows whether it has grown.
    std::size_t room = ReadBlockSize;
    if (S_ISREG(info.st_mode)) {
        if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > MaxInputBytes) {
            return ReadTooLong;
        }
        room = static_cast<std::size_t>(info.st_size) + 1;
    }

    // Anything else is read in blocks to its end, or until it has proved too long.
    std::vector<std::uint8_t> bytes(room);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > MaxInputBytes) break;
            bytes.resize(std::min(std::max(2 * done, ReadBlockSize), MaxInputBytes + 1));
        }
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A descriptor handed over in non-blocking mode: wait for data as a blocking read
            // would.
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) return ReadFailed;
        } else if (errno != EINTR) {
            return ReadFailed;
        }
    }
    if (done > MaxInputBytes) return ReadTooLong;

    bytes.resize(done);
    buffer.swap(bytes);
    return static_cast<std::int32_t>(done);
}

bool writeWholeBuffer(std::FILE* file, const std::uint8_t* buffer, std::size_t length) {
    if (file == nullptr) return false;
    if (length != 0 && std::fwrite(buffer, 1, length, file) != length) return false;
    // A full disk often shows only when the stream's buffer is handed to the system.
    return std::fflush(file) == 0 && !std::ferror(file);
}

namespace {

// Writes every byte; false on any error, a short write included.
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

// The registry of temporary files being written, read by the stop handler. A slot is free (0),
// being filled (1), holding a name (2) or taken by the handler (3); only lock-free atomics and
// plain bytes are touched from the handler.
// Enough for a library render, which stages one picture per texture at once.
constexpr int RegistrySlots = MaxLibraryTextures + 1;
constexpr std::size_t RegistryNameBytes = PATH_MAX;
constexpr int SlotFree = 0, SlotFilling = 1, SlotHeld = 2, SlotRemoving = 3;
static_assert(std::atomic<int>::is_always_lock_free);

struct RegistrySlot {
    std::atomic<int> state{SlotFree};
    char name[RegistryNameBytes];
};
RegistrySlot registry[RegistrySlots];

// Registers an absolute name; -1 when it cannot be (too long, every slot taken).
int registerTemporary(const std::string& name) {
    if (name.empty() || name.size() >= RegistryNameBytes) return -1;
    for (int i = 0; i < RegistrySlots; ++i) {
        int expected = SlotFree;
        if (!registry[i].state.compare_exchange_strong(expected, SlotFilling)) continue;
        std::memcpy(registry[i].name, name.c_str(), name.size() + 1);
        registry[i].state.store(SlotHeld, std::memory_order_release);
        return i;
    }
    return -1;
}

void unregisterTemporary(int slot) {
    if (slot < 0) return;
    // A slot the handler has taken stays taken: the process is about to end.
    int expected = SlotHeld;
    registry[slot].state.compare_exchange_strong(expected, SlotFree);
}

extern "C" void removeTemporariesAndStop(int signalNumber) {
    for (RegistrySlot& slot : registry) {
        int expected = SlotHeld;
        if (slot.state.compare_exchange_strong(expected, SlotRemoving)) unlink(slot.name);
    }
    // End as the signal would have ended the program: its default action, raised again. It
    // is blocked while the handler runs and is delivered as soon as the handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    raise(signalNumber);
}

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

// Opens `path` for writing without creating or truncating anything, and writes the bytes in
// place. A reader that goes away makes the write fail with EPIPE; the SIGPIPE that comes with
// it is held off for this thread and taken back, so it ends nothing.
WriteResult writeInPlace(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    sigset_t pipeOnly, previous, pendingBefore;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigpending(&pendingBefore);

    bool ok = false;
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info {};
        // The name may have become a regular file since it was looked at; writing into one
        // without truncating it would leave a mixture of old and new bytes.
        ok = fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) &&
             writeAll(fd, bytes.data(), bytes.size());
        if (ok && S_ISBLK(info.st_mode)) ok = fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
    }

    if (!sigismember(&pendingBefore, SIGPIPE)) {
        sigset_t pendingNow;
        sigpending(&pendingNow);
        if (sigismember(&pendingNow, SIGPIPE)) {
            const timespec now{0, 0};
            sigtimedwait(&pipeOnly, nullptr, &now);
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return {ok ? WriteStatus::Ok : WriteStatus::Failed};
}

WriteResult replaceRegularFile(const fs::path& target, const std::vector<std::uint8_t>& bytes,
                               const struct stat* existing) {
    const fs::path folder = target.parent_path();
    removeStaleTemporaryFiles(folder);
    TemporaryFile temporary;
    if (!temporary.create(folder)) return {WriteStatus::Failed};
    // A file that is replaced keeps its permissions; a new one gets the usual ones.
    if (existing != nullptr) fchmod(temporary.descriptor(), existing->st_mode & 07777);
    if (!temporary.write(bytes) || !temporary.commitAs(target)) return {WriteStatus::Failed};

    // Make the new name itself durable; a failure here no longer endangers any data.
    const int dirFd =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return {WriteStatus::Ok};
}

}  // namespace

void removeTemporaryFilesWhenStopped() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) != 0) continue;
        // Ignored on purpose by whoever started us, or already ours: leave it.
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = removeTemporariesAndStop;
        sigemptyset(&handler.sa_mask);
        // The other stop signals wait while one is being handled.
        for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&handler.sa_mask, other);
        handler.sa_flags = SA_RESTART;
        sigaction(signalNumber, &handler, nullptr);
    }
}

void removeStaleTemporaryFiles(const fs::path& folder,
                               std::initializer_list<std::string_view> otherPrefixes) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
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
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    const fs::path base = folder.empty() ? fs::current_path(error) : fs::absolute(folder, error);
    if (error) return false;
    // Short, so that a target name as long as the file system allows still leaves room.
    const std::string stem = std::string(TemporaryPrefix) + std::to_string(getpid()) + '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = (base / (stem + std::to_string(counter++))).string();
        // Registered before it exists, so that no moment leaves it behind on a stop.
        const int slot = registerTemporary(name);
        const int fd =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            slot_ = slot;
            path_ = name;
            flock(fd_, LOCK_EX | LOCK_NB);
            return true;
        }
        const int reason = errno;
        unregisterTemporary(slot);
        if (reason != EEXIST) return false;
    }
    return false;
}

bool TemporaryFile::write(std::span<const std::uint8_t> bytes) {
    synced_ = false;
    return fd_ >= 0 && writeAll(fd_, bytes.data(), bytes.size());
}

bool TemporaryFile::sync() {
    synced_ = fd_ >= 0 && fsync(fd_) == 0;
    return synced_;
}

bool TemporaryFile::commitAs(const fs::path& target) {
    if (fd_ < 0) return false;
    bool ok = synced_ || fsync(fd_) == 0;
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && std::rename(path_.c_str(), target.c_str()) == 0;
    if (!ok) {
        discard();
        return false;
    }
    unregisterTemporary(slot_);
    slot_ = -1;
    path_.clear();
    return true;
}

void TemporaryFile::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    synced_ = false;
    if (!path_.empty()) unlink(path_.c_str());
    unregisterTemporary(slot_);
    slot_ = -1;
    path_.clear();
}

WriteResult replaceFileContents(const std::string& fileName,
                                const std::vector<std::uint8_t>& bytes) {
    if (fileName.empty()) return {WriteStatus::Failed};
    struct stat named {};
    if (lstat(fileName.c_str(), &named) != 0) {
        if (errno == ELOOP) return {WriteStatus::LinkLoop};
        if (errno != ENOENT) return {WriteStatus::Failed};
        return replaceRegularFile(fileName, bytes, nullptr);  // a new file
    }

    struct stat reached = named;
    fs::path target(fileName);
    if (S_ISLNK(named.st_mode)) {
        if (stat(fileName.c_str(), &reached) != 0) {
            if (errno == ELOOP) return {WriteStatus::LinkLoop};
            if (errno == ENOENT || errno == ENOTDIR) return {WriteStatus::DanglingLink};
            return {WriteStatus::Failed};
        }
        if (S_ISREG(reached.st_mode)) {
            // Saving through a symbolic link replaces the file it points to and keeps the link.
            char* resolved = realpath(fileName.c_str(), nullptr);
            if (resolved == nullptr) return {WriteStatus::Failed};
            target = resolved;
            std::free(resolved);
        }
    }
    if (S_ISDIR(reached.st_mode)) return {WriteStatus::IsFolder};
    if (!S_ISREG(reached.st_mode)) return writeInPlace(fileName, bytes);
    return replaceRegularFile(target, bytes, &reached);
}

}  // namespace kvl
