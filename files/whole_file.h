#pragma once
// The only file input and output of the codecs: a whole file read into one buffer, and one
// buffer written out.
//
// Outputs go through a temporary file that is renamed over the target once every byte is on
// the disk, so a failed or stopped write never costs the user the file that was there. The
// temporary files carry short hidden names of our own, ".kvl-tmp-<process>-<n>"; a stop by
// SIGINT, SIGTERM or SIGHUP removes the ones being written (once removeTemporaryFilesWhenStopped
// has been called), also one that another thread creates at the moment of the stop, and no
// file is created after it; it removes the folders made for outputs that are not kept yet
// (FolderChain) while they are empty. The next write into a folder removes the temporary files
// left by a process that no longer runs (killed with SIGKILL, or by a power cut).

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/status.h"

namespace kvl {

// The most bytes any input may hold. The largest library the format can express (255
// textures of 255 of the longest layer records) is 17,232,393 bytes; a longer input is no valid
// file, and reading stops there rather than filling the memory with /dev/zero.
inline constexpr std::size_t MaxInputBytes = std::size_t{64} * 1024 * 1024;

// readWholeFile's results other than a length.
inline constexpr std::int32_t ReadFailed = -1;   // cannot be opened or read
inline constexpr std::int32_t ReadTooLong = -2;  // holds more than MaxInputBytes

// Reads the named file whole; "-" is standard input. A pipe, a FIFO or a device is read to its
// end (a FIFO is opened when it is read, and waits for its writer as any reader does).
// Returns the length and replaces `buffer` with the bytes. Returns ReadFailed when the file
// cannot be opened or read (a folder, a missing file, no permission, a read error) and
// ReadTooLong as soon as it is known to hold more than MaxInputBytes: a regular file by its
// size, before any byte is read; anything else after MaxInputBytes + 1 bytes. On a failure
// `buffer` is left untouched.
std::int32_t readWholeFile(const std::string& fileName, std::vector<std::uint8_t>& buffer);

// Asked now and then while a read or a write waits (for a FIFO's other end, for room in it):
// true stops it. Every StopPollMs milliseconds at least, so that a wait the user cancelled ends
// at once rather than when the other end comes.
using StopRequest = std::function<bool()>;
inline constexpr int StopPollMs = 20;

// readWholeFile's result when `stop` ended it.
inline constexpr std::int32_t ReadStopped = -3;

// readWholeFile that can be stopped: a FIFO is opened without waiting and then waited for in
// steps, asking `stop` between them, as is any node that is not a regular file; a regular file
// is read in blocks with `stop` asked between them. Returns ReadStopped once `stop` said true,
// with `buffer` untouched; otherwise what readWholeFile returns. An empty `stop` never stops.
std::int32_t readWholeFile(const std::string& fileName, std::vector<std::uint8_t>& buffer,
                           const StopRequest& stop);

// The status a codec reports for a negative result of readWholeFile: an input too long to be
// valid is StatusBadSignature ("File is not valid."), anything else StatusNotOpened.
inline DecodeStatus readFailureStatus(std::int32_t result) {
    return result == ReadTooLong ? StatusBadSignature : StatusNotOpened;
}

// Writes bytes 0 .. length-1 of `buffer`, in order, to a file the caller has opened for
// binary writing, and flushes the stream (a full disk often shows only then). Returns false
// when any byte could not be written. Opening and closing the file stay with the caller.
bool writeWholeBuffer(std::FILE* file, const std::uint8_t* buffer, std::size_t length);

// When a command's write gives up: a device or a FIFO that takes no bytes (a FIFO without a
// reader, a reader that stopped reading) fails there rather than waiting without end.
using WriteDeadline = std::chrono::steady_clock::time_point;

// A stop request that says true once `deadline` has passed.
inline StopRequest stopAt(WriteDeadline deadline) {
    return [deadline] { return std::chrono::steady_clock::now() >= deadline; };
}

// What replaceFileContents did; tests true when every byte arrived.
struct WriteResult {
    WriteStatus status = WriteStatus::Ok;
    explicit operator bool() const { return status == WriteStatus::Ok; }
};

// Writes `bytes` as the whole content of `fileName`, by what the name is:
// - nothing, or a regular file: through a temporary file in the same folder, which replaces
//   the target (by rename) only after every byte has been written, synced to the disk and
//   closed; a file that is replaced keeps its permission bits. Temporary files of ours left in
//   that folder by processes that no longer run are removed first.
// - a symbolic link to a regular file: the file it points to is replaced; the link stays.
// - a device or a FIFO, or a symbolic link to one: written in place, never replaced; a FIFO
//   waits for its reader. A write that the node refuses or takes only in part (a full
//   device, a reader that went away) is a failure; it never raises SIGPIPE.
// - a socket (or a link to one): never replaced either, and a failure, since it takes
//   connections and no file writes.
// - a folder (or a link to one), a link to nothing, a loop of links: refused, with the reason.
// On any failure the target is left as it was and no temporary file remains.
WriteResult replaceFileContents(const std::string& fileName,
                                const std::vector<std::uint8_t>& bytes);

// replaceFileContents that can be stopped: `stop` is asked before anything is opened, while a
// FIFO waits for its reader (it is opened without waiting, and tried again in steps) or for
// room, and before the temporary file is put in place. Stopped, it returns Failed and leaves
// the target as it was, with no temporary file; nothing reaches a FIFO later. Bytes already
// taken by a FIFO's reader stay taken.
WriteResult replaceFileContents(const std::string& fileName, const std::vector<std::uint8_t>& bytes,
                                const StopRequest& stop);

// replaceFileContents piece by piece: begin() looks at the name and opens what it needs,
// write() adds bytes after those written before, finish() puts the file in place. The same
// rules as replaceFileContents, also on failure; a replacement that is abandoned (or
// destroyed unfinished) leaves the target as it was.
class FileReplacement {
  public:
    FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Ok when the bytes may follow. Any other status leaves nothing behind. With `stop`, the
    // replacement can be stopped as replaceFileContents(..., stop) describes: begin() and
    // write() fail once it says true, and finish() puts nothing in place.
    WriteStatus begin(const std::string& fileName, StopRequest stop = {});
    // False on any error; the replacement is then abandoned.
    bool write(std::span<const std::uint8_t> bytes);
    // Everything written is the content of the target now.
    WriteResult finish();
    void abandon();

