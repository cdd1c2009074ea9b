#include "editor/texture_files.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "files/library_file.h"
#include "files/png_file.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

namespace kvl {

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find('.', nameStart + 1);
    if (nameStart < path.size() && dot != std::string::npos) return path;
    return path + extension;
}

WriteStatus writeKvtFile(const Texture& texture, const std::string& path, const StopRequest& stop) {
    // Encoding only reads the texture it is bound to.
    TextureFile file(path, const_cast<Texture&>(texture));
    file.encode();
    return replaceFileContents(path, file.buffer(), stop).status;
}

WriteStatus writePngFile(const ImageBuffer& image, const std::string& path,
                         const StopRequest& stop) {
    std::vector<std::uint8_t> png;
    if (!encodePreviewPng(image, png)) return WriteStatus::Failed;
    return replaceFileContents(path, png, stop).status;
}

std::optional<DecodeStatus> loadTextureFile(const std::string& path, Texture& texture,
                                            const StopRequest& stop) {
    std::vector<std::uint8_t> bytes;
    const std::int32_t length = readWholeFile(path, bytes, stop);
    if (length == ReadStopped) return std::nullopt;
    if (length < 0) return readFailureStatus(length);
    return TextureFile(path, texture).decode(bytes);
}

std::optional<DecodeStatus> loadLibraryFile(const std::string& path, TextureLibrary& library,
                                            const StopRequest& stop) {
    std::vector<std::uint8_t> bytes;
    const std::int32_t length = readWholeFile(path, bytes, stop);
    if (length == ReadStopped) return std::nullopt;
    if (length < 0) return readFailureStatus(length);
    return LibraryFile(path, library).decode(bytes);
}

std::optional<WriteStatus> writeOffThread(EditorHost& host, const char* title,
                                          std::function<WriteStatus(const StopRequest&)> write) {
    auto status = std::make_shared<WriteStatus>(WriteStatus::Ok);
    LongWork work;
    work.title = title;
    work.writes = true;
    work.run = [status, write = std::move(write)](WorkControl& control) {
        if (control.cancelled()) return false;
        *status = write(stopWhenCancelled(control));
        return !control.cancelled();
    };
    if (!host.runWorkAndWait(std::move(work))) return std::nullopt;
    return *status;
}

std::size_t kvtFileLength(const Texture& texture) {
    TextureFile file("", const_cast<Texture&>(texture));  // encoding only reads it
    file.encode();
    return file.buffer().size();
}

namespace {

// 70123 as "70,123".
std::string withThousands(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

}  // namespace

std::string longFileNotice(const std::string& fileName, std::size_t length, const char* format) {
    if (length <= BaseFormatReach) return {};
    const std::size_t slash = fileName.find_last_of('/');
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return name + " is saved: " + withThousands(length) + " bytes. kvl opens it, but other " +
           "readers of " + format + " files cannot: they keep lengths in 16 bits and open at " +
           "most " + withThousands(BaseFormatReach) + " bytes.";
}

void tellOfLongFile(EditorHost& host, const std::string& fileName, std::size_t length,
                    const char* format, const char* caption, bool ownedByWindow) {
    const std::string notice = longFileNotice(fileName, length, format);
    if (!notice.empty()) host.showMessage(notice, caption, MessageIcon::Warning, ownedByWindow);
}

bool reportWrite(EditorHost& host, WriteStatus status, const char* caption, bool ownedByWindow) {
    if (status == WriteStatus::Ok) return true;
    host.showMessage(writeStatusMessage(status), caption, MessageIcon::Error, ownedByWindow);
    return false;
}

}  // namespace kvl
