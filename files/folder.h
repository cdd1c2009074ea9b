#pragma once
// A folder held open by its descriptor.

#include <filesystem>
#include <memory>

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

}  // namespace kvl
