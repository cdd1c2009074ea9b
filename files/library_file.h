#pragma once
// KVL: the whole library in one file.
//
// A three-byte header, then the description of every texture (texture_file.h) without its
// two header bytes, one after another in library order. One-byte fields are unsigned;
// nothing is aligned or padded; entries carry no length, offset or separator, so where an
// entry ends is known only by decoding it. The file ends with the last byte of the last entry.
//
//   offset  width  field
//   0       1      signature 'L' (0x4C)
//   1       1      version 15 (0x0F) or 16 (0x10), for every entry
//   2       1      texture count M, 0..255
//   3       ...    M entries, texture 0 first; each is width code, height code, layer count
//                  and layer records, exactly as in a KVT file from its offset 2 on
//
// Example: a library of one 64 x 64 texture with one solid colour layer, intensity 255,
// blend mode 0, colour (10, 20, 30) is 4C 0F 01 | 06 06 01 | 00 FF 00 0A 14 1E.
// An empty library is 4C 0F 00.
//
// The version is the file's: 16 when a texture in it needs 16 (engine/texture.h versionNeeded),
// and then every marked texture (Texture::baseCodes: read from a 15 description, using codes 16
// assigns with their base meaning) is written moved into 16 with the same picture
// (moveIntoVersion16). Otherwise 15, every entry as a base description: a library of base
// textures is byte for byte what it always was. Reading a 16 library gives unmarked textures.
//
// What the reader checks, in this order: first byte 'L', else StatusBadSignature; second byte
// 15 or 16, else StatusBadVersion; then that the count and all M entries lie within the file (an
// entry that ends early, or a file shorter than its header, is StatusBadSignature). Bytes after
// the last entry are ignored. There is no length limit: lengths and cursors are std::size_t,
// so a full library of 255 tall textures (well over 65,535 bytes) is written and read whole.
//
// The library is replaced only when the whole file decoded: the entries are decoded into
// scratch textures first. On any other status, including an entry that ends early, it keeps
// its textures exactly as they were.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/texture_library.h"
#include "files/status.h"

namespace kvl {

inline constexpr std::uint8_t LibrarySignature = 'L';  // 0x4C

// The bytes of a library holding exactly these textures, in this order, as save() writes them.
// Refused, with `bytes` empty, for more than 255 textures.
EncodeStatus encodeLibraryBytes(std::span<const Texture* const> textures,
                                std::vector<std::uint8_t>& bytes);

// One save, load or encode of the library, bound to a TextureLibrary it does not own.
class LibraryFile {
  public:
    LibraryFile(const std::string& fileName, TextureLibrary& library);
    virtual ~LibraryFile() = default;

    // Encodes the library and writes it with replaceFileContents (whole_file.h): through a
    // temporary file that replaces the target only when complete, or in place where the name
    // is a device or a FIFO. False when the library cannot be encoded (see encodeStatus) or the
    // file cannot be written (see writeStatus); an earlier file of that name is then intact.
    bool save();
    // Reads and decodes the file ("-": standard input) in place of the library's contents.
    // The library changes only when the whole file decoded (StatusOk); every other status
    // leaves it exactly as it was. An input longer than any library can be is
    // StatusBadSignature, found before it is read whole.
    DecodeStatus load();
    // Decodes the bytes exactly as load() decodes a file's; they are only read during the call.
    // Afterwards cursor is the number of bytes read.
    DecodeStatus decode(std::span<const std::uint8_t> bytes);
    // Builds the library's bytes (every texture, in order) in a fresh buffer, which grows past
    // EncodeBufferSize as needed; afterwards cursor is their length and buffer() holds exactly
    // those bytes. Refused, with an empty buffer and cursor 0, for more than 255 textures: the
    // count byte could not describe them.
    EncodeStatus encode();

    const std::vector<std::uint8_t>& buffer() const { return buffer_; }
    EncodeStatus encodeStatus() const { return encodeStatus_; }
    // Why the last save could not write the file; WriteStatus::Ok when it did, or when it
    // stopped at the encoding.
    WriteStatus writeStatus() const { return writeStatus_; }

    std::uint8_t hasHeader = 1;  // never cleared: a library is always read with its header
    std::size_t cursor = 0;
    std::size_t length = 0;  // bytes given to the last decode: the whole file, never cut

  private:
    std::string fileName_;
    TextureLibrary& library_;
    std::vector<std::uint8_t> buffer_;
    EncodeStatus encodeStatus_ = EncodeStatus::Ok;
    WriteStatus writeStatus_ = WriteStatus::Ok;
};

}  // namespace kvl
