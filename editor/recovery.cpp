/*
 * Keeps a copy of unsaved work on the disk and gives it back to a later start. RecoveryKeeper
 * notices changes and gathers the unsaved state, encodeRecovery turns that into bytes, and
 * RecoveryWriter replaces or removes the file on its own thread. At a start, offerLeftCopy claims
 * a left copy through RecoveryStore, reads it through LeftCopy and hands it to the library editor.
 * Ownership rests on flock: a left copy is read, removed or renamed only while the lock file with
 * the same process number is held, and closing the descriptor gives it up.
 */
#include "editor/recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "editor/library_editor.h"
#include "editor/texture_editor.h"
#include "files/library_file.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

namespace kvl {

namespace {

constexpr char Signature[] = "KVL recovery 1\n";
constexpr const char* CopyExtension = ".recovery";
constexpr const char* LockExtension = ".lock";
constexpr const char* RestoreCaption = "Texture Generator Library (KVL)";
constexpr const char* UnreadableCopy =
    "A recovery copy of changes that were not saved could not be read, and was removed.";

// Lowest byte first on every machine, so 258 (0x102) becomes 02 01 00 00.
void putNumber(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    putNumber(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads the fields in order; any read past the end leaves `ok` false.
struct Reader {
    std::span<const std::uint8_t> bytes;
    // Never passes bytes.size(), so the subtractions below cannot wrap around.
    std::size_t at = 0;
    // Once false it stays false: later reads return zero or an empty block, and callers may test
    // it once at the end.
    bool ok = true;

    std::uint32_t number() {
        if (!ok || bytes.size() - at < 4) {
            ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
        at += 4;
        return value;
    }
    std::vector<std::uint8_t> block() {
        const std::uint32_t length = number();
        // The length is checked against what is left before anything is allocated, so a damaged
        // length such as 0xFFFFFFFF fails here and reserves no memory.
        if (!ok || bytes.size() - at < length) {
            ok = false;
            return {};
        }
        std::vector<std::uint8_t> out(bytes.begin() + at, bytes.begin() + at + length);
        at += length;
        return out;
    }
};

// The process number of a name "<process><extension>", or 0 for any other name.
pid_t processOf(const std::string& name, const char* extension) {
    const std::size_t length = std::strlen(extension);
    // A name that is only the extension has no number in front and is refused too.
    if (name.size() <= length || name.compare(name.size() - length, length, extension) != 0) {
        return 0;
    }
    pid_t pid = 0;
    const char* end = name.data() + name.size() - length;
    // The digits must fill the whole stem: "12x.recovery" stops at the x and gives 0, and a number
    // too large for pid_t sets the error. A minus sign does parse, hence the test for a positive
    // number.
    const auto [stop, error] = std::from_chars(name.data(), end, pid);
    return error == std::errc() && stop == end && pid > 0 ? pid : 0;
}

std::string ownName(const char* extension) { return std::to_string(getpid()) + extension; }

// Opens the lock file and takes its lock without waiting; -1 when another process holds it or
// it cannot be opened.
int takeLock(const std::filesystem::path& path) {
    // O_CREAT lets a copy be claimed even when its lock file is gone. O_CLOEXEC matters because a
    // flock lock lives as long as any descriptor of the same open: a program started from here
    // would otherwise inherit it and keep the lock after this process ended.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// "... not saved: the library and 2 texture editors. Restore them?"
std::string restoreQuestion(const RecoveryCopy& copy) {
    std::vector<std::string> parts;
    if (copy.libraryChanged) parts.emplace_back("the library");
    const std::size_t n = copy.editors.size();
    if (n == 1) parts.emplace_back("1 texture editor");
    if (n > 1) parts.push_back(std::to_string(n) + " texture editors");
    std::string question = "The editor stopped with changes that were not saved: ";
    for (std::size_t i = 0; i < parts.size(); ++i) question += (i ? " and " : "") + parts[i];
    return question + ". Restore them?";
}

}  // namespace

// A copy with no library bytes and no editors takes 27 bytes: 15 of signature and three numbers of
// 4. Each editor adds 12 bytes plus its name and description. The order of the fields must match
// decodeRecovery, since nothing in the bytes names them.
std::vector<std::uint8_t> encodeRecovery(const RecoveryCopy& copy) {
    std::vector<std::uint8_t> out(Signature, Signature + sizeof Signature - 1);
    putNumber(out, copy.libraryChanged ? 1 : 0);
    putBytes(out, copy.library);
    putNumber(out, static_cast<std::uint32_t>(copy.editors.size()));
    for (const RecoveredEditor& editor : copy.editors) {
        putBytes(out, std::span(reinterpret_cast<const std::uint8_t*>(editor.fileName.data()),
                                editor.fileName.size()));
        // Shifted by one so that -1 (no library texture) fits an unsigned field: -1 is stored as
        // 0, position 0 as 1.
        putNumber(out, static_cast<std::uint32_t>(editor.libraryPosition + 1));
        putBytes(out, editor.description);
    }
    return out;
}

bool decodeRecovery(std::span<const std::uint8_t> bytes, RecoveryCopy& copy) {
    const std::size_t signature = sizeof Signature - 1;
    if (bytes.size() < signature || std::memcmp(bytes.data(), Signature, signature) != 0) {
        return false;
    }
    Reader reader{bytes, signature};
    // Filled on the side and moved out only after the last check, which is what leaves the
    // caller's copy alone on failure.
    RecoveryCopy read;
    read.libraryChanged = reader.number() != 0;
    read.library = reader.block();
    const std::uint32_t editors = reader.number();
    // Testing `ok` here ends the loop at the first failed read, however large a damaged count is.
    for (std::uint32_t i = 0; reader.ok && i < editors; ++i) {
        RecoveredEditor editor;
        const std::vector<std::uint8_t> name = reader.block();
        editor.fileName.assign(name.begin(), name.end());
        editor.libraryPosition = static_cast<int>(reader.number()) - 1;
        editor.description = reader.block();
        read.editors.push_back(std::move(editor));
    }
    // Bytes left over after the last field also make the copy invalid.
    if (!reader.ok || reader.at != bytes.size()) return false;
    copy = std::move(read);
    return true;
}

// Relative values are passed over, so the folder does not depend on the directory the program was
// started in. An empty result makes RecoveryStore unusable.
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

LeftCopy::LeftCopy(std::filesystem::path copy, std::filesystem::path lock, int lockFd)
    : copy_(std::move(copy)), lock_(std::move(lock)), lockFd_(lockFd) {}

LeftCopy::LeftCopy(LeftCopy&& other) noexcept
    : copy_(std::move(other.copy_)), lock_(std::move(other.lock_)), lockFd_(other.lockFd_) {
    // Without this the moved-from object would close the descriptor in its destructor and drop the
    // lock the new object relies on.
    other.lockFd_ = -1;
}

LeftCopy& LeftCopy::operator=(LeftCopy&& other) noexcept {
    if (this != &other) {
        // The lock held so far is given up first; its files stay on the disk.
        release();
        copy_ = std::move(other.copy_);
        lock_ = std::move(other.lock_);
        lockFd_ = other.lockFd_;
        other.lockFd_ = -1;
    }
    return *this;
}

// Only the lock is given up. A copy neither discarded nor adopted stays in the folder, and another
// claim can find it.
LeftCopy::~LeftCopy() { release(); }

void LeftCopy::release() {
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
}

bool LeftCopy::read(RecoveryCopy& copy) const {
    std::vector<std::uint8_t> bytes;
    return readWholeFile(copy_.string(), bytes) >= 0 && decodeRecovery(bytes, copy);
}

// The lock is released last, so no other start can claim the copy halfway through. A stop after
// the first removal leaves just a lock file, which claimLeftCopy clears away.
void LeftCopy::discard() {
    std::error_code ignored;
    std::filesystem::remove(copy_, ignored);
    std::filesystem::remove(lock_, ignored);
    release();
}

// From the rename on, the copy is covered by the lock this process holds for its own name, so the
// old lock can go. The old lock is held until then, which keeps other starts from claiming the
// copy under its former name.
void LeftCopy::adopt(const std::filesystem::path& ownPath) {
    std::error_code ignored;
    std::filesystem::rename(copy_, ownPath, ignored);
    std::filesystem::remove(lock_, ignored);
    release();
}

// ---- this process's place

RecoveryStore::RecoveryStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return;
    // The folder is the user's alone: the copies hold their work.
    chmod(folder_.c_str(), 0700);
    copy_ = folder_ / ownName(CopyExtension);
    lock_ = folder_ / ownName(LockExtension);
    // Another start may take a lock file nobody holds for a stray one and remove it between
    // our open and our lock: the lock counts only while its name still leads to it.
    for (int attempt = 0; attempt < 3 && lockFd_ < 0; ++attempt) {
        const int fd = takeLock(lock_);
        if (fd < 0) return;
        struct stat held {};
        struct stat named {};
        // Device and inode tell whether the name still leads to the locked file. If it was
        // removed, another process could create a new file of that name and lock it as well, and
        // both would believe they own the place.
        if (fstat(fd, &held) == 0 && stat(lock_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lockFd_ = fd;
        } else {
            close(fd);
        }
    }
}

// Without the lock the files of this name are not ours to remove. A RecoveryWriter on the same
// path must have finished before this runs, or it could write the copy again after the removal.
RecoveryStore::~RecoveryStore() {
    if (lockFd_ < 0) return;
    std::error_code ignored;
    std::filesystem::remove(copy_, ignored);
    std::filesystem::remove(lock_, ignored);
    close(lockFd_);
}

// Works in two passes: the first lists the copies and clears stray locks, the second tries the
// copies from newest to oldest until one can be locked.
std::optional<LeftCopy> RecoveryStore::claimLeftCopy() const {
    if (!usable()) return std::nullopt;
    std::error_code error;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        // The lock of a process that stopped with nothing unsaved is all it left.
        const pid_t locker = processOf(name, LockExtension);
        if (locker != 0 && locker != getpid()) {
            std::filesystem::path copy = entry.path();
            copy.replace_extension(CopyExtension);
            // The first test spares locks that have a copy; the one repeated under the lock
            // decides, because the owner may have written a copy and stopped in between. For a
            // process that still runs, takeLock fails and its lock file stays.
            if (!std::filesystem::exists(copy, error)) {
                const int fd = takeLock(entry.path());
                if (fd >= 0) {
                    if (!std::filesystem::exists(copy, error)) {
                        std::filesystem::remove(entry.path(), error);
                    }
                    close(fd);
                }
            }
            continue;
        }
        const pid_t pid = processOf(name, CopyExtension);
        if (pid == 0 || pid == getpid() || !entry.is_regular_file(error)) continue;
        copies.emplace_back(entry.last_write_time(error), entry.path());
    }
    // Later times sort first; equal times are settled by the path.
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a > b; });
    for (const auto& [time, path] : copies) {
        std::filesystem::path lock = path;
        lock.replace_extension(LockExtension);
        const int fd = takeLock(lock);
        if (fd < 0) continue;  // its process still runs, or another start offers it
        // Taken: the copy may have gone between the listing and the lock.
        if (!std::filesystem::exists(path, error)) {
            // takeLock may have just created this file, so it is removed again while still held.
            std::filesystem::remove(lock, error);
            close(fd);
            continue;
        }
        // The descriptor, and with it the lock, now belongs to the LeftCopy.
        return LeftCopy(path, lock, fd);
    }
    return std::nullopt;
}

// ---- the writer

RecoveryWriter::RecoveryWriter(std::filesystem::path path)
    : path_(std::move(path)), thread_([this] { run(); }) {}

// The flag is set under the mutex, so run cannot miss it between testing its condition and going
// to sleep. The join lasts until the final write is done.
RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// Overwrites whatever still waits. `pending_` is kept apart from `waiting_` because nullopt is
// itself a request, to remove the file. The caller does not wait for the disk, as run writes with
// the mutex released.
void RecoveryWriter::submit(std::optional<std::vector<std::uint8_t>> bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = std::move(bytes);
        pending_ = true;
    }
    wake_.notify_all();
}

void RecoveryWriter::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both flags are needed: once run has taken the bytes, `pending_` is false although the file
    // is not yet written.
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

void RecoveryWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A pending request is served even when stopping, since the thread leaves only when
        // nothing is pending.
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;  // stopping with nothing left to write
        std::optional<std::vector<std::uint8_t>> bytes = std::move(waiting_);
        // A moved-from optional still counts as holding a value, so it is cleared explicitly.
        waiting_.reset();
        pending_ = false;
        writing_ = true;
        lock.unlock();
        // With an empty path requests are still taken and dropped, so flush returns as usual.
        if (!path_.empty()) {
            if (bytes) {
                replaceFileContents(path_.string(), *bytes);
            } else {
                std::error_code ignored;
                std::filesystem::remove(path_, ignored);
            }
        }
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
}

