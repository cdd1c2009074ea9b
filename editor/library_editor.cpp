#include "editor/library_editor.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "editor/format_text.h"
#include "editor/recovery_file.h"
#include "editor/texture_files.h"
#include "engine/batch.h"
#include "engine/preview.h"
#include "engine/work_time.h"
#include "files/library_file.h"
#include "files/status.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

namespace kvl {

namespace {

constexpr const char* KvlFilter = "KVL Files (*.KVL)|*.KVL|All Files (*.*)|*.*||";
constexpr const char* AddTitle = "Texture Generator: Load KVT (KestravaTexture)";
constexpr const char* SaveTitle = "Texture Generator Library: Save KVL (KestravaTextureLibrary)";
constexpr const char* OpenTitle = "Texture Generator Library: Load KVL (KestravaTextureLibrary)";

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

constexpr const char* WindowCaption = "Texture Generator Library (KVL)";
constexpr const char* UnsavedQuestion = "The library has changes that are not saved. Save them?";
constexpr const char* SelectFirst = "First select a texture in the list.";
constexpr const char* SaveKvtTitle = "Save Texture As KVT";
constexpr const char* ExportPngTitle = "Export PNG";

// The titles of the commands' long work, as their buttons name them.
constexpr const char* AddWorkTitle = "Add Texture";
constexpr const char* RegenerateWorkTitle = "Regenerate All Textures";
constexpr const char* OpenWorkTitle = "Open Library";
constexpr const char* RestoreWorkTitle = "Restore";
constexpr const char* SaveWorkTitle = "Save Library";

// A library by its name: the ".kvl" extension in any letter case.
bool isLibraryName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string extension = path.substr(path.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".kvl";
}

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
    FileDialogSpec dialog{AddTitle, KvtFileFilter, true};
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
    change("Delete Texture", p, 1, {}, {});
    initialize();
    notifyListeners();
}

void LibraryEditor::deleteAllTextures() {
    if (busy_) return;
    if (!host_.askYesNo(DeleteAllQuestion, DeleteAllCaption)) return;
    change("Delete All Textures", 0, library_.size(), {}, {});
    initialize();
    notifyListeners();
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
    Step swap;
    swap.label = step < 0 ? "Move Texture Up" : "Move Texture Down";
    swap.kind = Step::Swap;
    swap.position = std::min(p, q);
    redoStep(swap);
    history_.push(std::move(swap));
    refreshList();
    refreshPanes();
    notifyListeners();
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
    saveLibraryChecked();
}

bool LibraryEditor::saveLibraryChecked() {
    FileDialogSpec dialog{SaveTitle, KvlFilter, false};
    std::string path;
    if (!host_.chooseFileToSave(dialog, path)) return false;
    return saveLibraryTo(withLibraryExtension(path));
}

// Encoded here, written off the window's thread (the name may be a FIFO without a reader).
bool LibraryEditor::saveLibraryTo(const std::string& path) {
    LibraryFile file(path, library_);
    // The library is refused before any file is touched when its count does not fit the
    // format; otherwise the file could not be written.
    const char* text =
        file.encode() == EncodeStatus::Ok ? nullptr : encodeStatusMessage(file.encodeStatus());
    if (text == nullptr) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(file.buffer());
        // While the window waits for the write, the texture editors take input: the library
        // is busy, so that what is marked saved is what was written.
        const bool wasBusy = busy_;
        busy_ = true;
        if (!wasBusy) notifyListeners();
        const std::optional<WriteStatus> written =
            writeOffThread(host_, SaveWorkTitle, [path, bytes](const StopRequest& stop) {
                return replaceFileContents(path, *bytes, stop).status;
            });
        if (!wasBusy) {
            busy_ = false;
            if (stateListener_) stateListener_();
            notifyListeners();
        }
        if (!written) return false;  // cancelled: nothing to say
        if (*written == WriteStatus::Ok) {
            history_.markSaved();
            ++revision_;
            tellOfLongFile(host_, path, bytes->size(), "KVL", SaveWorkTitle, false);
            return true;
        }
    }
    host_.showMessage(text ? text : MessageCannotCreate, CaptionWriteKvl, MessageIcon::Error,
                      false);
    return false;
}

