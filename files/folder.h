#pragma once
// Folders for the outputs: one held open by its descriptor, which temporary files are made in,
// and the folders made for an output, which a failure or a stop removes again
// (files/stop_signals.h).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kvl {

// An open folder that temporary files are made, renamed and removed in by its descriptor,
// with names relative to it: a folder of any depth works, also one whose path is longer than
// the system takes in one name (the working folder can be that deep).
class Folder {
  public:
    // Opens `path` ("" for the working folder); nullptr when it is no folder that can be
    // opened.
    static std::shared_ptr<const Folder> open(const std::filesystem::path& path);
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    int descriptor() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    // Makes the names in the folder durable (after a rename).
    void sync() const;

  private:
    Folder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::filesystem::path path_;
};

// Folders made for an output, one inside the other below an existing folder, and removed
// again (innermost first) by removeAll() or, until keep(), by a stop signal, which removes
// each only when it is empty: a command stopped or failed leaves no folder it made. The
// destructor keeps them.
class FolderChain {
  public:
    FolderChain() = default;
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;
    ~FolderChain();

    // Makes parent/names[0], parent/names[0]/names[1], ... ("" for the working folder). False
    // when one cannot be made; those made are then removed.
    bool make(const std::filesystem::path& parent, const std::vector<std::string>& names);
    void removeAll();
    void keep();

  private:
    int parent_ = -1;                // the folder they are made in, open
    int slot_ = -1;                  // in the registry the stop handler reads
    std::vector<std::string> made_;  // paths relative to parent_, outermost first
};

}  // namespace kvl
