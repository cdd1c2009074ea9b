#include "cli/output_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/texture.h"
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

constexpr const char* StagingPrefix = ".kvl-render-";

// Removes the staging folders that renders of ended processes left in `folder` (a process
// that is killed cannot clean up after itself).
void removeAbandonedStaging(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(StagingPrefix, 0) != 0) continue;
        const long pid =
            std::strtol(name.c_str() + std::char_traits<char>::length(StagingPrefix), nullptr, 10);
        if (pid <= 0 || pid == static_cast<long>(getpid())) continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

// A new hidden folder inside `folder` for the pictures of one render, or an empty path.
fs::path makeStaging(const fs::path& folder) {
    static unsigned counter = 0;
    const std::string stem = StagingPrefix + std::to_string(static_cast<long>(getpid())) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = folder / (stem + std::to_string(counter++));
        std::error_code ec;
        if (fs::create_directory(candidate, ec) && !ec) return candidate;
        if (ec) return {};
    }
    return {};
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

FolderResult writePictureFolder(const fs::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures,
                                const FileWriter& write) {
    CreatedFolders made;
    if (!made.create(folder)) return {false, folder, true};
    removeAbandonedStaging(folder);
    const fs::path staging = makeStaging(folder);
    if (staging.empty()) {
        made.removeAll();
        return {false, folder, true};
    }
    bool keepStaging = false;  // set when an older picture could not be put back
    const auto abandon = [&](const fs::path& failed) {
        std::error_code ignored;
        if (!keepStaging) fs::remove_all(staging, ignored);
        made.removeAll();
        return FolderResult{false, failed, false};
    };

    const std::size_t count = pictures.size();
    std::vector<fs::path> staged(count), targets(count), backups(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = pictureFileName(static_cast<int>(i));
        staged[i] = staging / name;
        targets[i] = folder / name;
        if (!write(staged[i], pictures[i])) return abandon(targets[i]);
    }

    // Keep what is about to be replaced: a second name for it (or a copy where the file
    // system has no hard links), so that a failed rename can put everything back.
    std::error_code ec;
    for (std::size_t i = 0; i < count; ++i) {
        const fs::file_status status = fs::symlink_status(targets[i], ec);
        if (!fs::exists(status) || fs::is_directory(status)) continue;
        const fs::path backup = staging / ("old-" + targets[i].filename().string());
        if (link(targets[i].c_str(), backup.c_str()) != 0 &&
            !fs::copy_file(targets[i], backup, ec)) {
            return abandon(targets[i]);
        }
        backups[i] = backup;
    }

    for (std::size_t i = 0; i < count; ++i) {
        if (std::rename(staged[i].c_str(), targets[i].c_str()) == 0) continue;
        for (std::size_t j = 0; j < i; ++j) {
            const bool restored = backups[j].empty()
                                      ? unlink(targets[j].c_str()) == 0
                                      : std::rename(backups[j].c_str(), targets[j].c_str()) == 0;
            if (!restored && !backups[j].empty()) keepStaging = true;
        }
        return abandon(targets[i]);
    }

    // Pictures of an older, longer render would pass for part of this one.
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const int index = pictureIndex(entry.path().filename().string());
        if (index < static_cast<int>(count)) continue;
        const fs::file_status status = entry.symlink_status(ec);
        if (fs::is_regular_file(status) || fs::is_symlink(status)) stale.push_back(entry.path());
    }
    for (const fs::path& file : stale) fs::remove(file, ec);
    fs::remove_all(staging, ec);
    return {};
}

}  // namespace kvl