// The file is read off the window's thread (it may be a slow file or a FIFO) into a library of
// its own, which takes the place of the one held only once all its textures are generated.
// After a failed read the textures held are regenerated, on copies, as a successful one's are.
void LibraryEditor::openLibrary() {
    if (busy_) return;
    if (!confirmDiscard()) return;
    FileDialogSpec dialog{OpenTitle, KvlFilter, false};
    std::vector<std::string> paths;
    if (!host_.chooseFilesToOpen(dialog, paths) || paths.empty()) return;
    openLibraryFile(paths.front());
}

void LibraryEditor::openLibraryFile(const std::string& path) {
    auto opened = std::make_shared<OpenedFile>();
    opened->path = path;
    LongWork read;
    read.title = OpenWorkTitle;
    read.run = [opened](WorkControl& control) {
        if (control.cancelled()) return false;
        const std::optional<DecodeStatus> status =
            loadLibraryFile(opened->path, opened->library, stopWhenCancelled(control));
        if (!status) return false;
        opened->status = *status;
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
        const int count = read.size();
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

// Each command's work runs alone: a library is opened, or a run of texture files added, and
// the next files wait until that has ended.
void LibraryEditor::openFiles(const std::vector<std::string>& paths) {
    pendingFiles_.insert(pendingFiles_.end(), paths.begin(), paths.end());
    if (!busy_) openNextFiles();
}

void LibraryEditor::openNextFiles() {
    while (!busy_ && !pendingFiles_.empty()) {
        if (isLibraryName(pendingFiles_.front())) {
            const std::string path = pendingFiles_.front();
            pendingFiles_.erase(pendingFiles_.begin());
            openLibraryFile(path);
            continue;
        }
        std::vector<std::string> textures;
        while (!pendingFiles_.empty() && !isLibraryName(pendingFiles_.front())) {
            textures.push_back(pendingFiles_.front());
            pendingFiles_.erase(pendingFiles_.begin());
        }
        loadTextureFiles(textures);
    }
}

bool LibraryEditor::confirmDiscard() {
    return !changedSinceSaved() || confirmLosingChanges(host_, UnsavedQuestion, WindowCaption,
                                                        [this] { return saveLibraryChecked(); });
}

bool LibraryEditor::confirmClose() { return confirmDiscard(); }

void LibraryEditor::cancelWork() {
    if (!busy_) return;
    pendingFiles_.clear();
    host_.cancelWork();
}

int LibraryEditor::selectedForCommand(const char* caption) {
    const int p = selectionMark_;
    if (p >= 0 && p < library_.size()) return p;
    host_.showMessage(SelectFirst, caption, MessageIcon::Warning, true);
    return -1;
}

void LibraryEditor::newTexture() {
    if (!busy_) host_.openTextureEditor(*this, Texture{}, 0);
}

void LibraryEditor::editTexture() {
    if (busy_) return;
    const int p = selectedForCommand("Edit Texture");
    if (p < 0) return;
    host_.openTextureEditor(*this, library_.at(p), keyAt(p));
}

void LibraryEditor::saveTextureAsKvt() {
    if (busy_) return;
    const int p = selectedForCommand(SaveKvtTitle);
    if (p < 0) return;
    std::string path;
    if (!host_.chooseFileToSave({SaveKvtTitle, KvtFileFilter, false}, path)) return;
    auto copy = std::make_shared<Texture>(library_.at(p));
    const std::optional<WriteStatus> status =
        writeOffThread(host_, SaveKvtTitle,
                       [copy, path = withDefaultExtension(path, ".kvt")](const StopRequest& stop) {
                           return writeKvtFile(*copy, path, stop);
                       });
    if (status && reportWrite(host_, *status, CaptionWriteKvt, false)) {
        tellOfLongFile(host_, withDefaultExtension(path, ".kvt"), kvtFileLength(*copy), "KVT",
                       SaveKvtTitle, false);
    }
}

void LibraryEditor::exportTexturePng() {
    if (busy_) return;
    const int p = selectedForCommand(ExportPngTitle);
    if (p < 0) return;
    std::string path;
    if (!host_.chooseFileToSave({ExportPngTitle, PngFileFilter, false}, path)) return;
    auto image = std::make_shared<ImageBuffer>(library_.at(p).image);
    const std::optional<WriteStatus> status =
        writeOffThread(host_, ExportPngTitle,
                       [image, path = withDefaultExtension(path, ".png")](const StopRequest& stop) {
                           return writePngFile(*image, path, stop);
                       });
    if (status) reportWrite(host_, *status, CaptionWritePng, false);
}

// ---- undo

std::vector<Texture> LibraryEditor::exchange(int position, int count, std::vector<Texture> textures,
                                             std::vector<TextureKey>& keys) {
    ensureKeys();
    // The textures behind the range step aside while the range is taken out and refilled.
    const int size = library_.size();
    std::vector<Texture> removed;
    std::vector<Texture> behind;
    for (int i = position; i < position + count; ++i) removed.push_back(std::move(library_.at(i)));
    for (int i = position + count; i < size; ++i) behind.push_back(std::move(library_.at(i)));
    while (library_.size() > position) library_.removeAt(library_.size() - 1);
    for (Texture& texture : textures) library_.append() = std::move(texture);
    for (Texture& texture : behind) library_.append() = std::move(texture);

    const auto first = keys_.begin() + position;
    std::vector<TextureKey> removedKeys(first, first + count);
    keys_.erase(first, first + count);
    keys_.insert(keys_.begin() + position, keys.begin(), keys.end());
    keys = std::move(removedKeys);
    return removed;
}

void LibraryEditor::change(const std::string& label, int position, int count,
                           std::vector<Texture> textures, std::vector<TextureKey> keys, bool join) {
    const int added = static_cast<int>(textures.size());
    // Nothing taken and nothing put (Delete All of an empty library, an empty library opened
    // over an empty one): nothing to undo, and nothing changed that EXIT would have to ask about.
    if (count == 0 && added == 0) return;
    std::vector<Texture> removed = exchange(position, count, std::move(textures), keys);
    // The appended textures follow those the newest step put at the end.
    if (Step* newest = join ? history_.joinable() : nullptr) {
        newest->count += added;
        return;
    }
    Step step;
    step.label = label;
    step.position = position;
    step.count = added;
    step.textures = std::move(removed);
    step.keys = std::move(keys);
    history_.push(std::move(step));
}

// Doing a step again and undoing it are the same exchange: what the library holds at the
// step's place changes places with what the step holds.
void LibraryEditor::redoStep(Step& step) {
    if (step.kind == Step::Swap) {
        ensureKeys();
        const int p = step.position;
        std::swap(library_.at(p), library_.at(p + 1));
        std::swap(keys_[static_cast<std::size_t>(p)], keys_[static_cast<std::size_t>(p) + 1]);
        return;
    }
    const int count = static_cast<int>(step.textures.size());
    step.textures = exchange(step.position, step.count, std::move(step.textures), step.keys);
    step.count = count;
}

void LibraryEditor::takeStep(Step& step, bool) {
    const int sizeBefore = library_.size();
    const int shown = selectedSet_;
    redoStep(step);  // undoing is the same exchange
    // The set shown stays when every place it shows still holds its texture, in the version the
    // step leaves: the step swapped or replaced textures in place, or changed only places after
    // the set. Otherwise the textures shown moved, and the set follows as the commands' own
    // refresh does (the last set).
    const bool sameSize = library_.size() == sizeBefore;
    const bool changedAfterShown = shown >= 0 && step.position >= 4 * (shown + 1);
    refreshList();
    refreshSets();
    if (shown >= 0 && 4 * shown < library_.size() && (sameSize || changedAfterShown)) {
        selectedSet_ = shown;
    }
    refreshPanes();
    notifyListeners();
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
            const std::optional<DecodeStatus> status = kvl::loadTextureFile(
                added->paths[i], added->textures[i], stopWhenCancelled(control));
            if (!status) return false;
            added->statuses[i] = *status;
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
    const bool starts = !busy_;
    busy_ = true;
    if (starts) notifyListeners();  // the texture editors wait too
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
    const int count = library_.size();
    std::vector<Texture> copies;
    copies.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) copies.push_back(library_.at(i));
    return copies;
}

void LibraryEditor::endLongCommand() {
    busy_ = false;
    if (stateListener_) stateListener_();
    notifyListeners();
    if (!busy_ && !pendingFiles_.empty()) openNextFiles();
}

// The library held goes into the undo step, so that undoing the open brings it back.
void LibraryEditor::commitOpenedLibrary(TextureLibrary& opened) {
    std::vector<Texture> textures;
    std::vector<TextureKey> keys;
    for (int i = 0; i < opened.size(); ++i) {
        textures.push_back(std::move(opened.at(i)));
        keys.push_back(nextKey_++);
    }
    change("Open Library", 0, library_.size(), std::move(textures), std::move(keys));
    history_.markSaved();
    ++revision_;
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

// The files of one command are one undo step.
void LibraryEditor::commitAddedFiles(AddedFiles& added) {
    bool joined = false;  // a file before this one made the step
    for (std::size_t i = 0; i < added.paths.size(); ++i) {
        const DecodeStatus status = added.statuses[i];
        if (status == StatusOk) {
            std::vector<Texture> one;
            one.push_back(std::move(added.textures[i]));
            change("Add Texture", library_.size(), 0, std::move(one), {nextKey_++}, joined);
            joined = true;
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

TextureKey LibraryEditor::addEditedTexture(Texture texture) {
    if (busy_) return 0;
    std::vector<Texture> added;
    added.push_back(std::move(texture));
    const TextureKey key = nextKey_++;
    change("Add to Library", library_.size(), 0, std::move(added), {key});
    initialize();
    notifyListeners();
    return key;
}

bool LibraryEditor::applyEditedTexture(TextureKey key, Texture texture) {
    if (busy_) return false;
    const int p = positionOf(key);
    if (p < 0) return false;
    std::vector<Texture> applied;
    applied.push_back(std::move(texture));
    change("Apply to Library", p, 1, std::move(applied), {key});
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

void LibraryEditor::attachTextureEditor(TextureEditor* editor) {
    textureEditors_.push_back(editor);
}

void LibraryEditor::detachTextureEditor(TextureEditor* editor) {
    std::erase(textureEditors_, editor);
}

// A recovery copy between its steps: the library it held, decoded and then generated.
struct LibraryEditor::Restored {
    RecoveryCopy copy;
    TextureLibrary library;
};

void LibraryEditor::restoreRecovered(const RecoveryCopy& copy) {
    if (busy_) return;
    auto restored = std::make_shared<Restored>();
    restored->copy = copy;
    // A library that does not decode leaves the one read empty (the editors still come back).
    if (!copy.library.empty()) LibraryFile("", restored->library).decode(copy.library);
    std::vector<Texture*> textures;
    TextureLibrary& read = restored->library;
    const int count = read.size();
    for (int i = 0; i < count; ++i) textures.push_back(&read.at(i));
    generateThen(RestoreWorkTitle, std::move(textures), restored,
                 [this, restored] { commitRestored(*restored); });
}

void LibraryEditor::commitRestored(Restored& restored) {
    std::vector<Texture> textures;
    std::vector<TextureKey> keys;
    for (int i = 0; i < restored.library.size(); ++i) {
        textures.push_back(std::move(restored.library.at(i)));
        keys.push_back(nextKey_++);
    }
    change(RestoreWorkTitle, 0, library_.size(), std::move(textures), std::move(keys));
    if (restored.copy.libraryChanged) {
        history_.forgetSaved();
    } else {
        history_.markSaved();
    }
    ++revision_;
    initialize();
    endLongCommand();
    for (const RecoveredEditor& editor : restored.copy.editors) {
        Texture texture;
        TextureFile file("", texture);
        if (file.decode(editor.description) != StatusOk) continue;
        const TextureKey origin = editor.libraryPosition >= 0 ? keyAt(editor.libraryPosition) : 0;
        host_.openRecoveredTextureEditor(*this, texture, origin, editor.fileName);
    }
}

void LibraryEditor::notifyListeners() {
    ++revision_;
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
