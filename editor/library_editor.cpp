#include "editor/library_editor.h"

#include <algorithm>
#include <utility>

#include "editor/format_text.h"
#include "engine/batch.h"
#include "engine/preview.h"
#include "engine/work_time.h"
#include "files/library_file.h"
#include "files/status.h"
#include "files/texture_file.h"

namespace kvl {

namespace {

constexpr const char* KvtFilter = "KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||";
constexpr const char* KvlFilter = "KVL Files (*.KVL)|*.KVL|All Files (*.*)|*.*||";
constexpr const char* AddTitle = "Texture Generator: Load KVT (KestravaTexture)";
constexpr const char* SaveTitle = "Texture Generator Library: Save KVL (KestravaTextureLibrary)";
constexpr const char* OpenTitle = "Texture Generator Library: Load KVL (KestravaTextureLibrary)";

constexpr const char* CaptionLoadKvt = "Err: Load KVT";
constexpr const char* CaptionLoadKvl = "Err: Load KVL";
constexpr const char* CaptionWriteKvl = "Err: Write KVL";

// The character after "Delete" is the inverted question mark, here in UTF-8 (C2 BF).
constexpr const char* NothingSelectedWarning =
    "Delete\xC2\xBF!? what I have to delete?? first select the texture to delete!!! ... lamah!";
constexpr const char* NothingSelectedCaption = "Delete one texture";
constexpr const char* DeleteAllQuestion =
    "Are you sure do you want to DELETE all textures? ... lamah!";
constexpr const char* DeleteAllCaption = "Delete Textures";

constexpr const char* NoTextureLabel = "No Texture";

// The titles of the commands' long work, as their buttons name them.
constexpr const char* AddWorkTitle = "Add Texture";
constexpr const char* RegenerateWorkTitle = "Regenerate All Textures";
constexpr const char* OpenWorkTitle = "Open Library";

// The default extension is added unless the name ends in a full stop and three characters.
// A name shorter than four characters has no such full stop and gets the extension.
std::string withLibraryExtension(const std::string& path) {
    if (path.size() >= 4 && path[path.size() - 4] == '.') return path;
    return path + ".KVL";
}

}  // namespace

// Open Library between its steps. The worker thread writes it while the editor waits; the
// editor reads it only after the work has completed.
struct LibraryEditor::OpenedFile {
    std::string path;
    TextureLibrary library;  // what the file holds, when it decoded
    DecodeStatus status = StatusNotOpened;
    std::vector<Texture> regenerated;  // after a failed read: the textures held, regenerated
};

// Add Texture between its steps, one entry per file in the order given.
struct LibraryEditor::AddedFiles {
    std::vector<std::string> paths;
    std::vector<DecodeStatus> statuses;
    std::vector<Texture> textures;  // the decoded description of each file that decoded
};

LibraryEditor::LibraryEditor(TextureLibrary& library, EditorHost& host)
    : library_(library), host_(host) {
    labels_.fill(NoTextureLabel);
}

LibraryEditor::~LibraryEditor() {
    if (busy_) host_.abandonWork();
}

void LibraryEditor::initialize() {
    refreshList();
    refreshSets();
    refreshPanes();
}

void LibraryEditor::addTexture() {
    if (busy_) return;
    FileDialogSpec dialog{AddTitle, KvtFilter, true};
    std::vector<std::string> paths;
    if (!host_.chooseFilesToOpen(dialog, paths)) return;
    loadTextureFiles(paths);
}

void LibraryEditor::dropFiles(const std::vector<std::string>& paths) {
    if (busy_) return;
    loadTextureFiles(paths);
}

void LibraryEditor::deleteTexture() {
    if (busy_) return;
    const int p = selectionMark_;
    if (p < 0) {
        host_.showMessage(NothingSelectedWarning, NothingSelectedCaption, MessageIcon::Warning,
                          true);
        return;
    }
    if (p >= library_.size()) return;
    library_.removeAt(p);
    initialize();
}

void LibraryEditor::deleteAllTextures() {
    if (busy_) return;
    if (!host_.askYesNo(DeleteAllQuestion, DeleteAllCaption)) return;
    library_.clear();
    initialize();
}

void LibraryEditor::moveUp() { exchangeWithNeighbour(-1); }

void LibraryEditor::moveDown() { exchangeWithNeighbour(+1); }

// The selected texture and its neighbour change places; nothing is regenerated and the set
// combo keeps the user's choice.
void LibraryEditor::exchangeWithNeighbour(int step) {
    if (busy_) return;
    const int p = selectionMark_;
    const int q = p + step;
    if (p < 0 || p >= library_.size() || q < 0 || q >= library_.size()) return;
    std::swap(library_.at(p), library_.at(q));
    refreshList();
    refreshPanes();
}

void LibraryEditor::regenerateAllTextures() {
    if (busy_) return;
    auto copies = std::make_shared<std::vector<Texture>>(texturesToRegenerate());
    std::vector<Texture*> textures;
    for (Texture& texture : *copies) textures.push_back(&texture);
    generateThen(RegenerateWorkTitle, std::move(textures), copies,
                 [this, copies] { commitImages(*copies); });
}

void LibraryEditor::saveLibrary() {
    if (busy_) return;
    FileDialogSpec dialog{SaveTitle, KvlFilter, false};
    std::string path;
    if (!host_.chooseFileToSave(dialog, path)) return;
    LibraryFile file(withLibraryExtension(path), library_);
    if (file.save()) return;
    // The library is refused before any file is touched when its count does not fit the
    // format; otherwise the file could not be written.
    const char* text = encodeStatusMessage(file.encodeStatus());
    host_.showMessage(text ? text : MessageCannotCreate, CaptionWriteKvl, MessageIcon::Error,
                      false);
}

// The file is read off the window's thread (it may be a slow file or a FIFO) into a library of
// its own, which takes the place of the one held only once all its textures are generated.
// After a failed read the textures held are regenerated, on copies, as a successful one's are.
void LibraryEditor::openLibrary() {
    if (busy_) return;
    FileDialogSpec dialog{OpenTitle, KvlFilter, false};
    std::vector<std::string> paths;
    if (!host_.chooseFilesToOpen(dialog, paths) || paths.empty()) return;
    auto opened = std::make_shared<OpenedFile>();
    opened->path = paths.front();
    LongWork read;
    read.title = OpenWorkTitle;
    read.run = [opened](WorkControl& control) {
        if (control.cancelled()) return false;
        opened->status = LibraryFile(opened->path, opened->library).load();
        return true;
    };
    runLongWork(std::move(read), [this, opened] { openedFileRead(opened); });
}

void LibraryEditor::openedFileRead(const std::shared_ptr<OpenedFile>& opened) {
    const DecodeStatus status = opened->status;
    // A library that cannot be opened is passed over without a word.
    if (status != StatusOk && status != StatusNotOpened) {
        host_.showMessage(decodeStatusMessage(status), CaptionLoadKvl, MessageIcon::Error, false);
    }
    std::vector<Texture*> textures;
    if (status == StatusOk) {
        TextureLibrary& read = opened->library;
        const int count = std::min(read.textureCount, read.size());
        for (int i = 0; i < count; ++i) textures.push_back(&read.at(i));
        generateThen(OpenWorkTitle, std::move(textures), opened,
                     [this, opened] { commitOpenedLibrary(opened->library); });
        return;
    }
    opened->regenerated = texturesToRegenerate();
    for (Texture& texture : opened->regenerated) textures.push_back(&texture);
    generateThen(OpenWorkTitle, std::move(textures), opened,
                 [this, opened] { commitImages(opened->regenerated); });
}

void LibraryEditor::viewLibraryCode() {
    if (busy_) return;
    host_.showCodeView();
}

void LibraryEditor::about() {
    if (busy_) return;
    host_.showAbout();
}

bool LibraryEditor::systemCommand(unsigned commandId) {
    if ((commandId & ~0xFu) != AboutCommandId) return false;
    if (!busy_) host_.showAbout();
    return true;
}

void LibraryEditor::listDoubleClicked() {
    if (busy_) return;
    const int p = selectionMark_;
    if (p < 0 || p >= library_.size()) return;
    panes_[0] = PanePicture{};
    showInPane(0, library_.at(p));
}

void LibraryEditor::setChosen(int index) {
    if (busy_) return;
    if (index < -1 || index >= static_cast<int>(setItems_.size())) return;
    selectedSet_ = index;
    refreshPanes();
}

void LibraryEditor::listItemSelected(int item) {
    if (busy_) return;
    selectionMark_ = (item >= 0 && item < library_.size()) ? item : -1;
}

void LibraryEditor::loadTextureFile(const std::string& path) {
    loadTextureFiles(std::vector<std::string>{path});
}

// Each file is read and decoded once, into a scratch Texture, so that a description that
// fails half-way never reaches the library; the decoded Texture is what gets appended. All
// files are read, then all the new textures generated, and then each file's outcome is
// committed in turn with the refresh that follows it.
void LibraryEditor::loadTextureFiles(const std::vector<std::string>& paths) {
    if (busy_ || paths.empty()) return;
    auto added = std::make_shared<AddedFiles>();
    added->paths = paths;
    LongWork read;
    read.title = AddWorkTitle;
    read.run = [added](WorkControl& control) {
        const std::size_t count = added->paths.size();
        added->statuses.assign(count, StatusNotOpened);
        added->textures.assign(count, Texture{});
        for (std::size_t i = 0; i < count; ++i) {
            if (control.cancelled()) return false;
            added->statuses[i] = TextureFile(added->paths[i], added->textures[i]).load();
        }
        return true;
    };
    runLongWork(std::move(read), [this, added] { addedFilesRead(added); });
}

void LibraryEditor::addedFilesRead(const std::shared_ptr<AddedFiles>& added) {
    std::vector<Texture*> textures;
    for (std::size_t i = 0; i < added->paths.size(); ++i) {
        if (added->statuses[i] == StatusOk) textures.push_back(&added->textures[i]);
    }
    generateThen(AddWorkTitle, std::move(textures), added,
                 [this, added] { commitAddedFiles(*added); });
}

void LibraryEditor::runLongWork(LongWork work, std::function<void()> next) {
    busy_ = true;
    host_.runWork(std::move(work), [this, next = std::move(next)](bool completed) {
        if (completed) {
            next();
        } else {
            endLongCommand();
        }
    });
}

void LibraryEditor::generateThen(const char* title, std::vector<Texture*> textures,
                                 std::shared_ptr<void> owner, std::function<void()> commit) {
    if (textures.empty()) {
        commit();
        return;
    }
    LongWork work;
    work.title = title;
    work.textures = static_cast<int>(textures.size());
    const std::vector<const Texture*> estimated(textures.begin(), textures.end());
    work.expectedSeconds = expectedWallSeconds(estimateSeconds(estimated), 0);
    work.run = [textures = std::move(textures), owner = std::move(owner)](WorkControl& control) {
        return generateTextures(textures, &control, 0);
    };
    runLongWork(std::move(work), std::move(commit));
}

std::vector<Texture> LibraryEditor::texturesToRegenerate() const {
    const int count = std::min(library_.textureCount, library_.size());
    std::vector<Texture> copies;
    copies.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) copies.push_back(library_.at(i));
    return copies;
}

