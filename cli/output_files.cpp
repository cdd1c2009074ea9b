#include "cli/output_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/texture.h"
#include "files/status.h"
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

// A name for a second link to a picture about to be replaced, unused in `folder`.
fs::path backupName(const fs::path& folder) {
    static unsigned counter = 0;
    const std::string stem = BackupPrefix + std::to_string(static_cast<long>(getpid())) + "-";
    std::error_code ec;
    for (;;) {
        fs::path candidate = folder / (stem + std::to_string(counter++));
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

// Every staged picture keeps its temporary file open until it is renamed into place: makes
// room for `count` more open files where the system's hard limit allows.
void allowOpenFiles(std::size_t count) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted = static_cast<rlim_t>(count) + 64;  // what the program holds besides
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

bool CreatedFolders::create(const fs::path& wanted) {
    const fs::path folder = withoutTrailingSeparator(wanted);
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    std::vector<fs::path> missing;  // innermost first
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        if (fs::exists(fs::symlink_status(p, ec))) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    const std::size_t before = created_.size();
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec) || ec) {
            while (created_.size() > before) {
                fs::remove(created_.back(), ec);
                created_.pop_back();
            }
            return false;
        }
        created_.push_back(*it);
    }
    return fs::is_directory(folder, ec);
}

bool CreatedFolders::createParentOf(const fs::path& file) {
    const fs::path parent = withoutTrailingSeparator(file).parent_path();
    return parent.empty() || create(parent);
}

void CreatedFolders::removeAll() {
    std::error_code ec;
    while (!created_.empty()) {
        fs::remove(created_.back(), ec);
        created_.pop_back();
    }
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

FolderResult writePictureFolder(const fs::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures,
                                PictureSteps& steps) {
    const std::size_t count = pictures.size();
    std::vector<fs::path> targets(count);
    std::vector<bool> existed(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        targets[i] = folder / pictureFileName(static_cast<int>(i));
        struct stat info {};
        if (lstat(targets[i].c_str(), &info) == 0) {
            if (!S_ISREG(info.st_mode)) return {false, targets[i], MessageNotAPicture};
            existed[i] = true;
        } else if (errno != ENOENT && errno != ENOTDIR) {  // the folder may be made below
            return {false, targets[i], MessageCannotCreate};
        }
    }

    CreatedFolders made;
    if (!made.create(folder)) return {false, folder, MessageCannotCreateFolder};
    removeStaleTemporaryFiles(folder, {BackupPrefix});

    // Every picture in a temporary file of its own, registered for removal on a stop.
    allowOpenFiles(count);
    std::vector<TemporaryFile> staged(count);
    const auto abandon = [&](const fs::path& failed) {
        for (TemporaryFile& file : staged) file.discard();
        made.removeAll();
        return FolderResult{false, failed, MessageCannotCreate};
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!staged[i].create(folder) || !steps.stage(staged[i], pictures[i])) {
            return abandon(targets[i]);
        }
    }

    std::error_code ec;
    // The renames, with a second name kept for each picture they replace until all are done.
    std::vector<fs::path> backups(count);
    const auto dropBackups = [&] {
        for (const fs::path& backup : backups) {
            if (!backup.empty()) fs::remove(backup, ec);
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!existed[i]) continue;
        backups[i] = backupName(folder);
        if (link(targets[i].c_str(), backups[i].c_str()) != 0 &&
            !fs::copy_file(targets[i], backups[i], ec)) {
            backups[i].clear();
            dropBackups();
            return abandon(targets[i]);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (steps.place(staged[i], targets[i])) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (existed[j]) {
                // A picture that cannot be put back keeps its second name, not to be lost.
                if (std::rename(backups[j].c_str(), targets[j].c_str()) == 0) backups[j].clear();
            } else {
                unlink(targets[j].c_str());
            }
        }
        for (std::size_t j = i; j < count; ++j) {
            if (existed[j]) fs::remove(backups[j], ec), backups[j].clear();
        }
        return abandon(targets[i]);
    }
    dropBackups();

    // Pictures of an older, longer render would pass for part of this one.
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const int index = pictureIndex(entry.path().filename().string());
        if (index >= static_cast<int>(count) && fs::is_regular_file(entry.symlink_status(ec))) {
            stale.push_back(entry.path());
        }
    }
    for (const fs::path& file : stale) fs::remove(file, ec);
    return {};
}

FolderResult writePictureFolder(const fs::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures) {
    PictureSteps steps;
    return writePictureFolder(folder, pictures, steps);
}

}  // namespace kvl
