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
#include <charconv>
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

namespace {

// Reads an open descriptor to its end, as readWholeFile describes. With `stop`, anything but a
// regular file is waited for in steps, with `stop` asked between them and between blocks: the
// descriptor may then be one that does not wait (a FIFO opened so reads as ended until a
// writer has come, and only poll tells that start from the writer's end).
std::int32_t readOpened(int fd, std::vector<std::uint8_t>& buffer, const StopRequest* stop) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) return ReadFailed;
    // A regular file says its length: one that is too long fails before a byte is read, and
    // the buffer is made once, with room for the one byte that shows whether it has grown.
    const bool regular = S_ISREG(info.st_mode);
    std::size_t room = ReadBlockSize;
    if (regular) {
        if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > MaxInputBytes) {
            return ReadTooLong;
        }
        room = static_cast<std::size_t>(info.st_size) + 1;
    }

    // Anything else is read in blocks to its end, or until it has proved too long.
    std::vector<std::uint8_t> bytes(room);
    std::size_t done = 0;
    for (;;) {
        if (stop != nullptr && (*stop)()) return ReadStopped;
        if (done == bytes.size()) {
            if (done > MaxInputBytes) break;
            bytes.resize(std::min(std::max(2 * done, ReadBlockSize), MaxInputBytes + 1));
        }
        if (stop != nullptr && !regular) {
            pollfd ready{fd, POLLIN, 0};
            const int events = poll(&ready, 1, StopPollMs);
            if (events < 0 && errno != EINTR) return ReadFailed;
            if (events <= 0) continue;  // nothing yet: ask again
        }
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A descriptor handed over in non-blocking mode: wait for data as a blocking read
            // would (with `stop`, the next turn waits in a step).
            if (stop != nullptr) continue;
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

}  // namespace

