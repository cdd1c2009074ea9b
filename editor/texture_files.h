#pragma once
// One texture written out, by the texture editor and by the main window's list: its description
// as a KVT file (header included, so any KVT reader takes it) and its picture as a PNG file;
// and the dialog filters and message captions of those files, which both windows share.

#include <functional>
#include <optional>
#include <string>

#include "editor/editor_host.h"
#include "engine/texture.h"
#include "engine/texture_library.h"
#include "files/status.h"
#include "files/whole_file.h"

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
// With `stop`, a write that can be stopped (replaceFileContents(..., stop)).
WriteStatus writeKvtFile(const Texture& texture, const std::string& path,
                         const StopRequest& stop = {});

// Writes the image as `kvl render` does: the first stored row at the bottom. Failed, with no
// file touched, when the image cannot be encoded (it was never generated).
WriteStatus writePngFile(const ImageBuffer& image, const std::string& path,
                         const StopRequest& stop = {});

// What a work's file input and output asks to know whether to stop: whether the work was
// cancelled. Valid while the work runs.
inline StopRequest stopWhenCancelled(const WorkControl& control) {
    return [&control] { return control.cancelled(); };
}

// TextureFile::load and LibraryFile::load that can be stopped: nullopt once `stop` said true
// (the file may be a FIFO that never delivers), and then the texture or library is untouched.
std::optional<DecodeStatus> loadTextureFile(const std::string& path, Texture& texture,
                                            const StopRequest& stop);
std::optional<DecodeStatus> loadLibraryFile(const std::string& path, TextureLibrary& library,
                                            const StopRequest& stop);

// Runs `write` off the window's thread as work the host waits for (EditorHost::runWorkAndWait),
// with "Writing..." under `title`: a FIFO without a reader or a slow disk never holds the window.
// `write` gets the work's stop request, to hand to its file output, so that a Cancel ends the
// write and nothing is written after it. Its status, or nullopt when the user cancelled it.
// `write` owns what it writes: a write that does not stop is left to end on its own.
std::optional<WriteStatus> writeOffThread(EditorHost& host, const char* title,
                                          std::function<WriteStatus(const StopRequest&)> write);

// The longest file other readers of the KVT and KVL formats open: they keep lengths in 16
// bits. kvl reads and writes longer ones.
inline constexpr std::size_t BaseFormatReach = 65535;

// The length of the KVT file writeKvtFile writes for the texture.
std::size_t kvtFileLength(const Texture& texture);

// The notice for a file of `length` bytes just saved as `fileName` in `format` ("KVL"), or ""
// when it is within BaseFormatReach: it opens here, but other readers of the format cannot
// open it.
std::string longFileNotice(const std::string& fileName, std::size_t length, const char* format);

// Shows longFileNotice under `caption`, with a warning icon, when there is one.
void tellOfLongFile(EditorHost& host, const std::string& fileName, std::size_t length,
                    const char* format, const char* caption, bool ownedByWindow);

// Tells the user of a failed write: its message under `caption`, with an error icon. True when
// the file was written.
bool reportWrite(EditorHost& host, WriteStatus status, const char* caption, bool ownedByWindow);

}  // namespace kvl
