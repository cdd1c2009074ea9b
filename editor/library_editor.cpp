#include "editor/library_editor.h"

#include <algorithm>
#include <utility>

#include "editor/format_text.h"
#include "engine/pipeline.h"
#include "engine/preview.h"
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

// The default extension is added unless the name ends in a full stop and three characters.
// A name shorter than four characters has no such full stop and gets the extension.
std::string withLibraryExtension(const std::string& path) {
    if (path.size() >= 4 && path[path.size() - 4] == '.') return path;
    return path + ".KVL";
}

}  // namespace

LibraryEditor::LibraryEditor(TextureLibrary& library, EditorHost& host)
    : library_(library), host_(host) {
    labels_.fill(NoTextureLabel);
}

void LibraryEditor::initialize() {
    refreshList();
    refreshSets();
    refreshPanes();
}

void LibraryEditor::addTexture() {
    FileDialogSpec dialog{AddTitle, KvtFilter, true};
    std::vector<std::string> paths;
    if (!host_.chooseFilesToOpen(dialog, paths)) return;
    for (const std::string& path : paths) loadTextureFile(path);
}

void LibraryEditor::dropFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) loadTextureFile(path);
}

void LibraryEditor::deleteTexture() {
    const int p = selectionMark_;
    if (p < 0) {
        host_.showMessage(NothingSelectedWarning, NothingSelectedCaption, MessageIcon::Warning,
                          true);
        return;
    }
    if (p >= library_.size()) return;
    ensureKeys();
    library_.removeAt(p);
    keys_.erase(keys_.begin() + p);
    initialize();
    notifyListeners();
}

void LibraryEditor::deleteAllTextures() {
    if (!host_.askYesNo(DeleteAllQuestion, DeleteAllCaption)) return;
    library_.clear();
    keys_.clear();
    initialize();
    notifyListeners();
}

void LibraryEditor::moveUp() { exchangeWithNeighbour(-1); }

void LibraryEditor::moveDown() { exchangeWithNeighbour(+1); }

// The selected texture and its neighbour change places; nothing is regenerated and the set
// combo keeps the user's choice.
void LibraryEditor::exchangeWithNeighbour(int step) {
    const int p = selectionMark_;
    const int q = p + step;
    if (p < 0 || p >= library_.size() || q < 0 || q >= library_.size()) return;
    ensureKeys();
    std::swap(library_.at(p), library_.at(q));
    std::swap(keys_[static_cast<std::size_t>(p)], keys_[static_cast<std::size_t>(q)]);
    refreshList();
    refreshPanes();
    notifyListeners();
}

void LibraryEditor::regenerateAllTextures() {
    library_.regenerateAll();
    initialize();
}

