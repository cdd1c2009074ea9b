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
// binary writing. Returns false when any byte could not be written.
bool writeWholeBuffer(std::FILE* file, const std::uint8_t* buffer, std::size_t length);

// Writes `bytes` to `fileName` through a temporary file in the same folder, which replaces the
// target only after every byte has been written, flushed and closed. On failure the target is
// left as it was and no temporary file remains.
bool replaceFileContents(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

}  // namespace kvl
