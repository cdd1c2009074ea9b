#pragma once
// One texture written out, by the texture editor and by the main window's list: its description
// as a KVT file (header included, so any KVT reader takes it) and its picture as a PNG file.

#include <string>

#include "engine/texture.h"

namespace kvl {

inline constexpr const char* KvtFileFilter = "KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||";
inline constexpr const char* PngFileFilter = "PNG Files (*.PNG)|*.PNG|All Files (*.*)|*.*||";
inline constexpr const char* CaptionWriteKvt = "Err: Write KVT";
inline constexpr const char* CaptionWritePng = "Err: Write PNG";

// The path with `extension` (".kvt") added when its file name has none: no full stop after the
// name's first character. "stone" becomes "stone.kvt"; "stone.bin", "stone." and "v1.2/stone.kvt"
// stay as they are; "v1.2/stone" becomes "v1.2/stone.kvt".
std::string withDefaultExtension(const std::string& path, const std::string& extension);

// Writes the texture's description with its header through a temporary file. False when the
// file could not be written; an earlier file of that name is then left as it was.
bool writeKvtFile(const Texture& texture, const std::string& path);

// Writes the image as `kvl render` does: the first stored row at the bottom. False when the
// image cannot be encoded or the file could not be written.
bool writePngFile(const ImageBuffer& image, const std::string& path);

}  // namespace kvl
