#include "files/whole_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <limits>

#include "files/descriptor_write.h"
#include "files/folder.h"
#include "files/temporary_file.h"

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
