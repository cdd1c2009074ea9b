#include "cli/output_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/texture.h"
#include "files/folder.h"
#include "files/status.h"
#include "files/stop_signals.h"
#include "files/temporary_file.h"
#include "files/texture_file.h"

namespace kvl {

namespace fs = std::filesystem;

namespace {

// The longest texture description: the header, the size codes and the count, then 255 text
// layers of kind, intensity, blend, eight fixed bytes and 254 characters each. Reading this
// much of a file decides whether it is one (bytes after a description are not part of it).
constexpr std::size_t LongestDescription = 5 + 255 * (3 + 8 + 254);

// A path without a trailing separator, so that its parent is the folder above it.
fs::path withoutTrailingSeparator(fs::path path) {
    while (!path.has_filename() && path.has_parent_path() && path != path.root_path()) {
        path = path.parent_path();
    }
    return path;
}

// The index of a picture name "texture-NNN.png", or -1 for any other name.
int pictureIndex(const std::string& name) {
    if (name.size() != 15 || name.compare(0, 8, "texture-") != 0 ||
        name.compare(11, 4, ".png") != 0) {
        return -1;
    }
    int index = 0;
    for (int i = 8; i < 11; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        index = index * 10 + (name[i] - '0');
    }
    return index;
}

// The second names of pictures being replaced, ".kvl-old-<process>-<n>". Only a render killed
// in the middle of its renames, or one that could not put a picture back, leaves one; a later
// render's sweep of stale temporary files removes it by the same rules.
constexpr const char BackupPrefix[] = ".kvl-old-";

// A name for a second link to a picture about to be replaced, unused in the folder.
std::string backupName(int folder) {
    static unsigned counter = 0;
    const std::string stem = BackupPrefix + std::to_string(static_cast<long>(getpid())) + "-";
    for (;;) {
        std::string candidate = stem + std::to_string(counter++);
        struct stat info {};
        if (fstatat(folder, candidate.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT) {
            return candidate;
        }
    }
}

// Whether the file of that name in the folder starts as a PNG picture does.
bool startsAsPng(int folder, const char* name) {
    static constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    std::uint8_t head[sizeof Signature] = {};
    struct stat info {};
    const bool png = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                     read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                     std::memcmp(head, Signature, sizeof head) == 0;
    close(fd);
    return png;
}

}  // namespace

bool CreatedFolders::create(const fs::path& wanted) {
    const fs::path folder = withoutTrailingSeparator(wanted);
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    std::vector<std::string> missing;  // innermost first
    fs::path above = folder;
    for (; !above.empty(); above = above.parent_path()) {
        if (fs::exists(fs::symlink_status(above, ec))) break;
        if (above == above.parent_path()) return false;
        missing.push_back(above.filename().string());
    }
    std::reverse(missing.begin(), missing.end());
    auto chain = std::make_unique<FolderChain>();
    if (!chain->make(above, missing)) return false;
    created_.push_back(std::move(chain));
    return fs::is_directory(folder, ec);
}

bool CreatedFolders::createParentOf(const fs::path& file) {
    const fs::path parent = withoutTrailingSeparator(file).parent_path();
    return parent.empty() || create(parent);
}

void CreatedFolders::removeAll() {
    while (!created_.empty()) {
        created_.back()->removeAll();
        created_.pop_back();
    }
}

void CreatedFolders::keep() {
    for (auto& chain : created_) chain->keep();
    created_.clear();
}

std::optional<FileId> fileReached(const std::string& name) {
    struct stat info {};
    if (name.empty() || stat(name.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

std::optional<FileId> inputFile(const std::string& input) {
    if (input != "-") return fileReached(input);
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

std::optional<Place> placeOf(const std::string& name) {
    if (name.empty()) return std::nullopt;
    fs::path path = withoutTrailingSeparator(name);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0) return Place{{info.st_dev, info.st_ino}, ""};
        if (errno == ELOOP) return std::nullopt;
        if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            // A link to nothing yet: the file would be made where it points.
            std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
            const ssize_t length = readlink(path.c_str(), target.data(), target.size());
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
                return std::nullopt;
            }
            target.resize(static_cast<std::size_t>(length));
            path = fs::path(target).is_absolute() ? fs::path(target) : path.parent_path() / target;
            path = withoutTrailingSeparator(path);
            continue;
        }
        // Nothing there: the place is the folder above and the name in it.
        const std::string last = path.filename().string();
        if (last.empty()) return std::nullopt;
        const fs::path above = path.parent_path();
        std::optional<Place> place = placeOf(above.empty() ? "." : above.string());
        if (!place || last == ".") return place;
        if (last == "..") {
            // Inside folders still to be made, which are no links: one name back.
            if (place->rest.empty()) return std::nullopt;
            const std::size_t slash = place->rest.rfind('/');
            place->rest.erase(slash == std::string::npos ? 0 : slash);
            return place;
        }
        place->rest = place->rest.empty() ? last : place->rest + "/" + last;
        return place;
    }
    return std::nullopt;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool readsAsTextureDescription(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(LongestDescription);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.empty() || bytes[0] != TextureSignature) return false;
    Texture scratch;
    return TextureFile("", scratch).decode(bytes) == StatusOk;
}

std::string pictureFileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "texture-%03d.png", index);
    return name;
}