void LibraryEditor::endLongCommand() {
    busy_ = false;
    if (stateListener_) stateListener_();
}

void LibraryEditor::commitOpenedLibrary(TextureLibrary& opened) {
    library_.clear();
    for (int i = 0; i < opened.size(); ++i) library_.append() = std::move(opened.at(i));
    library_.textureCount = opened.textureCount;
    initialize();
    endLongCommand();
}

void LibraryEditor::commitImages(std::vector<Texture>& generated) {
    const int count = std::min(static_cast<int>(generated.size()), library_.size());
    for (int i = 0; i < count; ++i) {
        library_.at(i).image = std::move(generated[static_cast<std::size_t>(i)].image);
    }
    initialize();
    endLongCommand();
}

void LibraryEditor::commitAddedFiles(AddedFiles& added) {
    for (std::size_t i = 0; i < added.paths.size(); ++i) {
        const DecodeStatus status = added.statuses[i];
        if (status == StatusOk) {
            library_.append() = std::move(added.textures[i]);
        } else {
            // The window reports a description it cannot open as one of a wrong version.
            const char* text =
                status == StatusNotOpened ? MessageBadVersion : decodeStatusMessage(status);
            host_.showMessage(text, CaptionLoadKvt, MessageIcon::Error, false);
        }
        initialize();
    }
    endLongCommand();
}

