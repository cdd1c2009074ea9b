#include "editor/texture_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "editor/format_text.h"
#include "editor/texture_files.h"
#include "engine/filters/kernel_filters.h"
#include "engine/layer_fields.h"
#include "engine/pipeline.h"
#include "engine/windows1252.h"
#include "files/library_file.h"
#include "files/status.h"
#include "files/texture_file.h"

namespace kvl {

namespace {

constexpr const char* Caption = "Texture Editor";
constexpr const char* OpenTitle = "Texture Editor: Open KVT";
constexpr const char* SaveAsTitle = "Texture Editor: Save KVT As";
constexpr const char* ExportTitle = "Texture Editor: Export PNG";
// The titles of the file work's progress dialog, as the menu names the commands.
constexpr const char* OpenWorkTitle = "Open KVT";
constexpr const char* SaveWorkTitle = "Save KVT";
constexpr const char* ExportWorkTitle = "Export PNG";
constexpr const char* TooManyLayers = "A texture holds at most 255 layers.";
constexpr const char* OriginGone =
    "The texture this editor was opened from is no longer in the library.";
constexpr const char* LibraryBusy =
    "The library is busy with other work. Try again once it has finished.";

// Collects the fields of a layer's block into the form, with their ranges and names.
struct FormBuilder {
    LayerForm& form;

    bool field(const char* name, int value) { return add(name, value, 0, 255); }
    bool word(const char* name, int value) { return add(name, value, 0, 65535); }
    bool weights(const char* name, const std::int8_t (&kernel)[9]) {
        for (int i = 0; i < 9; ++i) {
            FormField f;
            f.name = std::string(name) + '[' + std::to_string(i) + ']';
            f.control = FormControl::Weight;
            f.value = kernel[i];
            f.minimum = -128;
            f.maximum = 127;
            form.fields.push_back(std::move(f));
        }
        return true;
    }

    bool add(const char* name, int value, int minimum, int maximum) {
        FormField f;
        f.name = name;
        f.value = value;
        f.minimum = minimum;
        f.maximum = maximum;
        if (const FieldMeaning* meaning = fieldMeaning(name)) {
            if (meaning->role == FieldRole::Derived) return true;
            f.minimum = meaning->minimum;
            f.maximum = meaning->maximum;
            if (meaning->role == FieldRole::Choice) {
                f.control = FormControl::Choice;
                for (std::size_t i = 0; i < meaning->valueNames.size(); ++i) {
                    f.choices.emplace_back(meaning->minimum + static_cast<int>(i),
                                           meaning->valueNames[i]);
                }
            }
            if (meaning->role == FieldRole::ColourRed) {
                std::string label = name;
                label.erase(label.find("Red"), 3);
                form.colours.push_back({label + " colour", form.fields.size()});
            }
        }
        widenToHold(f);
        form.fields.push_back(std::move(f));
        return true;
    }

    // A value read from a file may lie outside the range that means something; the form shows
    // it as it is rather than changing it.
    static void widenToHold(FormField& f) {
        f.minimum = std::min(f.minimum, f.value);
        f.maximum = std::max(f.maximum, f.value);
        if (f.control != FormControl::Choice) return;
        const bool named = std::any_of(f.choices.begin(), f.choices.end(),
                                       [&](const auto& choice) { return choice.first == f.value; });
        if (!named) {
            const auto at =
                std::find_if(f.choices.begin(), f.choices.end(),
                             [&](const auto& choice) { return choice.first > f.value; });
            f.choices.insert(at, {f.value, std::to_string(f.value)});
        }
    }
};

// Sets the field of the given name, its value cut to the field's width.
struct FieldSetter {
    std::string_view name;
    int value;
    bool found = false;

