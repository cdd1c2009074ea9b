#pragma once
// The only file input and output of the codecs: a whole file read into one buffer, and one
// buffer written out.
//
// Outputs go through a temporary file (files/temporary_file.h) that is renamed over the target
// once every byte is on the disk, so a failed or stopped write never costs the user the file
// that was there. A stop signal removes the temporary file being written (files/stop_signals.h);
// a write that is asked to stop (StopRequest) ends without waiting for a FIFO's other end.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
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

}  // namespace kvl
