#pragma once
// Results of the readers and writers, and the one place where they become the texts the
// user sees.

#include <cstdint>

namespace kvl {

// The result of reading a texture description or a library.
enum DecodeStatus : std::int8_t {
    StatusBadSignature = -2,  // wrong first byte, or the data ends inside a description
    StatusBadVersion = -1,    // wrong second byte (also: a texture file that cannot be opened)
    StatusNotOpened = 0,      // a library file that cannot be opened
    StatusOk = 1,
};

// The result of encoding a library.
enum class EncodeStatus : std::int8_t {
    Ok,
    TooManyTextures,  // the one-byte count cannot describe more than 255 textures
};

inline constexpr int MaxLibraryTextures = 255;

inline constexpr const char* MessageNotValid = "Could not read the file. File is not valid.";
inline constexpr const char* MessageBadVersion =
    "Could not read the file. File version is not valid.";
inline constexpr const char* MessageCannotCreate = "Could not create the file.";
inline constexpr const char* MessageTooManyTextures =
    "A library holds at most 255 textures. Delete some textures and save again.";
// The code view's text in place of the array of a library that is too large for one.
inline constexpr const char* MessageTooManyTexturesToShow =
    "A library holds at most 255 textures. Delete some textures to see it as code.";

// The message a failed read shows, or nullptr for a status that shows none.
inline const char* decodeStatusMessage(DecodeStatus status) {
    switch (status) {
        case StatusBadSignature: return MessageNotValid;
        case StatusBadVersion: return MessageBadVersion;
        default: return nullptr;
    }
}

}  // namespace kvl
