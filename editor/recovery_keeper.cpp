/*
 * Turns what the library editor and its texture editors hold into a recovery copy, but only when a
 * cheap stamp of counters differs from the one kept before. A look spends the change it finds: the
 * stamp moves on at once, so the caller must act on the result. Taking a snapshot leaves the stamp
 * alone and can be repeated.
 */
#include "editor/recovery_keeper.h"

#include "editor/library_editor.h"
#include "editor/texture_editor.h"
#include "files/library_file.h"
#include "files/texture_file.h"

namespace kvl {

std::optional<RecoveryCopy> RecoveryKeeper::snapshot() const {
    RecoveryCopy copy;
    copy.libraryChanged = library_.changedSinceSaved();
    for (TextureEditor* editor : library_.textureEditors()) {
        if (!editor->modified()) continue;
        RecoveredEditor recovered;
        recovered.fileName = editor->fileName();
        recovered.libraryPosition = library_.positionOf(editor->origin());
        TextureFile file("", const_cast<Texture&>(editor->texture()));
        file.encode();
        recovered.description = file.buffer();
        copy.editors.push_back(std::move(recovered));
    }
    if (!copy.libraryChanged && copy.editors.empty()) return std::nullopt;
    TextureLibrary& library = library_.library();
    std::vector<const Texture*> textures;
    for (int i = 0; i < library.size(); ++i) textures.push_back(&library.at(i));
    // Filled even when only an editor is unsaved, because libraryPosition is an index into these
    // bytes.
    encodeLibraryBytes(textures, copy.library);  // more than 255 textures: no library bytes
    return copy;
}

bool RecoveryKeeper::changedSinceLastLook() {
    std::vector<std::uint64_t> stamp = {library_.revision(), library_.changedSinceSaved()};
    for (TextureEditor* editor : library_.textureEditors()) {
        // The address tells editors apart. Each adds three entries to the first two, so opening
        // one in an empty list takes the stamp from two to five.
        stamp.push_back(reinterpret_cast<std::uintptr_t>(editor));
        stamp.push_back(editor->revision());
        stamp.push_back(editor->modified());
    }
    if (lastStamp_ == stamp) return false;
    lastStamp_ = std::move(stamp);
    return true;
}

bool RecoveryKeeper::busy() const { return library_.busy(); }

RecoveryLook RecoveryKeeper::look() {
    RecoveryLook seen;
    if (!changedSinceLastLook()) return seen;
    if (const std::optional<RecoveryCopy> copy = snapshot()) {
        seen.action = RecoveryLook::Write;
        seen.bytes = encodeRecovery(*copy);
        seen.editors = copy->editors.size();
    } else if (!library_.busy()) {
        // While the library is busy the action stays Keep, although the stamp has already moved
        // on.
        seen.action = RecoveryLook::Remove;
    }
    return seen;
}

}  // namespace kvl