    bool field(const char* fieldName, std::uint8_t& byte) {
        if (name != fieldName) return true;
        const FieldMeaning* meaning = fieldMeaning(fieldName);
        if (meaning == nullptr || meaning->role != FieldRole::Derived) {
            byte = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
            found = true;
        }
        return false;
    }
    bool word(const char* fieldName, std::uint16_t& word) {
        if (name != fieldName) return true;
        word = static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
        found = true;
        return false;
    }
    bool weights(const char* fieldName, std::int8_t (&kernel)[9]) {
        const std::size_t length = std::strlen(fieldName);
        if (name.size() != length + 3 || name.substr(0, length) != fieldName ||
            name[length] != '[' || name[length + 2] != ']' || name[length + 1] < '0' ||
            name[length + 1] > '8') {
            return true;
        }
        kernel[name[length + 1] - '0'] = static_cast<std::int8_t>(std::clamp(value, -128, 127));
        found = true;
        return false;
    }
};

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text a text layer draws: its stored bytes up to the first zero byte.
std::string storedText(const TextParams& text) {
    const std::size_t stored = text.textLength >= 2 ? std::size_t{text.textLength} - 1 : 0;
    return std::string(text.textString, strnlen(text.textString, stored));
}

}  // namespace

std::string kindTitle(LayerKind kind) {
    const char* name = layerKindName(kind);
    if (name == nullptr) return formatText("Kind %d", kindCode(kind));
    std::string title;
    for (const char* c = name; *c; ++c) {
        if (c != name && *c >= 'A' && *c <= 'Z') title += ' ';
        title += *c;
    }
    return title;
}

const std::vector<KindGroup>& kindGroups() {
    static const std::vector<KindGroup> groups = [] {
        std::vector<KindGroup> made = {{"Generators", {}}, {"Filters", {}}, {"Kernels", {}}};
        for (const LayerKindEntry& entry : LayerKinds) {
            const LayerKind kind = entry.kind;
            const bool kernel = builtInKernel(kind) != nullptr || kind == LayerKind::Convolution;
            made[!isFilter(kind) ? 0 : kernel ? 2 : 1].kinds.push_back(kind);
        }
        return made;
    }();
    return groups;
}

TextureEditor::TextureEditor(EditorHost& host, LibraryEditor* library, const Texture& texture,
                             TextureKey origin, std::string fileName)
    : host_(host), library_(library), origin_(origin), fileName_(std::move(fileName)) {
    texture_.setSize(texture.image.width, texture.image.height);
    texture_.layers = texture.layers;
    texture_.layerCount = static_cast<std::int32_t>(texture_.layers.size());
    selected_ = texture_.layerCount - 1;
    if (library_ != nullptr) library_->attachTextureEditor(this);
}

TextureEditor::~TextureEditor() {
    if (library_ != nullptr) library_->detachTextureEditor(this);
}

void TextureEditor::recover(const std::string& fileName) {
    fileName_ = fileName;
    history_.forgetSaved();
}

std::string TextureEditor::name() const {
    if (!fileName_.empty()) return baseName(fileName_);
    if (library_ != nullptr && origin_ != 0) {
        const int position = library_->positionOf(origin_);
        if (position >= 0) return formatText("Texture %d", position);
    }
    return "untitled";
}

std::string TextureEditor::title() const { return "Texture Editor - " + name(); }

bool TextureEditor::modified() const {
    if (history_.changedSinceSaved()) return true;
    if (!keptInLibrary_ || library_ == nullptr) return false;
    // Kept by Add or Apply: only as long as the library still holds it (an undo in the main
    // window, or a delete, takes it out of every file).
    const int position = library_->positionOf(origin_);
    if (position < 0) return true;
    const Texture& held = library_->library().at(position);
    return held.image.width != texture_.image.width || held.image.height != texture_.image.height ||
           held.layers != texture_.layers;
}

bool TextureEditor::canApply() const {
    return canAddToLibrary() && origin_ != 0 && library_->positionOf(origin_) >= 0;
}

bool TextureEditor::canAddToLibrary() const { return library_ != nullptr && !library_->busy(); }

std::size_t TextureEditor::descriptionBytes() const {
    TextureFile file("", const_cast<Texture&>(texture_));
    file.encode();
    return file.cursor;
}

// A description of one layer is the header, the size codes and the count before the record.
std::size_t TextureEditor::selectedLayerBytes() const {
    if (selected_ < 0) return 0;
    Texture one;
    one.layers.push_back(texture_.layer(selected_));
    one.layerCount = 1;
    TextureFile file("", one);
    file.encode();
    return file.cursor - 5;
}

std::string TextureEditor::statusText() const {
    std::string status = formatText("%d x %d", texture_.image.width, texture_.image.height);
    status += " | " + std::to_string(descriptionBytes()) + " bytes";
    if (selected_ >= 0) status += ", layer " + std::to_string(selectedLayerBytes());
    if (lastMilliseconds_ >= 0) {
        char time[32];
        std::snprintf(time, sizeof time, " | %.1f ms", lastMilliseconds_);
        status += time;
    }
    status += " | library ";
    if (libraryTooLarge_) {
        status += "over 255 textures";
    } else if (librarySize_) {
        status += std::to_string(librarySize_->rawBytes) + " bytes, LZMA ";
        status +=
            librarySize_->lzmaBytes ? std::to_string(librarySize_->lzmaBytes) : std::string("?");
    } else {
        status += "...";
    }
    return status;
}

// ---- the layer stack

std::vector<std::string> TextureEditor::layerRows() const {
    std::vector<std::string> rows;
    for (int i = texture_.layerCount - 1; i >= 0; --i) {
        const Layer& layer = texture_.layer(i);
        std::string row = kindTitle(layer.kind);
        if (!isFilter(layer.kind)) {
            const char* blend = blendModeName(layer.blendMode);
            row += ", ";
            row += blend ? std::string(blend) : formatText("blend %d", layer.blendMode);
            row += formatText(", %d", layer.intensity);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

int TextureEditor::rowOfLayer(int layer) const {
    return layer < 0 || layer >= texture_.layerCount ? -1 : texture_.layerCount - 1 - layer;
}

int TextureEditor::layerOfRow(int row) const {
    return row < 0 || row >= texture_.layerCount ? -1 : texture_.layerCount - 1 - row;
}

void TextureEditor::selectLayer(int layer) {
    if (layer < 0 || layer >= texture_.layerCount) return;
    endMerge();
    selected_ = layer;
    textMessage_.clear();
}

bool TextureEditor::canAddLayer() const { return texture_.layerCount < MaxLayers; }

void TextureEditor::addLayer(LayerKind kind) {
    if (!canAddLayer()) {
        host_.showMessage(TooManyLayers, Caption, MessageIcon::Warning, true);
        return;
    }
    record("Add " + kindTitle(kind), {}, [&] {
        const int at = selected_ + 1;
        texture_.layers.insert(texture_.layers.begin() + at, newLayer(kind));
        selected_ = at;
    });
}

void TextureEditor::removeLayer() {
    if (selected_ < 0) return;
    const int i = selected_;
    record("Remove " + kindTitle(texture_.layer(i).kind), {}, [&] {
        texture_.layers.erase(texture_.layers.begin() + i);
        // The layer below takes its row; the bottom layer's place goes to the one above.
        const int count = static_cast<int>(texture_.layers.size());
        selected_ = count == 0 ? -1 : std::max(0, i - 1);
    });
}

void TextureEditor::duplicateLayer() {
    if (selected_ < 0) return;
    if (!canAddLayer()) {
        host_.showMessage(TooManyLayers, Caption, MessageIcon::Warning, true);
        return;
    }
    const int i = selected_;
    record("Duplicate " + kindTitle(texture_.layer(i).kind), {}, [&] {
        const Layer copy = texture_.layer(i);
        texture_.layers.insert(texture_.layers.begin() + i + 1, copy);
        selected_ = i + 1;
    });
}

void TextureEditor::moveLayerUp() {
    if (selected_ < 0 || selected_ + 1 >= texture_.layerCount) return;
    moveLayer(selected_, selected_ + 1);
}

void TextureEditor::moveLayerDown() {
    if (selected_ <= 0) return;
    moveLayer(selected_, selected_ - 1);
}

void TextureEditor::moveLayer(int from, int to) {
    const int count = texture_.layerCount;
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    const char* direction = to > from ? " up" : " down";
    record("Move " + kindTitle(texture_.layer(from).kind) + direction, {}, [&] {
        const Layer moved = texture_.layer(from);
        texture_.layers.erase(texture_.layers.begin() + from);
        texture_.layers.insert(texture_.layers.begin() + to, moved);
        selected_ = to;
    });
}

void TextureEditor::setSize(int width, int height) {
    const auto isSide = [](int side) {
        return std::find(std::begin(TextureSides), std::end(TextureSides), side) !=
               std::end(TextureSides);
    };
    if (!isSide(width) || !isSide(height)) return;
    record("Change size", {}, [&] {
        if (width != texture_.image.width || height != texture_.image.height) {
            texture_.setSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
        }
    });
}

// ---- the form

LayerForm TextureEditor::form() const {
    LayerForm form;
    if (selected_ < 0) return form;
    const Layer& layer = texture_.layer(selected_);
    form.layer = selected_;
    form.kind = layer.kind;
    form.title = kindTitle(layer.kind);
    FormBuilder builder{form};
    if (!isFilter(layer.kind)) {
        FormField blend;
        blend.name = "blendMode";
        blend.control = FormControl::Choice;
        blend.value = static_cast<int>(layer.blendMode);
        blend.minimum = 0;
        blend.maximum = static_cast<int>(std::size(BlendModes)) - 1;
        for (const BlendModeEntry& entry : BlendModes) {
            blend.choices.emplace_back(static_cast<int>(entry.mode), entry.name);
        }
        FormBuilder::widenToHold(blend);
        form.fields.push_back(std::move(blend));
        builder.add("intensity", layer.intensity, 0, 255);
    }
    visitBlockFields(layer, builder);
    if (layer.kind == LayerKind::Text) {
        form.hasText = true;
        form.text = windows1252ToUtf8(storedText(layer.text));
    }
    return form;
}

void TextureEditor::assignField(const std::string& name, int value) {
    Layer& layer = texture_.layer(selected_);
    if (name == "intensity" || name == "blendMode") {
        if (isFilter(layer.kind)) return;
        const auto byte = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
        if (name == "intensity") {
            layer.intensity = byte;
        } else {
            layer.blendMode = static_cast<BlendMode>(byte);
        }
        return;
    }
    FieldSetter setter{name, value};
    visitBlockFields(layer, setter);
}

void TextureEditor::setField(const std::string& name, int value) {
    if (selected_ < 0) return;
    const std::string key = std::to_string(selected_) + '/' + name;
    record("Change " + name, key, [&] { assignField(name, value); });
}

void TextureEditor::setFields(const std::vector<std::pair<std::string, int>>& values,
                              const std::string& label) {
    if (selected_ < 0) return;
    endMerge();
    record(label, {}, [&] {
        for (const auto& [name, value] : values) assignField(name, value);
    });
}

void TextureEditor::endMerge() { mergeOpen_ = false; }

bool TextureEditor::setText(const std::string& utf8) {
    if (selected_ < 0 || texture_.layer(selected_).kind != LayerKind::Text) return false;
    const Windows1252Text converted = utf8ToWindows1252(utf8);
    if (!converted.ok) {
        textMessage_ = converted.refused.empty()
                           ? std::string("The text is not valid UTF-8.")
                           : "Only Western European (Windows-1252) characters can be drawn; \"" +
                                 converted.refused + "\" is not one of them.";
        return false;
    }
    if (converted.bytes.size() > MaxTextBytes) {
        textMessage_ = formatText("A text holds at most %d characters.", MaxTextBytes);
        return false;
    }
    textMessage_.clear();
    const std::string key = std::to_string(selected_) + "/textString";
    record("Change text", key, [&] {
        TextParams& text = texture_.layer(selected_).text;
        std::memset(text.textString, 0, sizeof text.textString);
        std::memcpy(text.textString, converted.bytes.data(), converted.bytes.size());
        const std::size_t n = converted.bytes.size();
        text.textLength = static_cast<std::uint8_t>(n == 0 ? 0 : n + 1);
    });
    return true;
}

// ---- undo

TextureEditor::Description TextureEditor::describe() const {
    return {texture_.image.width, texture_.image.height, texture_.layers};
}

void TextureEditor::restore(const Description& description, int selected) {
    if (description.width != texture_.image.width || description.height != texture_.image.height) {
        texture_.setSize(description.width, description.height);
    }
    texture_.layers = description.layers;
    texture_.layerCount = static_cast<std::int32_t>(texture_.layers.size());
    selected_ = std::clamp(selected, -1, texture_.layerCount - 1);
    if (selected_ < 0 && texture_.layerCount > 0) selected_ = texture_.layerCount - 1;
    textMessage_.clear();
    ++revision_;
}

template <typename Change>
void TextureEditor::record(const std::string& label, const std::string& mergeKey, Change change) {
    Description before = describe();
    const int selectedBefore = selected_;
    change();
    texture_.layerCount = static_cast<std::int32_t>(texture_.layers.size());
    Description after = describe();
    if (after == before) return;
    ++revision_;
    Step* last = history_.joinable();
    if (!mergeKey.empty() && mergeOpen_ && last && last->mergeKey == mergeKey) {
        last->after = std::move(after);
        last->selectedAfter = selected_;
    } else {
        history_.push(
            {label, std::move(before), std::move(after), selectedBefore, selected_, mergeKey});
    }
    mergeOpen_ = !mergeKey.empty();
}

void TextureEditor::undo() {
    if (!canUndo()) return;
    endMerge();
    const Step& step = history_.stepBack();
    restore(step.before, step.selectedBefore);
}

void TextureEditor::redo() {
    if (!canRedo()) return;
    endMerge();
    const Step& step = history_.stepForward();
    restore(step.after, step.selectedAfter);
}

void TextureEditor::markKept() {
    endMerge();
    history_.markSaved();
}

// ---- the preview

int TextureEditor::effectiveLayerCount() const {
    return upToSelected_ && selected_ >= 0 ? selected_ + 1 : texture_.layerCount;
}

std::optional<PreviewRequest> TextureEditor::takePreviewRequest() {
    const Requested now{revision_, libraryRevision_, effectiveLayerCount()};
    if (requested_ && requested_->revision == now.revision &&
        requested_->libraryRevision == now.libraryRevision && requested_->layers == now.layers) {
        return std::nullopt;
    }
    requested_ = now;
    PreviewRequest request;
    request.id = ++nextRequest_;
    request.revision = revision_;
    request.fullStack = now.layers == texture_.layerCount;
    request.texture = stackCopy(now.layers);
    EncodeStatus status = EncodeStatus::Ok;
    if (library_ != nullptr) {
        status = library_->libraryBytesWith(origin_, texture_, request.libraryBytes);
    } else {
        const Texture* only[] = {&texture_};
        status = encodeLibraryBytes(only, request.libraryBytes);
    }
    libraryTooLarge_ = status != EncodeStatus::Ok;
    return request;
}

bool TextureEditor::acceptPreview(PreviewResult result) {
    if (result.id <= shownId_) return false;
    shownId_ = result.id;
    shownRevision_ = result.revision;
    shownFull_ = result.fullStack;
    lastMilliseconds_ = result.milliseconds;
    picture_ = panePicture(result.image);
    shownImage_ = std::move(result.image);
    return true;
}

void TextureEditor::acceptLibrarySize(const LibrarySizeResult& size) {
    if (librarySize_ && size.id < librarySize_->id) return;
    librarySize_ = size;
}

bool TextureEditor::previewCurrent() const {
    return requested_ && shownId_ == nextRequest_ && requested_->revision == revision_ &&
           requested_->layers == effectiveLayerCount();
}

void TextureEditor::setZoom(int zoom) {
    if (zoom == ZoomFit ||
        std::find(std::begin(ZoomFactors), std::end(ZoomFactors), zoom) != std::end(ZoomFactors)) {
        zoom_ = zoom;
    }
}

void TextureEditor::wheelZoom(int steps, double fitScale) {
    double scale = zoom_ == ZoomFit ? fitScale : zoom_;
    int chosen = zoom_;
    for (; steps > 0; --steps) {
        const int* next = std::find_if(std::begin(ZoomFactors), std::end(ZoomFactors),
                                       [&](int f) { return f > scale + 1e-9; });
        if (next == std::end(ZoomFactors)) break;
        chosen = *next;
        scale = *next;
    }
    for (; steps < 0; ++steps) {
        int smaller = 0;
        for (int f : ZoomFactors) {
            if (f < scale - 1e-9) smaller = f;
        }
        if (smaller == 0) break;
        chosen = smaller;
        scale = smaller;
    }
    zoom_ = chosen;
}

std::string TextureEditor::pixelText(int x, int y) const {
    const int w = shownImage_.width;
    const int h = shownImage_.height;
    if (picture_.empty() || w <= 0 || h <= 0) return {};
    const int copies = tile_ ? 3 : 1;
    if (x < 0 || y < 0 || x >= copies * w || y >= copies * h) return {};
    x %= w;
    y %= h;
    // Row y of the picture is stored row h-1-y; the stored bytes are read as rows of w
    // pixels, while the pixel numbering of the generators runs in lines of h pixels.
    const std::size_t k = std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x);
    if (3 * k + 2 >= shownImage_.pixels.size()) return {};
    const std::uint8_t* rgb = &shownImage_.pixels[3 * k];
    return formatText("u %d, v %d: RGB %d %d %d", k / std::size_t(h), k % std::size_t(h), rgb[0],
                      rgb[1], rgb[2]);
}

Texture TextureEditor::stackCopy(int layers) const {
    Texture copy;
    copy.setSize(texture_.image.width, texture_.image.height);
    copy.layers.assign(texture_.layers.begin(), texture_.layers.begin() + layers);
    copy.layerCount = layers;
    return copy;
}

Texture TextureEditor::generatedCopy() const {
    Texture copy = stackCopy(texture_.layerCount);
    if (shownId_ != 0 && shownFull_ && shownRevision_ == revision_) {
        copy.image = shownImage_;
    } else {
        generate(copy);
    }
    return copy;
}

// ---- commands

bool TextureEditor::confirmDiscard() {
    if (!modified()) return true;
    const std::string question =
        "The texture \"" + name() + "\" has changes that are not saved. Save them?";
    return confirmLosingChanges(host_, question, Caption, [this] { return saveKvt(); });
}

bool TextureEditor::confirmClose() { return confirmDiscard(); }

void TextureEditor::openKvt() {
    if (!confirmDiscard()) return;
    std::vector<std::string> paths;
    if (!host_.chooseFilesToOpen({OpenTitle, KvtFileFilter, false}, paths) || paths.empty()) {
        return;
    }
    // Read off the window's thread: the file may be slow or a FIFO that never delivers. The
    // work owns what it fills, since a read that does not stop is left to end on its own.
    struct Read {
        std::string path;
        Texture scratch;
        DecodeStatus status = StatusNotOpened;
    };
    auto read = std::make_shared<Read>();
    read->path = paths.front();
    LongWork work;
    work.title = OpenWorkTitle;
    work.run = [read](WorkControl& control) {
        if (control.cancelled()) return false;
        read->status = TextureFile(read->path, read->scratch).load();
        return true;
    };
    if (!host_.runWorkAndWait(std::move(work))) return;
    if (read->status != StatusOk) {
        host_.showMessage(decodeStatusMessage(read->status), CaptionLoadKvt, MessageIcon::Error,
                          true);
        return;
    }
    const Texture& scratch = read->scratch;
    fileName_ = read->path;
    origin_ = 0;
    keptInLibrary_ = false;
    history_.reset();
    mergeOpen_ = false;
    restore({scratch.image.width, scratch.image.height, scratch.layers}, scratch.layerCount - 1);
}

// Written off the window's thread, as a FIFO without a reader would hold the write forever.
std::optional<WriteStatus> TextureEditor::writeAsWork(const char* title,
                                                      std::shared_ptr<Texture> texture,
                                                      bool generateFirst, const std::string& path,
                                                      bool png) {
    return writeOffThread(host_, title, [texture, generateFirst, path, png] {
        if (generateFirst) generate(*texture);
        return png ? writePngFile(texture->image, path) : writeKvtFile(*texture, path);
    });
}

bool TextureEditor::writeKvt(const std::string& path) {
    auto copy = std::make_shared<Texture>(stackCopy(texture_.layerCount));
    const std::optional<WriteStatus> status = writeAsWork(SaveWorkTitle, copy, false, path, false);
    if (!status || !reportWrite(host_, *status, CaptionWriteKvt, true)) return false;
    fileName_ = path;
    keptInLibrary_ = false;
    markKept();
    return true;
}

bool TextureEditor::saveKvt() {
    if (fileName_.empty()) return saveKvtAs();
    return writeKvt(fileName_);
}

bool TextureEditor::saveKvtAs() {
    std::string path;
    if (!host_.chooseFileToSave({SaveAsTitle, KvtFileFilter, false}, path)) return false;
    return writeKvt(withDefaultExtension(path, ".kvt"));
}

void TextureEditor::exportPng() {
    std::string path;
    if (!host_.chooseFileToSave({ExportTitle, PngFileFilter, false}, path)) return;
    // The picture shown when it is that of the description as it stands; else made with the
    // write, off the window's thread too.
    auto copy = std::make_shared<Texture>(stackCopy(texture_.layerCount));
    const bool shown = shownId_ != 0 && shownFull_ && shownRevision_ == revision_;
    if (shown) copy->image = shownImage_;
    const std::optional<WriteStatus> status =
        writeAsWork(ExportWorkTitle, copy, !shown, withDefaultExtension(path, ".png"), true);
    if (status) reportWrite(host_, *status, CaptionWritePng, true);
}

void TextureEditor::addToLibrary() {
    if (library_ == nullptr) return;
    if (library_->busy()) {
        host_.showMessage(LibraryBusy, "Add to Library", MessageIcon::Warning, true);
        return;
    }
    // From now on the editor's texture is that one: Apply updates it, a further Add adds
    // another copy.
    origin_ = library_->addEditedTexture(generatedCopy());
    keptInLibrary_ = true;
    markKept();
}

void TextureEditor::applyToLibrary() {
    if (library_ != nullptr && library_->busy()) {
        host_.showMessage(LibraryBusy, "Apply to Library", MessageIcon::Warning, true);
        return;
    }
    if (!canApply()) {
        host_.showMessage(OriginGone, "Apply to Library", MessageIcon::Warning, true);
        return;
    }
    library_->applyEditedTexture(origin_, generatedCopy());
    keptInLibrary_ = true;
    markKept();
}

}  // namespace kvl