// ---- what is unsaved

std::optional<RecoveryCopy> RecoveryKeeper::snapshot() const {
    RecoveryCopy copy;
    copy.libraryChanged = library_.changedSinceSaved();
    for (TextureEditor* editor : library_.textureEditors()) {
        if (!editor->modified()) continue;
        RecoveredEditor recovered;
        recovered.fileName = editor->fileName();
        // Stored as a position, which matches the order in which the library's textures are
        // encoded below.
        recovered.libraryPosition = library_.positionOf(editor->origin());
        TextureFile file("", const_cast<Texture&>(editor->texture()));
        file.encode();
        recovered.description = file.buffer();
        copy.editors.push_back(std::move(recovered));
    }
    // One changed editor is enough for a copy, and the library's bytes then go in even if the
    // library itself is unchanged, so that the positions have a library to refer to.
    if (!copy.libraryChanged && copy.editors.empty()) return std::nullopt;
    TextureLibrary& library = library_.library();
    std::vector<const Texture*> textures;
    for (int i = 0; i < library.size(); ++i) textures.push_back(&library.at(i));
    encodeLibraryBytes(textures, copy.library);  // more than 255 textures: no library bytes
    return copy;
}

// The stamp holds two values for the library and three for each editor, so two editors give eight.
// The addresses reveal editors opened or closed, and the flags reveal a save even where a revision
// stays the same.
bool RecoveryKeeper::changedSinceLastLook() {
    std::vector<std::uint64_t> stamp = {library_.revision(), library_.changedSinceSaved()};
    for (TextureEditor* editor : library_.textureEditors()) {
        stamp.push_back(reinterpret_cast<std::uintptr_t>(editor));
        stamp.push_back(editor->revision());
        stamp.push_back(editor->modified());
    }
    // An empty `lastStamp_` equals no stamp, which makes the first call return true.
    if (lastStamp_ == stamp) return false;
    lastStamp_ = std::move(stamp);
    return true;
}

