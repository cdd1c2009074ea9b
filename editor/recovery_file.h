#pragma once
// The recovery file: what one editor process holds that is in no file, as it stood at its last
// change (recovery_keeper.h decides what goes in, recovery_store.h where the file lives).
//
// Every number is an unsigned 32-bit little-endian field (low byte first); nothing is aligned or
// padded; there is no checksum. A block is a number L, then L bytes.
//
//   offset  width  field
//   0       15     signature "KVL recovery 1\n" (4B 56 4C 20 72 65 63 6F 76 65 72 79 20 31 0A)
//   15      4      library changed: 1 when the library had changes in no file, else 0
//   19      4+L    library block: the library's bytes as Save Library writes them (a KVL file,
//                  files/library_file.h); L = 0 when the library held more than 255 textures
//   ..      4      editor count E, 0..64
//   ..      ...    E editor records, in the order the texture editors were opened
//
// An editor record, one texture editor with unsaved changes:
//   4+L    file name block: the KVT file it was read from or saved to, UTF-8, no terminator;
//          L = 0 when it has none
//   4      library position + 1: 0 when its Apply goes to no library texture, else 1..255 (the
//          position in the library block's textures)
//   4+L    description block: a KVT file's bytes, header included (files/texture_file.h)
//
// The file ends right after the last record.
//
// Example: the library changed, an empty library (4C 0F 00), no texture editors:
//   "KVL recovery 1\n" 01 00 00 00  03 00 00 00 4C 0F 00  00 00 00 00            (30 bytes)
//
// A reader checks, in this order, and refuses the whole file on the first failure: the file is
// at most MaxRecoveryBytes long; the signature; the library changed field is 0 or 1; every
// block's length is at most the bytes left after it; the editor count is at most
// MaxRecoveredEditors (a copy holds what one editor process holds: one library and the texture
// editors one process keeps open); every library position + 1 is at most 255; the last record
// ends exactly at the end of the file. It never allocates more than the file's own length, and
// leaves the copy it was handed untouched on a failure. The blocks' contents (the KVL and KVT
// bytes) are checked later, by their own readers, when a copy is restored: a description that
// does not decode is left out, a library that does not decode comes back empty.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvl {

// The most texture editors a copy holds: as many as one process keeps open.
inline constexpr std::size_t MaxRecoveredEditors = 64;
// The longest recovery file: a library of the largest size the format can express and the
// descriptions of every editor fit many times over.
inline constexpr std::size_t MaxRecoveryBytes = std::size_t{64} * 1024 * 1024;
// The highest library position + 1 a record may hold: a library has at most 255 textures.
inline constexpr std::uint32_t MaxRecoveredPosition = 255;

// One texture editor's unsaved description.
struct RecoveredEditor {
    std::string fileName;      // the KVT file it was read from or saved to; empty: none
    int libraryPosition = -1;  // the library texture Apply goes to; -1: none
    std::vector<std::uint8_t> description;  // a KVT file's bytes, header included
    bool operator==(const RecoveredEditor&) const = default;
};

// What a recovery copy holds.
struct RecoveryCopy {
    bool libraryChanged = false;        // the library had changes in no file
    std::vector<std::uint8_t> library;  // the library's bytes as Save Library writes them
    std::vector<RecoveredEditor> editors;
    bool operator==(const RecoveryCopy&) const = default;
};

// The file form of a copy. Editors past MaxRecoveredEditors are left out, and a library
// position past MaxRecoveredPosition - 1 is written as none (there is then no library block it
// could name), so that whatever is written reads back.
std::vector<std::uint8_t> encodeRecovery(const RecoveryCopy& copy);
// False, with `copy` untouched, when the bytes are no whole copy by the checks above.
bool decodeRecovery(std::span<const std::uint8_t> bytes, RecoveryCopy& copy);

}  // namespace kvl
