#pragma once
// Results of the readers and writers, and the one table where they become the texts the user
// sees.

#include <cstdint>

namespace kvl {

// The result of reading a texture description or a library.
enum DecodeStatus : std::int8_t {
    StatusBadSignature = -2,  // wrong first byte, or the data ends inside a description
    StatusBadVersion = -1,    // wrong second byte
    StatusNotOpened = 0,      // the file cannot be opened or read
    StatusOk = 1,
};

// The result of encoding a library.
enum class EncodeStatus : std::int8_t {
    Ok,
    TooManyTextures,  // the one-byte count cannot describe more than 255 textures
};

// The result of writing a file, with the reason where the caller names it.
enum class WriteStatus : std::int8_t {
    Ok,
    Failed,        // not created or not written whole: a missing or locked folder, a full disk,
                   // a device or pipe that refused bytes
    IsFolder,      // the name is a folder, or a symbolic link to one
    DanglingLink,  // the name is a symbolic link to nothing
    LinkLoop,      // the name's symbolic links lead round in a loop
};

inline constexpr int MaxLibraryTextures = 255;

inline constexpr const char* MessageNotValid = "Could not read the file. File is not valid.";
// Names the versions that are read, so that a file of a later version says why it is refused.
inline constexpr const char* MessageBadVersion =
    "Could not read the file. File version is not valid: kvl reads versions 15 and 16.";
inline constexpr const char* MessageCannotOpen = "Could not open the file.";
inline constexpr const char* MessageCannotCreate = "Could not create the file.";
inline constexpr const char* MessageCannotCreateFolder = "Could not create the folder.";
inline constexpr const char* MessageNameIsFolder =
    "Could not create the file. The name is a folder.";
inline constexpr const char* MessageDanglingLink =
    "Could not create the file. The name is a symbolic link to nothing.";
inline constexpr const char* MessageLinkLoop =
    "Could not create the file. The name's symbolic links form a loop.";
inline constexpr const char* MessageTooManyTextures =
    "A library holds at most 255 textures. Delete some textures and save again.";
// The code view's text in place of the array of a library that is too large for one.
inline constexpr const char* MessageTooManyTexturesToShow =
    "A library holds at most 255 textures. Delete some textures to see it as code.";

// The text of a failed read, or nullptr for StatusOk.
inline const char* decodeStatusMessage(DecodeStatus status) {
    switch (status) {
        case StatusBadSignature:
            return MessageNotValid;
        case StatusBadVersion:
            return MessageBadVersion;
        case StatusNotOpened:
            return MessageCannotOpen;
        case StatusOk:
            return nullptr;
    }
    return MessageNotValid;
}

// The text of a failed write, or nullptr for WriteStatus::Ok.
inline const char* writeStatusMessage(WriteStatus status) {
    switch (status) {
        case WriteStatus::Ok:
            return nullptr;
        case WriteStatus::Failed:
            return MessageCannotCreate;
        case WriteStatus::IsFolder:
            return MessageNameIsFolder;
        case WriteStatus::DanglingLink:
            return MessageDanglingLink;
        case WriteStatus::LinkLoop:
            return MessageLinkLoop;
    }
    return MessageCannotCreate;
}

// The text of a failed encode, or nullptr for EncodeStatus::Ok.
inline const char* encodeStatusMessage(EncodeStatus status) {
    return status == EncodeStatus::TooManyTextures ? MessageTooManyTextures : nullptr;
}

}  // namespace kvl
