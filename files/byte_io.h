#pragma once
// The byte helpers both codecs walk their buffers with. Both formats are packed records: one
// byte fields unsigned, 16-bit fields little-endian (low byte first), no alignment, no padding.
//
// Writers put a field at `cursor` and advance it by the field's width, growing the buffer
// (zero-filled) when the field would not fit, so a description or library of any length keeps
// every byte. Readers take a field from the first `length` bytes of `data` at `cursor`: when
// the whole field lies within them they store it, advance `cursor` and return true; otherwise
// they return false and leave both `cursor` and the destination untouched. Nothing is ever read
// at or past `length`.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kvl {

// Makes room for `count` bytes at `cursor`, growing the buffer (zero-filled) when they would
// not fit. Growth at least doubles, so appending n bytes one at a time costs O(n).
void reserveAt(std::vector<std::uint8_t>& buffer, std::size_t cursor, std::size_t count);

inline void putByte(std::vector<std::uint8_t>& buffer, std::size_t& cursor, std::uint8_t value) {
    reserveAt(buffer, cursor, 1);
    buffer[cursor++] = value;
}

inline void putU16LE(std::vector<std::uint8_t>& buffer, std::size_t& cursor, std::uint16_t value) {
    reserveAt(buffer, cursor, 2);
    buffer[cursor++] = static_cast<std::uint8_t>(value & 0xFF);
    buffer[cursor++] = static_cast<std::uint8_t>(value >> 8);
}

inline void putBytes(std::vector<std::uint8_t>& buffer, std::size_t& cursor, const void* bytes,
                     std::size_t count) {
    if (count == 0) return;
    reserveAt(buffer, cursor, count);
    std::memcpy(buffer.data() + cursor, bytes, count);
    cursor += count;
}

// True when `count` bytes starting at `cursor` lie within the first `length` bytes. Written so
// that no sum can wrap.
inline bool fits(std::size_t length, std::size_t cursor, std::size_t count) {
    return cursor <= length && count <= length - cursor;
}

inline bool getByte(const std::uint8_t* data, std::size_t length, std::size_t& cursor,
                    std::uint8_t& value) {
    if (!fits(length, cursor, 1)) return false;
    value = data[cursor++];
    return true;
}

inline bool getU16LE(const std::uint8_t* data, std::size_t length, std::size_t& cursor,
                     std::uint16_t& value) {
    if (!fits(length, cursor, 2)) return false;
    value = static_cast<std::uint16_t>(data[cursor] | (data[cursor + 1] << 8));
    cursor += 2;
    return true;
}

inline bool getBytes(const std::uint8_t* data, std::size_t length, std::size_t& cursor, void* out,
                     std::size_t count) {
    if (!fits(length, cursor, count)) return false;
    if (count != 0) std::memcpy(out, data + cursor, count);
    cursor += count;
    return true;
}

}  // namespace kvl