void LibraryEditor::refreshList() {
    const int size = library_.size();
    countText_ = formatText("%d", size);
    listItems_.clear();
    listItems_.reserve(static_cast<std::size_t>(size));
    for (int n = 0; n < size; ++n) {
        library_.at(n).image.id = n;
        listItems_.push_back(formatText("Texture %d", n));
    }
    selectionMark_ = -1;
}

void LibraryEditor::refreshSets() {
    setItems_.clear();
    const int size = library_.size();
    library_.publishCount();
    for (int k = 0; 4 * k < size; ++k) {
        setItems_.push_back(formatText("Texture Set %d [%d - %d]", k, 4 * k, 4 * k + 3));
    }
    selectedSet_ = static_cast<int>(setItems_.size()) - 1;
}

void LibraryEditor::refreshPanes() {
    const int s = selectedSet_;
    for (PanePicture& pane : panes_) pane = PanePicture{};
    const int r = s >= 0 ? library_.size() - 4 * s : 0;
    for (int k = 0; k < 4 && k < r; ++k) showInPane(k, library_.at(4 * s + k));
    for (int k = 0; k < 4; ++k) {
        labels_[static_cast<std::size_t>(k)] =
            k < r ? formatText("Texture: %d", 4 * s + k) : std::string(NoTextureLabel);
    }
}

void LibraryEditor::showInPane(int pane, const Texture& texture) {
    if (pane < 0 || pane >= static_cast<int>(panes_.size())) return;
    PanePicture& picture = panes_[static_cast<std::size_t>(pane)];
    picture = PanePicture{};
    const std::vector<std::uint8_t> rows = previewRows(texture.image);
    if (rows.empty()) return;
    picture.width = texture.image.width;
    picture.height = texture.image.height;
    picture.pixels.resize(rows.size() / 3);
    for (std::size_t k = 0; k < picture.pixels.size(); ++k) {
        const std::uint8_t* rgb = &rows[3 * k];
        picture.pixels[k] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
}

}  // namespace kvl
