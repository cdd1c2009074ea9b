#pragma once
// KVT: the byte encoding of one texture description.
//
// (layout documentation: see below)

#include <cstdint>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "files/status.h"

namespace kvl {

inline constexpr std::uint8_t TextureSignature = 'K';  // 0x4B
inline constexpr std::uint8_t FormatVersion = 15;
inline constexpr std::size_t EncodeBufferSize = 2048;  // initial capacity; grows as needed

// Side length of a size code (codes outside 5..9 read as 256), and the code of a side length
// (lengths other than 32..512 write as 8).
std::uint16_t sideForCode(std::uint8_t code);
std::uint8_t codeForSide(std::uint16_t side);

// One read or write of one description, bound to a Texture it does not own.
class TextureFile {
public:
    TextureFile(const std::string& fileName, Texture& texture);
    virtual ~TextureFile() = default;

    // Reads the whole file and decodes it. A file that cannot be opened gives
    // StatusBadVersion, leaves the Texture untouched and clears fileOpened.
    DecodeStatus load();
    // Decodes `length` bytes from the start of `bytes` (taking them as the buffer).
    // Afterwards cursor is the number of bytes the description occupied.
    DecodeStatus decode(std::vector<std::uint8_t> bytes);
    DecodeStatus decode(const std::uint8_t* bytes, std::size_t length);
    // Writes the whole description, header included, into a fresh buffer; afterwards cursor
    // is its length.
    void encode();

    const std::vector<std::uint8_t>& buffer() const { return buffer_; }

    std::uint8_t hasHeader = 1;  // 0: the bytes begin directly with the width code
    std::size_t cursor = 0;      // wide enough for any description the format can express
    bool fileOpened = true;      // false after a load whose file could not be opened

private:
    std::string fileName_;
    Texture& texture_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace kvl
