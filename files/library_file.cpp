#include "files/library_file.h"

#include <algorithm>
#include <utility>

#include "engine/format_version.h"
#include "files/byte_io.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

namespace kvl {

namespace {

// A library entry is a texture description without its signature and version bytes.
constexpr std::size_t DescriptionHeaderSize = 2;

}  // namespace

LibraryFile::LibraryFile(const std::string& fileName, TextureLibrary& library)
    : fileName_(fileName), library_(library) {}

bool LibraryFile::save() {
    // Encoding first: a library that cannot be described must not cost the user an earlier
    // file.
    writeStatus_ = WriteStatus::Ok;
    if (encode() != EncodeStatus::Ok) return false;
    writeStatus_ = replaceFileContents(fileName_, buffer_).status;
    return writeStatus_ == WriteStatus::Ok;
}

DecodeStatus LibraryFile::load() {
    std::vector<std::uint8_t> bytes;
    const std::int32_t result = readWholeFile(fileName_, bytes);
    if (result < 0) return readFailureStatus(result);
    return decode(bytes);
}

DecodeStatus LibraryFile::decode(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    length = bytes.size();
    cursor = 0;

    std::uint8_t byte = 0;
    if (!getByte(data, length, cursor, byte) || byte != LibrarySignature) {
        return StatusBadSignature;
    }
    if (!getByte(data, length, cursor, byte)) return StatusBadSignature;
    if (byte != BaseFormatVersion && byte != ExtendedFormatVersion) return StatusBadVersion;
    const std::uint8_t version = byte;
    std::uint8_t count = 0;
    if (!getByte(data, length, cursor, count)) return StatusBadSignature;

    // Every entry is decoded aside first; the library is touched only once all of them read.
    // Scratch textures are made one at a time, so a count that the data cannot back costs
    // nothing.
    std::vector<Texture> decoded;
    decoded.reserve(count);
    for (int i = 0; i < count; ++i) {
        TextureFile entry("", decoded.emplace_back());
        entry.hasHeader = 0;
        entry.version = version;
        if (entry.decode(bytes.subspan(cursor)) != StatusOk) {
            cursor += entry.cursor;
            return StatusBadSignature;
        }
        cursor += entry.cursor;
    }

    library_.clear();
    for (Texture& texture : decoded) library_.append() = std::move(texture);
    return StatusOk;
}

EncodeStatus encodeLibraryBytes(std::span<const Texture* const> textures,
                                std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (textures.size() > MaxLibraryTextures) return EncodeStatus::TooManyTextures;
    // One version for the whole file: 16 as soon as one texture needs it, and then the marked
    // textures are written moved into 16, so that they keep their pictures.
    std::uint8_t version = BaseFormatVersion;
    for (const Texture* texture : textures) version = std::max(version, versionNeeded(*texture));
    std::size_t cursor = 0;
    bytes.assign(EncodeBufferSize, 0);
    putByte(bytes, cursor, LibrarySignature);
    putByte(bytes, cursor, version);
    putByte(bytes, cursor, static_cast<std::uint8_t>(textures.size()));
    for (const Texture* texture : textures) {
        Texture moved;
        const bool move = version == ExtendedFormatVersion && texture->baseCodes;
        if (move) {
            moved.layers = layersInVersion16(*texture);
            moved.setSize(texture->image.width, texture->image.height);
        }
        // Encoding only reads the texture it is bound to.
        TextureFile entry("", move ? moved : const_cast<Texture&>(*texture));
        entry.encode();
        const std::vector<std::uint8_t>& description = entry.buffer();
        putBytes(bytes, cursor, description.data() + DescriptionHeaderSize,
                 entry.cursor - DescriptionHeaderSize);
    }
    bytes.resize(cursor);
    return EncodeStatus::Ok;
}

EncodeStatus LibraryFile::encode() {
    buffer_.clear();
    cursor = 0;
    if (library_.size() > MaxLibraryTextures) {
        encodeStatus_ = EncodeStatus::TooManyTextures;
        return encodeStatus_;
    }
    const int count = library_.size();
    std::vector<const Texture*> textures;
    textures.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) textures.push_back(&library_.at(i));
    encodeStatus_ = encodeLibraryBytes(textures, buffer_);
    cursor = buffer_.size();
    return encodeStatus_;
}

}  // namespace kvl
