#pragma once
// The only file input and output of the codecs: a whole file read into one buffer, and one
// buffer written out.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kvl {

// Reads the named file whole. Returns its length and replaces `buffer` with its bytes; returns
// -1 and leaves `buffer` untouched when the file cannot be opened or read (a directory, a
// missing file, no permission), or when it is longer than the largest 32-bit count.
std::int32_t readWholeFile(const std::string& fileName, std::vector<std::uint8_t>& buffer);

// Writes bytes 0 .. length-1 of `buffer`, in order, to a file the caller has opened for
// binary writing, and flushes the stream (a full disk often shows only then). Returns false
// when any byte could not be written. Opening and closing the file stay with the caller.
bool writeWholeBuffer(std::FILE* file, const std::uint8_t* buffer, std::size_t length);

// Writes `bytes` to `fileName` through a temporary file in the same folder, which replaces the
// target (by rename) only after every byte has been written, flushed, synced to the disk and
// closed; a file that is replaced keeps its permissions. False when any step fails (the folder
// does not exist or cannot be written, the disk is full, the target is a folder...); the target
// is then left as it was and no temporary file remains.
bool replaceFileContents(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

}  // namespace kvl