bool PictureSteps::stage(TemporaryFile& file, const std::vector<std::uint8_t>& bytes) {
    return file.write(bytes) && file.sync();
}

bool PictureSteps::place(TemporaryFile& file, const fs::path& target) {
    return file.commitAs(target);
}

PictureFolder::PictureFolder() : steps_(defaultSteps_) {}

PictureFolder::PictureFolder(PictureSteps& steps) : steps_(steps) {}

PictureFolder::~PictureFolder() { abandon(); }

FolderResult PictureFolder::fail(const fs::path& failed, const char* message) {
    abandon();
    return {false, failed, message};
}

void PictureFolder::abandon() {
    for (TemporaryFile& file : staged_) file.discard();
    staged_.clear();
    opened_.reset();
    if (open_) made_.removeAll();
    open_ = false;
}

FolderResult PictureFolder::open(const fs::path& folder, std::size_t count,
                                 const std::vector<std::string>& inputs) {
    abandon();
    folder_ = folder;
    inputs_.clear();
    for (const std::string& input : inputs) {
        if (const std::optional<FileId> id = inputFile(input)) inputs_.push_back(*id);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path target = folder / pictureFileName(static_cast<int>(i));
        struct stat info {};
        if (lstat(target.c_str(), &info) == 0) {
            if (!S_ISREG(info.st_mode)) return {false, target, MessageNotAPicture};
        } else if (errno == ELOOP) {
            return {false, folder, MessageFolderLinkLoop};
        } else if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG) {
            return {false, target, MessageCannotCreate};  // the folder may be made below
        }
    }
    made_.keep();
    open_ = true;
    // The folder is locked for this render alone, and the lock is taken on the folder that
    // the name leads to still once it is held (a render stopped meanwhile may have removed
    // the folder it made, and another may have made it anew).
    for (int attempt = 0;; ++attempt) {
        if (!made_.create(folder)) {
            struct stat info {};
            const bool loop = stat(folder.c_str(), &info) != 0 && errno == ELOOP;
            return fail(folder, loop ? MessageFolderLinkLoop : MessageCannotCreateFolder);
        }
        opened_ = Folder::open(folder);
        if (opened_ == nullptr) return fail(folder, MessageCannotCreateFolder);
        // A file system that keeps no such locks (some network ones) cannot tell; the render
        // goes on there as it would without one.
        if (flock(opened_->descriptor(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            // Made by this render, perhaps, but the other one works in it now: it stays.
            made_.keep();
            return fail(folder, MessageFolderInUse);
        }
        struct stat locked {
        }, named{};
        if (fstat(opened_->descriptor(), &locked) == 0 && stat(folder.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            break;
        }
        opened_.reset();
        if (attempt == 3) return fail(folder, MessageCannotCreateFolder);
    }
    removeStaleTemporaryFiles(folder, {BackupPrefix});
    staged_ = std::vector<TemporaryFile>(count);
    return {};
}

FolderResult PictureFolder::stage(std::size_t index, const std::vector<std::uint8_t>& bytes) {
    const fs::path target = folder_ / pictureFileName(static_cast<int>(index));
    if (!open_ || index >= staged_.size()) return fail(target, MessageCannotCreate);
    TemporaryFile& file = staged_[index];
    if (!file.create(opened_) || !steps_.stage(file, bytes) || !file.close()) {
        return fail(target, MessageCannotCreate);
    }
    return {};
}

FolderResult PictureFolder::commit() {
    if (!open_) return fail(folder_, MessageCannotCreate);
    const std::size_t count = staged_.size();
    const int dir = opened_->descriptor();
    std::vector<std::string> names(count);
    std::vector<bool> existed(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        names[i] = pictureFileName(static_cast<int>(i));
        const fs::path target = folder_ / names[i];
        if (staged_[i].name().empty()) return fail(target, MessageCannotCreate);
        // Looked at again: the folder may have changed while the pictures were made.
        struct stat info {};
        if (fstatat(dir, names[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(info.st_mode)) return fail(target, MessageNotAPicture);
            existed[i] = true;
        } else if (errno != ENOENT) {
            return fail(target, MessageCannotCreate);
        }
    }

    // From here to the end, a stop waits: the folder is never left half old, half new.
    const StopSignalsHeld held;
    // The renames, with a second name kept for each picture they replace until all are done.
    std::vector<std::string> backups(count);
    const auto dropBackups = [&] {
        for (std::string& backup : backups) {
            if (!backup.empty()) unlinkat(dir, backup.c_str(), 0);
            backup.clear();
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!existed[i]) continue;
        backups[i] = backupName(dir);
        std::error_code ec;
        // A file system without hard links keeps a copy instead.
        if (linkat(dir, names[i].c_str(), dir, backups[i].c_str(), 0) != 0 &&
            !fs::copy_file(folder_ / names[i], folder_ / backups[i], ec)) {
            backups[i].clear();
            dropBackups();
            return fail(folder_ / names[i], MessageCannotCreate);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (steps_.place(staged_[i], folder_ / names[i])) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (existed[j]) {
                // A picture that cannot be put back keeps its second name, not to be lost.
                if (renameat(dir, backups[j].c_str(), dir, names[j].c_str()) == 0) {
                    backups[j].clear();
                }
            } else {
                unlinkat(dir, names[j].c_str(), 0);
            }
        }
        for (std::size_t j = i; j < count; ++j) {
            if (existed[j]) unlinkat(dir, backups[j].c_str(), 0), backups[j].clear();
        }
        return fail(folder_ / names[i], MessageCannotCreate);
    }
    dropBackups();

    // Pictures of an older, longer render would pass for part of this one; only pictures go,
    // never an input of the command.
    std::vector<std::string> stale;
    const int listed = dup(dir);
    if (DIR* entries = listed < 0 ? nullptr : fdopendir(listed)) {
        while (const dirent* entry = readdir(entries)) {
            if (pictureIndex(entry->d_name) < static_cast<int>(count)) continue;
            struct stat info {};
            if (fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(info.st_mode) ||
                std::find(inputs_.begin(), inputs_.end(), FileId{info.st_dev, info.st_ino}) !=
                    inputs_.end() ||
                !startsAsPng(dir, entry->d_name)) {
                continue;
            }
            stale.emplace_back(entry->d_name);
        }
        closedir(entries);
    } else if (listed >= 0) {
        close(listed);
    }
    for (const std::string& name : stale) unlinkat(dir, name.c_str(), 0);
    opened_->sync();
    staged_.clear();
    opened_.reset();
    made_.keep();
    open_ = false;  // nothing to take back any more
    return {};
}

FolderResult writePictureFolder(const fs::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures,
                                PictureSteps& steps, const std::vector<std::string>& inputs) {
    PictureFolder pictureFolder(steps);
    FolderResult result = pictureFolder.open(folder, pictures.size(), inputs);
    for (std::size_t i = 0; result.ok && i < pictures.size(); ++i) {
        result = pictureFolder.stage(i, pictures[i]);
    }
    return result.ok ? pictureFolder.commit() : result;
}

FolderResult writePictureFolder(const fs::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures) {
    PictureSteps steps;
    return writePictureFolder(folder, pictures, steps);
}

}  // namespace kvl
