#pragma once
// How the kvl command puts its outputs on the disk without costing the user a file: folders it
// creates and removes again on failure, the checks made before an output is written, and a
// folder of pictures replaced as a whole.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/temporary_file.h"

namespace kvl {

// The folders a command created, so that a failed command can remove them again.
class CreatedFolders {
  public:
    // Makes `folder` and every missing folder above it. False when one cannot be made (or a
    // file stands where a folder should be); the ones made by this call are then removed.
    bool create(const std::filesystem::path& folder);
    // The same for the folder that holds `file`.
    bool createParentOf(const std::filesystem::path& file);
    // Removes the folders created, deepest first; a folder that is no longer empty stays.
    void removeAll();

  private:
    std::vector<std::filesystem::path> created_;  // outermost first
};

// Whether both names lead to the same file (the same device and inode, through links and
// whatever the spelling). False when either does not exist.
bool sameFile(const std::string& a, const std::string& b);

// Whether `path` is a regular file (or a link to one) whose bytes read as a texture
// description. Other files, devices and FIFOs are not opened.
bool readsAsTextureDescription(const std::string& path);

// The name of the picture of the library's texture `index`: "texture-000.png" and so on.
std::string pictureFileName(int index);

// The two steps of a picture's way into its folder, apart so that a test can make either fail
// (or stop the program in the middle).
class PictureSteps {
  public:
    virtual ~PictureSteps() = default;
    // Writes the picture into its temporary file and syncs it to the disk.
    virtual bool stage(TemporaryFile& file, const std::vector<std::uint8_t>& bytes);
    // Renames the temporary file to the picture's name, replacing what is there.
    virtual bool place(TemporaryFile& file, const std::filesystem::path& target);
};

struct FolderResult {
    bool ok = true;
    std::filesystem::path failed;  // the picture or folder that could not be written or made
    const char* message = nullptr;
};

// What stands at a picture's name and is not a picture a render may replace.
inline constexpr const char* MessageNotAPicture =
    "is not a regular file; a library render replaces only the pictures it made";

// The pictures of a library render put into their folder as pictureFileName(0), (1), ...,
// all of them or none. open() checks every name and makes the folder (and any missing folders
// above it); stage() writes one picture to a temporary file beside its name, synced and
// closed, so any number of pictures wait with only a few files open; commit() renames them
// all into place. A name that holds anything but a regular file (a folder, a link, a device)
// is left alone and fails the render before anything is written. A failure at any step, or
// abandon() (or the end of an object that was not committed), removes what was written and
// made, and puts back every picture already replaced: the folder is exactly as before.
//
// The commit (the renames, the removal of the second names kept for the pictures it
// replaces, and the sweep of older pictures) runs with the stop signals held, so SIGINT,
// SIGTERM or SIGHUP takes effect before it or after it: the folder is all old or all new, and
// no temporary file or second name is left. Before the commit a stop removes the temporary
// files (whole_file.h). After success the folder holds the new pictures and no picture of an
// older render beyond their count: a file of that name is removed only when it is a PNG
// picture (by its signature) and none of the command's inputs.
class PictureFolder {
  public:
    PictureFolder();
    explicit PictureFolder(PictureSteps& steps);
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;
    ~PictureFolder();

    // For `count` pictures; `inputs` are the files the command reads (standard input "-"
    // aside), which the sweep of older pictures never removes.
    FolderResult open(const std::filesystem::path& folder, std::size_t count,
                      const std::vector<std::string>& inputs = {});
    // Picture `index`, once; in any order.
    FolderResult stage(std::size_t index, const std::vector<std::uint8_t>& bytes);
    // Every picture must have been staged.
    FolderResult commit();
    void abandon();

  private:
    FolderResult fail(const std::filesystem::path& failed, const char* message);

    PictureSteps defaultSteps_;
    PictureSteps& steps_;
    std::filesystem::path folder_;
    std::shared_ptr<const Folder> opened_;
    CreatedFolders made_;
    std::vector<TemporaryFile> staged_;
    std::vector<std::pair<dev_t, ino_t>> inputs_;
    bool open_ = false;
};

// All of PictureFolder at once: pictures[i] as pictureFileName(i).
FolderResult writePictureFolder(const std::filesystem::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures,
                                PictureSteps& steps, const std::vector<std::string>& inputs = {});
FolderResult writePictureFolder(const std::filesystem::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures);

}  // namespace kvl
