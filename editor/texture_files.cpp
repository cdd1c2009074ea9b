#include "editor/texture_files.h"

#include <cstdint>
#include <memory>
#include <vector>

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

WriteStatus writeKvtFile(const Texture& texture, const std::string& path) {
    // Encoding only reads the texture it is bound to.
    TextureFile file(path, const_cast<Texture&>(texture));
    file.encode();
    return replaceFileContents(path, file.buffer()).status;
}

WriteStatus writePngFile(const ImageBuffer& image, const std::string& path) {
    std::vector<std::uint8_t> png;
    if (!encodePreviewPng(image, png)) return WriteStatus::Failed;
    return replaceFileContents(path, png).status;
}

std::optional<WriteStatus> writeOffThread(EditorHost& host, const char* title,
                                          std::function<WriteStatus()> write) {
    auto status = std::make_shared<WriteStatus>(WriteStatus::Ok);
    LongWork work;
    work.title = title;
    work.writes = true;
    work.run = [status, write = std::move(write)](WorkControl& control) {
        if (control.cancelled()) return false;
        *status = write();
        return true;
    };
    if (!host.runWorkAndWait(std::move(work))) return std::nullopt;
    return *status;
}

bool reportWrite(EditorHost& host, WriteStatus status, const char* caption, bool ownedByWindow) {
    if (status == WriteStatus::Ok) return true;
    host.showMessage(writeStatusMessage(status), caption, MessageIcon::Error, ownedByWindow);
    return false;
}

}  // namespace kvl
