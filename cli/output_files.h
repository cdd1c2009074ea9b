#pragma once
// How the kvl command puts its outputs on the disk without costing the user a file: folders it
// creates and removes again on failure, the checks made before an output is written, and a
// folder of pictures replaced as a whole.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Writes one whole file; false when it could not.
using FileWriter =
    std::function<bool(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)>;

struct FolderResult {
    bool ok = true;
    std::filesystem::path failed;  // the file or folder that could not be written or made
    bool folderFailed = false;     // the folder itself could not be made
};

// Puts pictures[i] into `folder` as pictureFileName(i), all of them or none: the folder (and
// any missing folders above it) is made, every picture is first written under a temporary
// name in a hidden folder inside it, and only when all are written are they renamed into
// place. A failure at any step removes what this call wrote and made, and puts back any
// picture it had already replaced, so the folder is exactly as before. After success the
// folder holds the new pictures and no picture of an older render beyond their count.
FolderResult writePictureFolder(const std::filesystem::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures,
                                const FileWriter& write);

}  // namespace kvl