    // Sets space aside for the first `bytes` bytes of a file replacement that has begun, on a
    // thread of its own, so that a memory file system finds its pages while other work runs
    // rather than inside each write; the file's size and content stay what is written. The
    // thread keeps a descriptor of its own, so that an abandoned replacement does not disturb
    // it. Join it before finish(). Not started (not joinable) for a node written in place.
    std::thread reserveAhead(std::uint64_t bytes) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The cost model of writing files through temporary files: per file (create, sync, rename)
// and per byte, on one core, as measured into a memory file system (bench/estimate_bench).
// A disk that syncs slowly takes longer; the estimate is of the work, not of the device.
inline constexpr double WriteNanosecondsPerFile = 40000;
inline constexpr double WriteNanosecondsPerByte = 0.8;

inline double estimateWriteSeconds(std::size_t files, double bytes) {
    return (WriteNanosecondsPerFile * static_cast<double>(files) +
            WriteNanosecondsPerByte * bytes) *
           1e-9;
}

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files being written before the
// program ends as the signal would have ended it. A signal the program was started with set
// to be ignored stays ignored. Programs call it once at the start of main.
void removeTemporaryFilesWhenStopped();

// While one of these exists, SIGINT, SIGTERM and SIGHUP are held: one that arrives meanwhile,
// on any thread, takes effect when the last of them ends (the temporary files are removed and
// the program ends by the signal, as it would have). Steps that must happen whole, such as
// putting a folder of pictures in place, run under one, so a stop comes before them or after.
// SIGKILL cannot be held.
class StopSignalsHeld {
  public:
    StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
    ~StopSignalsHeld();

  private:
    sigset_t previous_;
};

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

// Removes the temporary files of ours in `folder` ("" for the working folder) whose process
// no longer runs, and with them the files of the same pattern under `otherPrefixes`
// ("<prefix><process>-<n>": the second names a picture folder keeps while it replaces
// pictures). Nothing else is touched: not a name of another pattern, not a file of another
// user, not one whose process lives or which a live process still holds.
void removeStaleTemporaryFiles(const std::filesystem::path& folder,
                               std::initializer_list<std::string_view> otherPrefixes = {});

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
