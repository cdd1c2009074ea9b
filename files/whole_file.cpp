#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace kvl {

namespace {

constexpr std::size_t ReadBlockSize = 64 * 1024;

// Closes `file` when it goes out of scope unless it was released first.
struct FileCloser {
    std::FILE* file = nullptr;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

}  // namespace

std::int32_t readWholeFile(const std::string& fileName, std::vector<std::uint8_t>& buffer) {
    FileCloser input{std::fopen(fileName.c_str(), "rb")};
    if (input.file == nullptr) return -1;

    // Opening a directory for reading succeeds on some systems; only a regular file has a
    // length that means anything.
    struct stat info {};
    if (fstat(fileno(input.file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    if (info.st_size < 0 ||
        static_cast<std::uintmax_t>(info.st_size) >
            static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())) {
        return -1;
    }

    const std::size_t length = static_cast<std::size_t>(info.st_size);
    std::vector<std::uint8_t> bytes(length);
    std::size_t done = 0;
    while (done < length) {
        const std::size_t block = std::min(ReadBlockSize, length - done);
        const std::size_t got = std::fread(bytes.data() + done, 1, block, input.file);
        done += got;
        if (got != block) break;
    }
    // A file that shrank while it was read, or a read error, is not the file's content.
    if (done != length || std::ferror(input.file)) return -1;

    buffer.swap(bytes);
    return static_cast<std::int32_t>(length);
}

bool writeWholeBuffer(std::FILE* file, const std::uint8_t* buffer, std::size_t length) {
    if (file == nullptr) return false;
    if (length != 0 && std::fwrite(buffer, 1, length, file) != length) return false;
    // A full disk often shows only when the stream's buffer is handed to the system.
    return std::fflush(file) == 0 && !std::ferror(file);
}

namespace {

// Opens a new, unique file beside `target` for writing; its name goes to `tempName`.
int openTemporaryBeside(const std::filesystem::path& target, std::string& tempName) {
    const std::filesystem::path folder = target.parent_path();
    // A hidden name such as ".lib.kvl.tmp-<process>-<n>", appended piece by piece.
    std::string stem(".");
    stem += target.filename().string();
    stem += ".tmp-";
    stem += std::to_string(static_cast<long>(getpid()));
    stem += '-';
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = folder / (stem + std::to_string(counter++));
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempName = candidate.string();
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

bool replaceFileContents(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    if (fileName.empty()) return false;
    // Saving through a symbolic link replaces the file it points to and keeps the link.
    std::filesystem::path target(fileName);
    std::error_code linkError;
    if (std::filesystem::is_symlink(target, linkError)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, linkError);
        if (linkError) return false;
        target = resolved;
    }
    std::string tempName;
    const int fd = openTemporaryBeside(target, tempName);
    if (fd < 0) return false;

    // A file that is replaced keeps its permissions; a new one gets the usual ones.
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        fchmod(fd, existing.st_mode & 07777);
    }

    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(tempName.c_str());
        return false;
    }
    bool ok = writeWholeBuffer(file, bytes.data(), bytes.size());
    ok = ok && fsync(fileno(file)) == 0;
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && std::rename(tempName.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(tempName.c_str());
        return false;
    }

    // Make the new name itself durable; a failure here no longer endangers any data.
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace kvl
