#pragma once
// How the kvl command puts its outputs on the disk without costing the user a file: folders it
// creates and removes again on failure, the checks made before an output is written, and a
// folder of pictures replaced as a whole.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/whole_file.h"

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

// The two steps of a picture's way into its folder, apart so that a test can make either fail.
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

// Puts pictures[i] into `folder` as pictureFileName(i), all of them or none: the folder (and
// any missing folders above it) is made, every picture is first written to a temporary file
// beside its name, and only when all are written are they renamed into place. A failure at
// any step removes what this call wrote and made, and puts back every picture it had already
// replaced, so the folder is exactly as before. The temporary files are those of
// whole_file.h, which a stop signal removes while they are written. A name that holds
// anything but a regular file (a folder, a link, a device) is left alone and fails the render
// before anything is written. After success the folder holds the new pictures and no picture
// of an older render beyond their count.
FolderResult writePictureFolder(const std::filesystem::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures,
                                PictureSteps& steps);
FolderResult writePictureFolder(const std::filesystem::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures);

}  // namespace kvl
