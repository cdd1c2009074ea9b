#pragma once
// KVL: the whole library in one file.
//
// (layout documentation: see below)

#include <cstdint>
#include <string>
#include <vector>

#include "engine/texture_library.h"
#include "files/status.h"

namespace kvl {

inline constexpr std::uint8_t LibrarySignature = 'L';  // 0x4C

// One save, load or encode of the library, bound to a TextureLibrary it does not own.
class LibraryFile {
public:
    LibraryFile(const std::string& fileName, TextureLibrary& library);
    virtual ~LibraryFile() = default;

    // Encodes the library and writes it through a temporary file that replaces the target
    // only when complete. False when the library cannot be encoded (see encodeStatus) or the
    // file cannot be written; an earlier file of that name is then left intact.
    bool save();
    // Reads and decodes the file in place of the library's contents. The library changes only
    // when the whole file decoded (StatusOk); every other status leaves it exactly as it was.
    DecodeStatus load();
    // Builds the library's bytes (textures 0 .. textureCount-1) in a fresh buffer; afterwards
    // cursor is their length. Refused, with an empty buffer and cursor 0, for more than 255
    // textures.
    EncodeStatus encode();

    const std::vector<std::uint8_t>& buffer() const { return buffer_; }
    EncodeStatus encodeStatus() const { return encodeStatus_; }

    std::uint8_t hasHeader = 1;
    std::size_t cursor = 0;
    std::size_t length = 0;

private:
    std::string fileName_;
    TextureLibrary& library_;
    std::vector<std::uint8_t> buffer_;
    EncodeStatus encodeStatus_ = EncodeStatus::Ok;
};

}  // namespace kvl
