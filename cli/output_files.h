#pragma once
// How the kvl command puts its outputs on the disk without costing the user a file: folders it
// creates and removes again on failure, the checks made before an output is written, and a
// folder of pictures replaced as a whole.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/folder.h"
#include "files/temporary_file.h"

namespace kvl {

// The folders a command created, so that a failed command can remove them again; a stop
// signal removes them too (the empty ones) until they are kept, or the object ends.
class CreatedFolders {
  public:
    // Makes `folder` and every missing folder above it. False when one cannot be made (or a
    // file stands where a folder should be); the ones made by this call are then removed.
    bool create(const std::filesystem::path& folder);
    // The same for the folder that holds `file`.
    bool createParentOf(const std::filesystem::path& file);
    // Removes the folders created, deepest first; a folder that is no longer empty stays.
    void removeAll();
    // The command succeeded: they stay, also on a later stop.
    void keep();

  private:
    std::vector<std::unique_ptr<FolderChain>> created_;
};

// A file as the system knows it, whatever its names.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// The file a name reaches, through links; nothing when there is none.
std::optional<FileId> fileReached(const std::string& name);

// The file an input of a command is: the one its name reaches, and for standard input ("-")
// the file it was opened from when that is a regular file (a redirection from a file), not a
// pipe or a terminal.
std::optional<FileId> inputFile(const std::string& input);

// Where a name leads: the file it reaches through links, or, when nothing is there yet, the
// nearest folder that is there and the names below it that a write would make ("out/x.png").
// Two names that would write the same file have the same place, whatever their spelling and
// however deep the working folder. Nothing for a loop of links.
struct Place {
    FileId base;
    std::string rest;  // empty: the name reaches `base` itself
    bool operator==(const Place&) const = default;
};
std::optional<Place> placeOf(const std::string& name);

// Whether both names lead to the same file (the same device and inode, through links and
// whatever the spelling). False when either does not exist.
bool sameFile(const std::string& a, const std::string& b);

// Whether `path` is a regular file (or a link to one) whose bytes read as a texture
// description. Other files, devices and FIFOs are not opened.
bool readsAsTextureDescription(const std::string& path);

// A library render's folder that another render is writing into: renders into one folder
// exclude each other, so that it always holds the pictures of one of them.
inline constexpr const char* MessageFolderInUse =
    "another kvl render is writing into this folder; nothing was changed (try again once it "
    "has ended)";
// A folder name whose links lead round in a loop.
inline constexpr const char* MessageFolderLinkLoop =
    "Could not create the folder. The name's symbolic links form a loop.";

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
// files (stop_signals.h). After success the folder holds the new pictures and no picture of an
// older render beyond their count: a file of that name is removed only when it is a PNG
// picture (by its signature) and none of the command's inputs. Renders into one folder
// exclude each other (a lock on the folder, which leaves no file): the folder is always the
// result of exactly one render.
class PictureFolder {
  public:
    PictureFolder();
    explicit PictureFolder(PictureSteps& steps);
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;
    ~PictureFolder();

    // For `count` pictures; `inputs` are the files the command reads ("-" for standard
    // input, by the file it comes from), which the sweep of older pictures never removes. The
    // folder is locked until commit() or abandon(): another render into it fails here at
    // once with MessageFolderInUse, and changes nothing.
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
    std::vector<FileId> inputs_;
    bool open_ = false;
};

// All of PictureFolder at once: pictures[i] as pictureFileName(i).
FolderResult writePictureFolder(const std::filesystem::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures,
                                PictureSteps& steps, const std::vector<std::string>& inputs = {});
FolderResult writePictureFolder(const std::filesystem::path& folder,
                                const std::vector<std::vector<std::uint8_t>>& pictures);

}  // namespace kvl