void LibraryEditor::saveLibrary() {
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

void LibraryEditor::openLibrary() {
    FileDialogSpec dialog{OpenTitle, KvlFilter, false};
    std::vector<std::string> paths;
    if (!host_.chooseFilesToOpen(dialog, paths) || paths.empty()) return;
    LibraryFile file(paths.front(), library_);
    const DecodeStatus status = file.load();
    // A library that cannot be opened is passed over without a word.
    if (status != StatusOk && status != StatusNotOpened) {
        host_.showMessage(decodeStatusMessage(status), CaptionLoadKvl, MessageIcon::Error, false);
    }
    if (status == StatusOk) {
        keys_.clear();
        ensureKeys();
    }
    library_.regenerateAll();
    initialize();
    if (status == StatusOk) notifyListeners();
}

void LibraryEditor::viewLibraryCode() { host_.showCodeView(); }

void LibraryEditor::about() { host_.showAbout(); }

bool LibraryEditor::systemCommand(unsigned commandId) {
    if ((commandId & ~0xFu) != AboutCommandId) return false;
    host_.showAbout();
    return true;
}

void LibraryEditor::listDoubleClicked() {
    const int p = selectionMark_;
    if (p < 0 || p >= library_.size()) return;
    panes_[0] = PanePicture{};
    showInPane(0, library_.at(p));
}

void LibraryEditor::setChosen(int index) {
    if (index < -1 || index >= static_cast<int>(setItems_.size())) return;
    selectedSet_ = index;
    refreshPanes();
}

void LibraryEditor::listItemSelected(int item) {
    selectionMark_ = (item >= 0 && item < library_.size()) ? item : -1;
}

// The file is read and decoded once, into a scratch Texture, so that a description that
// fails half-way never reaches the library; the decoded Texture is what gets appended.
void LibraryEditor::loadTextureFile(const std::string& path) {
    Texture scratch;
    TextureFile file(path, scratch);
    const DecodeStatus status = file.load();
    if (status == StatusOk) {
        ensureKeys();
        generate(library_.append() = std::move(scratch));
        keys_.push_back(nextKey_++);
    } else {
        // The window reports a description it cannot open as one of a wrong version.
        const char* text =
            status == StatusNotOpened ? MessageBadVersion : decodeStatusMessage(status);
        host_.showMessage(text, CaptionLoadKvt, MessageIcon::Error, false);
    }
    initialize();
    if (status == StatusOk) notifyListeners();
}

void LibraryEditor::ensureKeys() {
    const std::size_t size = static_cast<std::size_t>(library_.size());
    if (keys_.size() > size) keys_.resize(size);
    while (keys_.size() < size) keys_.push_back(nextKey_++);
}

TextureKey LibraryEditor::keyAt(int position) {
    ensureKeys();
    if (position < 0 || position >= library_.size()) return 0;
    return keys_[static_cast<std::size_t>(position)];
}

int LibraryEditor::positionOf(TextureKey key) {
    ensureKeys();
    if (key == 0) return -1;
    const auto found = std::find(keys_.begin(), keys_.end(), key);
    return found == keys_.end() ? -1 : static_cast<int>(found - keys_.begin());
}

void LibraryEditor::addEditedTexture(Texture texture) {
    ensureKeys();
    library_.append() = std::move(texture);
    keys_.push_back(nextKey_++);
    initialize();
    notifyListeners();
}

bool LibraryEditor::applyEditedTexture(TextureKey key, Texture texture) {
    const int p = positionOf(key);
    if (p < 0) return false;
    library_.at(p) = std::move(texture);
    initialize();
    notifyListeners();
    return true;
}

EncodeStatus LibraryEditor::libraryBytesWith(TextureKey key, const Texture& texture,
                                             std::vector<std::uint8_t>& bytes) {
    const int replaced = positionOf(key);
    std::vector<const Texture*> textures;
    textures.reserve(static_cast<std::size_t>(library_.size()) + 1);
    for (int i = 0; i < library_.size(); ++i) {
        textures.push_back(i == replaced ? &texture : &library_.at(i));
    }
    if (replaced < 0) textures.push_back(&texture);
    return encodeLibraryBytes(textures, bytes);
}

int LibraryEditor::subscribe(std::function<void()> listener) {
    const int subscription = nextSubscription_++;
    listeners_.emplace(subscription, std::move(listener));
    return subscription;
}

void LibraryEditor::unsubscribe(int subscription) { listeners_.erase(subscription); }

void LibraryEditor::notifyListeners() {
    // A listener may unsubscribe while it runs: walk a copy.
    const std::map<int, std::function<void()>> listeners = listeners_;
    for (const auto& [subscription, listener] : listeners) {
        if (listeners_.count(subscription) != 0) listener();
    }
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

PanePicture panePicture(const ImageBuffer& image) {
    PanePicture picture;
    const std::vector<std::uint8_t> rows = previewRows(image);
    if (rows.empty()) return picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels.resize(rows.size() / 3);
    for (std::size_t k = 0; k < picture.pixels.size(); ++k) {
        const std::uint8_t* rgb = &rows[3 * k];
        picture.pixels[k] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
    return picture;
}

void LibraryEditor::showInPane(int pane, const Texture& texture) {
    if (pane < 0 || pane >= static_cast<int>(panes_.size())) return;
    panes_[static_cast<std::size_t>(pane)] = panePicture(texture.image);
}

}  // namespace kvl