// Asking uses up the change: the next look answers Keep unless something changed again, so the
// caller has to act on each Write or Remove it gets.
RecoveryLook RecoveryKeeper::look() {
    RecoveryLook seen;
    if (!changedSinceLastLook()) return seen;
    if (const std::optional<RecoveryCopy> copy = snapshot()) {
        seen.action = RecoveryLook::Write;
        seen.bytes = encodeRecovery(*copy);
    } else if (!library_.busy()) {
        seen.action = RecoveryLook::Remove;
    }
    return seen;
}

bool offerLeftCopy(const RecoveryStore& store, LibraryEditor& library, EditorHost& host) {
    // `left` holds the lock while the question is open. A claim succeeds only in a usable store,
    // so copyPath is set when adopt needs it.
    std::optional<LeftCopy> left = store.claimLeftCopy();
    if (!left) return false;
    RecoveryCopy copy;
    if (!left->read(copy)) {
        left->discard();
        host.showMessage(UnreadableCopy, RestoreCaption, MessageIcon::Warning, true);
        return false;
    }
    if (!host.askRestore(restoreQuestion(copy), RestoreCaption)) {
        left->discard();
        return false;
    }
    // Adopted before restoring, so a stop during the restore still leaves the copy on the disk
    // under this process's name.
    left->adopt(store.copyPath());
    library.restoreRecovered(copy);
    return true;
}

}  // namespace kvl