std::int32_t readWholeFile(const std::string& fileName, std::vector<std::uint8_t>& buffer) {
    if (fileName.empty()) return ReadFailed;
    const bool standardInput = fileName == "-";
    const int fd =
        standardInput ? STDIN_FILENO : open(fileName.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadFailed;
    DescriptorCloser closer{standardInput ? -1 : fd};
    return readOpened(fd, buffer, nullptr);
}

std::int32_t readWholeFile(const std::string& fileName, std::vector<std::uint8_t>& buffer,
                           const StopRequest& stop) {
    if (!stop) return readWholeFile(fileName, buffer);
    if (stop()) return ReadStopped;
    if (fileName.empty()) return ReadFailed;
    const bool standardInput = fileName == "-";
    // Opened without waiting: a FIFO's open would otherwise wait for a writer, past any stop.
    const int fd = standardInput
                       ? STDIN_FILENO
                       : open(fileName.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ReadFailed;
    DescriptorCloser closer{standardInput ? -1 : fd};
    return readOpened(fd, buffer, &stop);
}

bool writeWholeBuffer(std::FILE* file, const std::uint8_t* buffer, std::size_t length) {
    if (file == nullptr) return false;
    if (length != 0 && std::fwrite(buffer, 1, length, file) != length) return false;
    // A full disk often shows only when the stream's buffer is handed to the system.
    return std::fflush(file) == 0 && !std::ferror(file);
}

namespace {

// Writes every byte; false on any error, a short write included. With `stop`, a descriptor
// that does not wait (a FIFO opened so) is waited for in steps, with `stop` asked between them:
// false once it says true.
bool writeAll(int fd, const std::uint8_t* data, std::size_t length,
              const StopRequest* stop = nullptr) {
    while (length > 0) {
        if (stop != nullptr && (*stop)()) return false;
        const ssize_t put = ::write(fd, data, length);
        if (put < 0) {
            if (errno == EINTR) continue;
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

// The registry of temporary files being written, read by the stop handler. A slot is free (0),
// being filled (1), holding a name (2) or taken by the handler (3); only lock-free atomics and
// plain bytes are touched from the handler. A name is relative to its folder's descriptor,
// which stays open while any file of the folder is registered.
// Enough for a library render, which stages one picture per texture at once.
constexpr int RegistrySlots = MaxLibraryTextures + 1;
constexpr std::size_t RegistryNameBytes = 48;  // ".kvl-tmp-<process>-<n>" is at most 41
constexpr int SlotFree = 0, SlotFilling = 1, SlotHeld = 2, SlotRemoving = 3;
static_assert(std::atomic<int>::is_always_lock_free);

struct RegistrySlot {
    std::atomic<int> state{SlotFree};
    int folder = -1;
    char name[RegistryNameBytes];
};
RegistrySlot registry[RegistrySlots];

// Registers a name in a folder; -1 when it cannot be (too long, every slot taken).
int registerTemporary(int folder, const char* name) {
    const std::size_t length = std::strlen(name);
    if (length == 0 || length >= RegistryNameBytes) return -1;
    for (int i = 0; i < RegistrySlots; ++i) {
        int expected = SlotFree;
        if (!registry[i].state.compare_exchange_strong(expected, SlotFilling)) continue;
        registry[i].folder = folder;
        std::memcpy(registry[i].name, name, length + 1);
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

const int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The folders a command made and has not kept yet, read by the stop handler like the files: a
// folder open as `parent` and the names made in it, outermost first, as one relative path
// ("a/b/out"). The handler removes the innermost first, and each only when it is empty.
constexpr int FolderSlots = 8;
constexpr std::size_t FolderPathBytes = PATH_MAX;

struct FolderSlot {
    std::atomic<int> state{SlotFree};
    int parent = -1;
    char path[FolderPathBytes];
};
FolderSlot folderRegistry[FolderSlots];

// How many StopSignalsHeld exist, and a stop signal that came while one did.
std::atomic<int> stopsHeld{0};
std::atomic<int> heldSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Set once the handler has begun to remove the files: no temporary file is created after it.
// `creating` counts the threads between the registration of a new file's name and its
// creation; the handler waits for them, so a file created at the same moment as the stop is
// registered by the time it sweeps, and removed.
std::atomic<bool> ending{false};
std::atomic<int> creating{0};
static_assert(std::atomic<bool>::is_always_lock_free);

// The stop signals blocked on this thread until the end of the scope.
class StopsBlockedHere {
  public:
    StopsBlockedHere() {
        sigset_t stops;
        sigemptyset(&stops);
        for (int signalNumber : StopSignals) sigaddset(&stops, signalNumber);
        pthread_sigmask(SIG_BLOCK, &stops, &previous_);
    }
    ~StopsBlockedHere() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopsBlockedHere(const StopsBlockedHere&) = delete;
    StopsBlockedHere& operator=(const StopsBlockedHere&) = delete;

  private:
    sigset_t previous_;
};

// Removes every registered file and every registered folder that is empty, innermost first,
// and ends the program as the signal would have ended it: its default action, raised again. It
// is blocked while the handler runs and is delivered as soon as the handler returns.
void removeTemporariesAndEnd(int signalNumber) {
    ending.store(true);
    // A thread creating a file has the stop signals blocked, so this is another thread; the
    // creation takes one system call, and nothing it does waits for this one.
    while (creating.load() > 0) {
        const timespec pause{0, 20000};
        nanosleep(&pause, nullptr);
    }
    for (RegistrySlot& slot : registry) {
        int expected = SlotHeld;
        if (slot.state.compare_exchange_strong(expected, SlotRemoving)) {
            unlinkat(slot.folder, slot.name, 0);
        }
    }
    for (FolderSlot& slot : folderRegistry) {
        int expected = SlotHeld;
        if (!slot.state.compare_exchange_strong(expected, SlotRemoving)) continue;
        for (std::size_t end = std::strlen(slot.path); end > 0;) {
            slot.path[end] = 0;
            // One not made yet is passed over; one that holds anything stays, and so do the
            // folders that hold it.
            if (unlinkat(slot.parent, slot.path, AT_REMOVEDIR) != 0 && errno != ENOENT) break;
            while (end > 0 && slot.path[end - 1] != '/') --end;
            while (end > 0 && slot.path[end - 1] == '/') --end;
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    raise(signalNumber);
    // Where the signal is blocked in this thread (a handler of another stop signal, or a
    // held section ending), let it through now.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

extern "C" void removeTemporariesAndStop(int signalNumber) {
    // Noted first and looked at after: a held section that ends in between sees it.
    heldSignal.store(signalNumber);
    if (stopsHeld.load() > 0) return;
    const int noted = heldSignal.exchange(0);
    if (noted != 0) removeTemporariesAndEnd(noted);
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

// Writes into a node that is not a regular file (a device, a FIFO). A reader that goes away
// makes the write fail with EPIPE; the SIGPIPE that comes with it is held off for this thread
// and taken back, so it ends nothing.
bool writeIntoNode(int fd, const std::uint8_t* data, std::size_t length, const StopRequest* stop) {
    sigset_t pipeOnly, previous, pendingBefore;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigpending(&pendingBefore);
    const bool ok = writeAll(fd, data, length, stop);
    if (!sigismember(&pendingBefore, SIGPIPE)) {
        sigset_t pendingNow;
        sigpending(&pendingNow);
        if (sigismember(&pendingNow, SIGPIPE)) {
            const timespec now{0, 0};
            sigtimedwait(&pipeOnly, nullptr, &now);
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// Follows the symbolic links that `path` leads through as its last name until it names no
// link. False when a link cannot be read or they go round more than the system allows.
bool followLinks(fs::path& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) return false;
        if (!S_ISLNK(info.st_mode)) return true;
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return false;
        target.resize(static_cast<std::size_t>(length));
        path = fs::path(target).is_absolute() ? fs::path(target) : path.parent_path() / target;
    }
    return false;
}

}  // namespace

// ---- Folders and temporary files ----------------------------------------------------------

std::shared_ptr<const Folder> Folder::open(const fs::path& path) {
    const int fd =
        ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    return std::shared_ptr<const Folder>(new Folder(fd, path));
}

Folder::~Folder() { ::close(fd_); }

void Folder::sync() const { fsync(fd_); }

void removeTemporaryFilesWhenStopped() {
    for (int signalNumber : StopSignals) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) != 0) continue;
        // Ignored on purpose by whoever started us, or already ours: leave it.
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = removeTemporariesAndStop;
        sigemptyset(&handler.sa_mask);
        // The other stop signals wait while one is being handled.
        for (int other : StopSignals) sigaddset(&handler.sa_mask, other);
        handler.sa_flags = SA_RESTART;
        sigaction(signalNumber, &handler, nullptr);
    }
}

StopSignalsHeld::StopSignalsHeld() {
    // Blocked on this thread, so that none interrupts the steps here; held for the others by
    // the count, which the handler reads wherever it runs.
    stopsHeld.fetch_add(1);
    sigset_t stops;
    sigemptyset(&stops);
    for (int signalNumber : StopSignals) sigaddset(&stops, signalNumber);
    pthread_sigmask(SIG_BLOCK, &stops, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() {
    stopsHeld.fetch_sub(1);
    // A signal sent to this thread meanwhile is delivered here, and the handler sees no hold.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    if (stopsHeld.load() > 0) return;
    const int noted = heldSignal.exchange(0);
    if (noted != 0) removeTemporariesAndEnd(noted);
}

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
            const StopsBlockedHere blocked;
            creating.fetch_add(1);
            if (ending.load()) {
                creating.fetch_sub(1);
                // The program is ending: wait for it rather than make a file.
                for (;;) pause();
            }
            slot = registerTemporary(folder->descriptor(), name);
            fd = openat(folder->descriptor(), name,
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            reason = errno;
            if (fd < 0) unregisterTemporary(slot);
            creating.fetch_sub(1);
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
    if (path.size() < FolderPathBytes) {
        for (int i = 0; i < FolderSlots && slot_ < 0; ++i) {
            int expected = SlotFree;
            if (!folderRegistry[i].state.compare_exchange_strong(expected, SlotFilling)) continue;
            folderRegistry[i].parent = parent_;
            std::memcpy(folderRegistry[i].path, path.c_str(), path.size() + 1);
            folderRegistry[i].state.store(SlotHeld, std::memory_order_release);
            slot_ = i;
        }
    }
    std::string made;
    for (const std::string& name : names) {
        made += (made.empty() ? "" : "/") + name;
        bool ok = false;
        {
            const StopsBlockedHere blocked;
            creating.fetch_add(1);
            if (ending.load()) {
                creating.fetch_sub(1);
                for (;;) pause();
            }
            ok = mkdirat(parent_, made.c_str(), 0777) == 0;
            creating.fetch_sub(1);
        }
        if (!ok) {
            removeAll();
            return false;
        }
        made_.push_back(made);
    }
    return true;
}

void FolderChain::removeAll() {
    while (!made_.empty()) {
        unlinkat(parent_, made_.back().c_str(), AT_REMOVEDIR);
        made_.pop_back();
    }
    keep();
}

void FolderChain::keep() {
    if (slot_ >= 0) {
        int expected = SlotHeld;
        folderRegistry[slot_].state.compare_exchange_strong(expected, SlotFree);
    }
    slot_ = -1;
    made_.clear();
    if (parent_ >= 0) ::close(parent_);
    parent_ = -1;
}

// ---- Replacing a file -----------------------------------------------------------------------

struct FileReplacement::State {
    // A regular file (or none): through a temporary file in the target's folder.
    TemporaryFile temporary;
    std::shared_ptr<const Folder> folder;
    fs::path target;
    // A node written in place.
    int node = -1;
    bool block = false;  // a block device, synced at the end
    StopRequest stop;    // empty: never stops
};

namespace {

// Opens a FIFO for writing without waiting for its reader, tried again in steps until one
// comes; -1 when it cannot be opened or `stop` said true first.
int openFifoForWriting(const std::string& fileName, const StopRequest& stop) {
    for (;;) {
        if (stop()) return -1;
        const int fd = open(fileName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        if (errno != ENXIO) return -1;  // ENXIO: no reader yet
        poll(nullptr, 0, StopPollMs);
    }
}

}  // namespace

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement() { abandon(); }

WriteStatus FileReplacement::begin(const std::string& fileName, StopRequest stop) {
    abandon();
    if (fileName.empty()) return WriteStatus::Failed;
    if (stop && stop()) return WriteStatus::Failed;
    struct stat named {};
    struct stat reached {};
    bool exists = true;
    fs::path target(fileName);
    if (lstat(fileName.c_str(), &named) != 0) {
        if (errno == ELOOP) return WriteStatus::LinkLoop;
        if (errno != ENOENT) return WriteStatus::Failed;
        exists = false;  // a new file
    } else {
        reached = named;
        if (S_ISLNK(named.st_mode)) {
            if (stat(fileName.c_str(), &reached) != 0) {
                if (errno == ELOOP) return WriteStatus::LinkLoop;
                if (errno == ENOENT || errno == ENOTDIR) return WriteStatus::DanglingLink;
                return WriteStatus::Failed;
            }
            if (S_ISREG(reached.st_mode)) {
                // Saving through a symbolic link replaces the file it points to and keeps the
                // link.
                // The links are followed one by one, each target taken relative to the
                // folder of its link, so that no name grows longer than the ones given: the
                // working folder may be deeper than one path can name.
                if (!followLinks(target)) return WriteStatus::Failed;
            }
        }
        if (S_ISDIR(reached.st_mode)) return WriteStatus::IsFolder;
    }

    auto state = std::make_unique<State>();
    if (exists && !S_ISREG(reached.st_mode)) {
        // A device or a FIFO (or a link to one): opened for writing without creating or
        // truncating anything, and written in place. The name may have become a regular file
        // since it was looked at; writing into one without truncating it would leave a mixture
        // of old and new bytes.
        // A FIFO waits for its reader; a write that can be stopped waits in steps.
        const int fd = stop && S_ISFIFO(reached.st_mode)
                           ? openFifoForWriting(fileName, stop)
                           : open(fileName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return WriteStatus::Failed;
        struct stat info {};
        if (fstat(fd, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
            close(fd);
            return WriteStatus::Failed;
        }
        state->node = fd;
        state->block = S_ISBLK(info.st_mode);
        state->stop = std::move(stop);
        state_ = std::move(state);
        return WriteStatus::Ok;
    }
    const fs::path folder = target.parent_path();
    removeStaleTemporaryFiles(folder);
    state->folder = Folder::open(folder);
    if (state->folder == nullptr || !state->temporary.create(state->folder)) {
        return WriteStatus::Failed;
    }
    // A file that is replaced keeps its permissions; a new one gets the usual ones.
    if (exists) fchmod(state->temporary.descriptor(), reached.st_mode & 07777);
    state->target = target;
    state->stop = std::move(stop);
    state_ = std::move(state);
    return WriteStatus::Ok;
}

bool FileReplacement::write(std::span<const std::uint8_t> bytes) {
    if (state_ == nullptr) return false;
    const StopRequest* stop = state_->stop ? &state_->stop : nullptr;
    const bool ok = state_->node >= 0
                        ? writeIntoNode(state_->node, bytes.data(), bytes.size(), stop)
                        : (stop == nullptr || !(*stop)()) && state_->temporary.write(bytes);
    if (!ok) abandon();
    return ok;
}

WriteResult FileReplacement::finish() {
    if (state_ == nullptr) return {WriteStatus::Failed};
    // Stopped before the new content is in place: the target stays as it was.
    if (state_->node < 0 && state_->stop && state_->stop()) {
        abandon();
        return {WriteStatus::Failed};
    }
    bool ok = true;
    if (state_->node >= 0) {
        if (state_->block) ok = fsync(state_->node) == 0;
        ok = close(state_->node) == 0 && ok;
        state_->node = -1;
    } else {
        ok = state_->temporary.commitAs(state_->target);
        // Make the new name itself durable; a failure here no longer endangers any data.
        if (ok) state_->folder->sync();
    }
    state_.reset();
    return {ok ? WriteStatus::Ok : WriteStatus::Failed};
}

std::thread FileReplacement::reserveAhead(std::uint64_t bytes) const {
    if (state_ == nullptr || state_->node >= 0 || state_->temporary.descriptor() < 0) return {};
    const int fd = fcntl(state_->temporary.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return {};
    return std::thread([fd, bytes] {
        // In steps, so that the writes that come meanwhile wait for one step at most; a file
        // system without the call simply finds its space as each write comes.
        constexpr std::uint64_t Step = std::uint64_t{1} << 20;
        for (std::uint64_t at = 0; at < bytes; at += Step) {
            const auto length = static_cast<off_t>(std::min(Step, bytes - at));
            if (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at), length) != 0) break;
        }
        ::close(fd);
    });
}

void FileReplacement::abandon() {
    if (state_ == nullptr) return;
    if (state_->node >= 0) close(state_->node);
    state_->temporary.discard();
    state_.reset();
}

WriteResult replaceFileContents(const std::string& fileName,
                                const std::vector<std::uint8_t>& bytes) {
    return replaceFileContents(fileName, bytes, StopRequest{});
}

WriteResult replaceFileContents(const std::string& fileName, const std::vector<std::uint8_t>& bytes,
                                const StopRequest& stop) {
    FileReplacement replacement;
    const WriteStatus begun = replacement.begin(fileName, stop);
    if (begun != WriteStatus::Ok) return {begun};
    if (!replacement.write(bytes)) return {WriteStatus::Failed};
    return replacement.finish();
}

}  // namespace kvl
