#pragma once
// Files written under temporary names before they are put in place. The names are short
// hidden ones of our own, ".kvl-tmp-<process>-<n>"; a stop signal removes the ones being
// written (files/stop_signals.h), and the next write into a folder removes those left by a
// process that no longer runs (killed with SIGKILL, or by a power cut).

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "files/folder.h"

namespace kvl {

// Removes the temporary files of ours in `folder` ("" for the working folder) whose process
// no longer runs, and with them the files of the same pattern under `otherPrefixes`
// ("<prefix><process>-<n>": the second names a picture folder keeps while it replaces
// pictures). Nothing else is touched: not a name of another pattern, not a file of another
// user, not one whose process lives or which a live process still holds.
void removeStaleTemporaryFiles(const std::filesystem::path& folder,
                               std::initializer_list<std::string_view> otherPrefixes = {});

// A file being written under a temporary name of ours, until it is renamed into place or
// removed. While it exists it is registered for removal on a stop signal, and its process
// holds a lock on it that tells a later write it is still in use.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Removes the file unless it was renamed into place.
    ~TemporaryFile();

    // Creates a new empty file in `folder` ("" for the working folder), readable and writable
    // as the process's file mode mask allows. False when it cannot be created.
    bool create(const std::filesystem::path& folder);
    // The same in a folder already open: many files staged in one folder share its descriptor.
    bool create(std::shared_ptr<const Folder> folder);
    // Writes every byte after those written before. False on any error.
    bool write(std::span<const std::uint8_t> bytes);
    // Syncs the bytes written so far to the disk. False on an error.
    bool sync();
    // Syncs the bytes (unless sync() did) and closes the file, which keeps its name (and stays
    // registered) until commitAs() or discard(): a render can stage any number of pictures
    // with only a few files open. False on an error.
    bool close();
    // Syncs the bytes to the disk (unless sync() did and nothing was written since), closes
    // the file and renames it to the file name of `target` in its own folder, replacing what
    // is there. False (and the file removed) when any step fails.
    bool commitAs(const std::filesystem::path& target);
    // Removes the file now.
    void discard();

    // The open file; -1 once closed.
    int descriptor() const { return fd_; }
    // Its name in its folder, and the path it has from the working folder.
    const std::string& name() const { return name_; }
    std::filesystem::path path() const;

  private:
    std::shared_ptr<const Folder> folder_;
    int fd_ = -1;
    int slot_ = -1;        // in the registry of files to remove on a stop; -1: not registered
    bool synced_ = false;  // every byte written is on the disk
    std::string name_;     // empty: no file
};

}  // namespace kvl
