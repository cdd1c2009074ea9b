#pragma once
// One texture written out, by the texture editor and by the main window's list: its description
// as a KVT file (header included, so any KVT reader takes it) and its picture as a PNG file;
// and the dialog filters and message captions of those files, which both windows share.

#include <functional>
#include <optional>
#include <string>

#include "editor/editor_host.h"
#include "engine/texture.h"
#include "files/status.h"

namespace kvl {

inline constexpr const char* KvtFileFilter = "KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||";
inline constexpr const char* PngFileFilter = "PNG Files (*.PNG)|*.PNG|All Files (*.*)|*.*||";
inline constexpr const char* CaptionLoadKvt = "Err: Load KVT";
inline constexpr const char* CaptionWriteKvt = "Err: Write KVT";
inline constexpr const char* CaptionWritePng = "Err: Write PNG";

// The path with `extension` (".kvt") added when its file name has none: no full stop after the
// name's first character. "stone" becomes "stone.kvt"; "stone.bin", "stone." and "v1.2/stone.kvt"
// stay as they are; "v1.2/stone" becomes "v1.2/stone.kvt".
std::string withDefaultExtension(const std::string& path, const std::string& extension);

// Writes the texture's description with its header, as every output is written (see
// replaceFileContents). On a failure an earlier file of that name is left as it was, and the
// status says why (writeStatusMessage).
WriteStatus writeKvtFile(const Texture& texture, const std::string& path);

// Writes the image as `kvl render` does: the first stored row at the bottom. Failed, with no
// file touched, when the image cannot be encoded (it was never generated).
WriteStatus writePngFile(const ImageBuffer& image, const std::string& path);

// Runs `write` off the window's thread as work the host waits for (EditorHost::runWorkAndWait),
// with "Writing..." under `title`: a FIFO without a reader or a slow disk never holds the window.
// Its status, or nullopt when the user cancelled it. `write` owns what it writes: a write that
// does not stop is left to end on its own.
std::optional<WriteStatus> writeOffThread(EditorHost& host, const char* title,
                                          std::function<WriteStatus()> write);

// Tells the user of a failed write: its message under `caption`, with an error icon. True when
// the file was written.
bool reportWrite(EditorHost& host, WriteStatus status, const char* caption, bool ownedByWindow);

}  // namespace kvl
