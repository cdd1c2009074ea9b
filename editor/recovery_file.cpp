/*
 * Turns a RecoveryCopy into one flat run of bytes and back. Encoding appends a signature, the
 * library flag and bytes, an editor count, then each editor's name, position and description.
 * Decoding takes the same fields in the same order through a Reader whose failure sticks, so one
 * check at the end covers them all. A change to the field order or the limits must be made on both
 * sides.
 */
#include "editor/recovery_file.h"

#include <algorithm>
#include <cstring>

namespace kvl {

namespace {

constexpr char Signature[] = "KVL recovery 1\n";
// Leaves out the terminating zero: 15 bytes of the array's 16.
constexpr std::size_t SignatureLength = sizeof Signature - 1;

// Low byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
void putNumber(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putBlock(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    putNumber(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads the fields in order; a read past the end, or a number past its bound, leaves `ok`
// false and every later read empty.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool ok = true;

    // Cannot wrap below zero, since `at` moves only after a check that the bytes are there.
    std::size_t left() const { return bytes.size() - at; }

    std::uint32_t number(std::uint32_t most) {
        if (!ok || left() < 4) {
            ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
        at += 4;
        if (value > most) {
            ok = false;
            return 0;
        }
        return value;
    }
    std::span<const std::uint8_t> block() {
        const std::uint32_t length = number(UINT32_MAX);
        if (!ok || left() < length) {
            ok = false;
            return {};
        }
        // A view into the input, not a copy; decodeRecovery copies it out.
        const std::span<const std::uint8_t> out = bytes.subspan(at, length);
        at += length;
        return out;
    }
};

}  // namespace

std::vector<std::uint8_t> encodeRecovery(const RecoveryCopy& copy) {
    std::vector<std::uint8_t> out(Signature, Signature + SignatureLength);
    putNumber(out, copy.libraryChanged ? 1 : 0);
    putBlock(out, copy.library);
    // Editors past the limit are left out, because decodeRecovery refuses a larger count.
    const std::size_t editors = std::min(copy.editors.size(), MaxRecoveredEditors);
    putNumber(out, static_cast<std::uint32_t>(editors));
    for (std::size_t i = 0; i < editors; ++i) {
        const RecoveredEditor& editor = copy.editors[i];
        putBlock(out, std::span(reinterpret_cast<const std::uint8_t*>(editor.fileName.data()),
                                editor.fileName.size()));
        // A position means something only with a library beside it. It is stored plus one, so 0
        // can say none: position 4 is written as 5 and read back as 4.
        const bool named = !copy.library.empty() && editor.libraryPosition >= 0 &&
                           editor.libraryPosition < static_cast<int>(MaxRecoveredPosition);
        putNumber(out, named ? static_cast<std::uint32_t>(editor.libraryPosition) + 1 : 0);
        putBlock(out, editor.description);
    }
    return out;
}

bool decodeRecovery(std::span<const std::uint8_t> bytes, RecoveryCopy& copy) {
    if (bytes.size() > MaxRecoveryBytes || bytes.size() < SignatureLength ||
        std::memcmp(bytes.data(), Signature, SignatureLength) != 0) {
        return false;
    }
    Reader reader{bytes, SignatureLength};
    RecoveryCopy read;
    read.libraryChanged = reader.number(1) != 0;
    const std::span<const std::uint8_t> library = reader.block();
    read.library.assign(library.begin(), library.end());
    const std::uint32_t editors = reader.number(MaxRecoveredEditors);
    // Testing `ok` ends the loop at the first damaged editor.
    for (std::uint32_t i = 0; reader.ok && i < editors; ++i) {
        RecoveredEditor editor;
        const std::span<const std::uint8_t> name = reader.block();
        editor.fileName.assign(name.begin(), name.end());
        // At most 255: the subtraction stays far inside an int.
        editor.libraryPosition = static_cast<int>(reader.number(MaxRecoveredPosition)) - 1;
        const std::span<const std::uint8_t> description = reader.block();
        editor.description.assign(description.begin(), description.end());
        read.editors.push_back(std::move(editor));
    }
    // Bytes left over after the last editor also make the copy invalid.
    if (!reader.ok || reader.at != bytes.size()) return false;
    copy = std::move(read);
    return true;
}

}  // namespace kvl
