/*
 * Holds one texture description being edited, a stack of layers, and the commands that change it,
 * save it and put it into the library. Edits to the stack, fields, size and switches run inside
 * record(), which compares snapshots from before and after and pushes an undo step when they
 * differ. A recorded change or a restored state raises revision_, and the preview, the export and
 * the library commands compare that number to tell whether the picture shown still belongs to the
 * description. off_ has one entry per layer, so code that inserts, erases or moves in
 * texture_.layers must do the same in off_. The form is built anew from the selected layer on each
 * request, and edits come back by field name. File reads and writes go through the host as long
 * work, and library_ may be null.
 */
#include "editor/texture_editor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#include "editor/format_text.h"
#include "editor/texture_files.h"
#include "engine/filters/kernel_filters.h"
#include "engine/format_version.h"
#include "engine/layer_fields.h"
#include "engine/pipeline.h"
#include "engine/windows1252.h"
#include "files/library_file.h"
#include "files/status.h"
#include "files/text_form.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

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
// Shown in a dialog by duplicateLayer() and insertLayers(), but handed back as the notice text by
// pastingText().
constexpr const char* TooManyLayers = "A texture holds at most 255 layers.";
constexpr const char* OriginGone =
    "The texture this editor was opened from is no longer in the library.";
constexpr const char* LibraryBusy =
    "The library is busy with other work. Try again once it has finished.";

// The words of a field: its label (with the channel for one of a triple) and its tooltip,
// which ends with the name the text form uses.
void describeField(FormField& f, const FieldMeaning& meaning, const char* channel) {
    f.label = meaning.label;
    if (channel != nullptr) f.label += std::string(" (") + channel + ')';
    // The name in brackets has to stay last: add() and form() look for the last " (" to replace
    // the name or to insert text before it.
    f.tooltip = std::string(meaning.tooltip) + " (" + meaning.name + ')';
}

// Collects the fields of a layer's block into the form, with their ranges and names.
struct FormBuilder {
    // The form being filled. Triples and colours refer to its fields by index, so fields are
    // appended and not reordered.
    LayerForm& form;
    int channel = -1;  // 0..2 within a triple

    // The full width of a byte is where the range starts; add() replaces it when the field has a
    // meaning with a range of its own.
    bool field(const char* name, int value) { return add(name, value, 0, 255); }
    bool word(const char* name, int value) { return add(name, value, 0, 65535); }
    // Nine weights become nine fields named name[0] to name[8], the spelling that
    // FieldSetter::weights() takes apart again.
    bool weights(const char* name, const std::int8_t (&kernel)[9]) {
        for (int i = 0; i < 9; ++i) {
            FormField f;
            f.name = std::string(name) + '[' + std::to_string(i) + ']';
            f.control = FormControl::Weight;
            f.value = kernel[i];
            f.minimum = -128;
            f.maximum = 127;
            if (const FieldMeaning* meaning = fieldMeaning(name)) {
                describeField(f, *meaning, nullptr);
                // The index runs row by row: i = 5 gives row 5 / 3 + 1 = 2 and column 5 % 3 + 1 =
                // 3.
                f.label += formatText(" (row %d, column %d)", i / 3 + 1, i % 3 + 1);
            }
            form.fields.push_back(std::move(f));
        }
        // The weights bypass add(): they belong to no triple, and a signed byte cannot lie outside
        // -128..127, so there is nothing to widen.
        return true;
    }

    // Appends one field. A block's field is looked up first, then one of the layer's own, such as
    // intensity. A name without a meaning still gets a field, with an empty label and the range
    // passed in.
    bool add(const char* name, int value, int minimum, int maximum) {
        FormField f;
        f.name = name;
        f.value = value;
        f.minimum = minimum;
        f.maximum = maximum;
        const FieldMeaning* meaning = fieldMeaning(name);
        if (meaning == nullptr) meaning = layerFieldMeaning(name);
        if (meaning != nullptr) {
            // A derived value gets no row, and FieldSetter::field() does not write it either.
            // Leaving here also keeps it from advancing the channel of an open triple.
            if (meaning->role == FieldRole::Derived) return true;
            static constexpr const char* Channels[] = {"red", "green", "blue"};
            if (meaning->tripleFirst) {
                channel = 0;
                // The red field is not appended yet, so the present size of the list is the index
                // it will get. Green and blue are expected at the two indices after it.
                form.triples.push_back({meaning->label,
                                        std::string(meaning->tooltip) + " (" + name + ')',
                                        form.fields.size(), false});
            }
            describeField(f, *meaning, channel >= 0 ? Channels[channel] : nullptr);
            // The channel goes 0, 1, 2, and the step to 3 closes the triple. The blue field is not
            // in the list yet at this point, which is why its value is taken from the parameter
            // and not from fields[red + 2].
            if (channel >= 0 && ++channel == 3) {
                channel = -1;
                FormTriple& triple = form.triples.back();
                const auto& fields = form.fields;
                triple.equal = fields[triple.red].value == fields[triple.red + 1].value &&
                               fields[triple.red].value == value;
                // The linked row sets all three: its tooltip names them all.
                const std::size_t named = triple.tooltip.rfind(" (");
                // Cuts off the red field's name that was put there when the triple was opened,
                // before the list of three names takes its place.
                if (named != std::string::npos) triple.tooltip.resize(named);
                triple.tooltip += " (" + fields[triple.red].name + ", " +
                                  fields[triple.red + 1].name + ", " + name + ')';
            }
            f.minimum = meaning->minimum;
            f.maximum = meaning->maximum;
            if (meaning->role == FieldRole::Choice) {
                f.control = FormControl::Choice;
                // The codes of a choice run without gaps from the minimum: with minimum 1 and
                // three names they are 1, 2 and 3.
                for (std::size_t i = 0; i < meaning->valueNames.size(); ++i) {
                    f.choices.emplace_back(meaning->minimum + static_cast<int>(i),
                                           meaning->valueNames[i]);
                }
            }
            if (meaning->role == FieldRole::ColourRed) {
                // As with a triple, the size before the append is the index of the red field.
                form.colours.push_back({meaning->label, form.fields.size()});
            }
        }
        // Comes after the range and the choices are set, since it may extend both.
        widenToHold(f);
        form.fields.push_back(std::move(f));
        return true;
    }

    // A value read from a file may lie outside the range that means something; the form shows
    // it as it is rather than changing it.
    static void widenToHold(FormField& f) {
        // With a range of 0..10 and a stored 200 the maximum becomes 200, so a control built on
        // this range can hold the value.
        f.minimum = std::min(f.minimum, f.value);
        f.maximum = std::max(f.maximum, f.value);
        if (f.control != FormControl::Choice) return;
        const bool named = std::any_of(f.choices.begin(), f.choices.end(),
                                       [&](const auto& choice) { return choice.first == f.value; });
        if (!named) {
            // A code without a name gets an entry labelled with its number, put before the first
            // greater code so that the list stays in order. With codes 0, 1, 2 and the value 9 it
            // goes to the end.
            const auto at =
                std::find_if(f.choices.begin(), f.choices.end(),
                             [&](const auto& choice) { return choice.first > f.value; });
            // Tooltips run parallel to the choices, so the new one goes to the same offset. This
            // must come first: inserting into the choices makes the iterator `at` invalid. Only
            // the blend mode's field fills in tooltips, hence the wording.
            if (!f.choiceTooltips.empty()) {
                f.choiceTooltips.insert(f.choiceTooltips.begin() + (at - f.choices.begin()),
                                        "A code without a mode: blends to 0");
            }
            f.choices.insert(at, {f.value, std::to_string(f.value)});
        }
    }
};

// Sets the field of the given name, its value cut to the field's width.
struct FieldSetter {
    // The name to look for, as the form spells it. The view does not own its characters, so the
    // string behind it has to outlive the visit.
    std::string_view name;
    int value;
    bool found = false;

    // Returns true for a field of another name, false once the name has matched.
    bool field(const char* fieldName, std::uint8_t& byte) {
        if (name != fieldName) return true;
        const FieldMeaning* meaning = fieldMeaning(fieldName);
        if (meaning == nullptr || meaning->role != FieldRole::Derived) {
            // Clamped before the cast: 300 is stored as 255, where the bare cast would give 300 -
            // 256 = 44.
            byte = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
            found = true;
        }
        // A derived field whose name matches ends up here too, with its byte left as it was.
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
        // Accepts exactly the field's name followed by one digit from 0 to 8 in brackets. For a
        // field "k", "k[4]" has size 1 + 3 and its digit at index 2. The size is tested first, so
        // the later indices stay inside the name.
        if (name.size() != length + 3 || name.substr(0, length) != fieldName ||
            name[length] != '[' || name[length + 2] != ']' || name[length + 1] < '0' ||
            name[length + 1] > '8') {
            return true;
        }
        // The digit picks the weight, and the value is cut to a signed byte: 200 becomes 127.
        kernel[name[length + 1] - '0'] = static_cast<std::int8_t>(std::clamp(value, -128, 127));
        found = true;
        return false;
    }
};

// The seed fields of a layer, in record order, with their ranges.
struct SeedCollector {
    // One seed, reached through a pointer into the visited layer: set() changes that layer
    // directly, so the layer must stay in place while the seeds are in use.
    struct Seed {
        std::string_view name;
        std::uint8_t* byte = nullptr;
        std::uint16_t* word = nullptr;
        int minimum = 0;
        int maximum = 255;
        bool tripleFirst = false;
        // One of the two pointers must be set, as field() and word() see to; without a byte the
        // word is read unasked.
        int value() const { return byte ? *byte : *word; }
        // Does not clamp: the caller passes a value that is already inside the seed's range.
        void set(int v) {
            if (byte) *byte = static_cast<std::uint8_t>(v);
            if (word) *word = static_cast<std::uint16_t>(v);
        }
    };
    std::vector<Seed> seeds;

    bool field(const char* name, std::uint8_t& byte) { return add({name, &byte, nullptr, 0, 255}); }
    bool word(const char* name, std::uint16_t& word) {
        return add({name, nullptr, &word, 0, 65535});
    }
    // Kernel weights are not collected as seeds.
    bool weights(const char*, std::int8_t (&)[9]) { return true; }
    bool add(Seed seed) {
        const FieldMeaning* meaning = fieldMeaning(seed.name);
        // Keeps just the fields whose meaning marks them as seeds. The range of the meaning then
        // replaces the full width of the byte or word that was passed in.
        if (meaning == nullptr || !meaning->seed) return true;
        seed.minimum = meaning->minimum;
        seed.maximum = meaning->maximum;
        seed.tripleFirst = meaning->tripleFirst;
        seeds.push_back(seed);
        return true;
    }
};

std::string baseName(const std::string& path) {
    // "a/b.kvt" gives "b.kvt", a path without a slash is returned whole, and one that ends in a
    // slash gives an empty name.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text a text layer draws: its stored bytes up to the first zero byte.
std::string storedText(const TextParams& text) {
    // The stored length bounds the search, so bytes without a closing zero are not read past it.
    return std::string(text.textString, strnlen(text.textString, textByteCount(text.textLength)));
}

}  // namespace

std::string kindTitle(LayerKind kind) {
    // A code without a label is titled by its number, so a layer of an unknown kind can still be
    // listed and named in undo steps.
    const char* label = layerKindLabel(kind);
    return label != nullptr ? std::string(label) : formatText("Kind %d", kindCode(kind));
}

namespace {

// A layer's kind as the stack and the form name it: in a marked texture (Texture::baseCodes) a
// code that version 16 assigns has no operation, so it is named by its code.
std::string shownKindTitle(const Layer& layer, bool baseCodes) {
    if (baseCodes && isExtendedKind(layer.kind)) return formatText("Kind %d", kindCode(layer.kind));
    return kindTitle(layer.kind);
}

}  // namespace

const std::vector<KindGroup>& kindGroups() {
    // Made once, at the first call, so the reference returned stays valid until the program ends.
    static const std::vector<KindGroup> groups = [] {
        // The loop below addresses these groups by index, 0 to 4, so their order here and the
        // numbers there belong together.
        std::vector<KindGroup> made = {{"Generators", {}},
                                       {"Filters", {}},
                                       {"Kernels", {}},
                                       {"Generators (format 16)", {}},
                                       {"Filters (format 16)", {}}};
        for (const LayerKindEntry& entry : LayerKinds) {
            const LayerKind kind = entry.kind;
            // What is neither extended nor a filter stays in group 0.
            std::size_t group = 0;
            if (isExtendedKind(kind)) {
                // Version 16's own operators apart, so that a user sees which ones make a
                // texture need it.
                group = isFilter(kind) ? 4 : 3;
            } else if (isFilter(kind)) {
                // Convolution is asked for by name because it counts as a kernel even where no
                // built-in kernel is found for it.
                const bool kernel =
                    builtInKernel(kind) != nullptr || kind == LayerKind::Convolution;
                group = kernel ? 2 : 1;
            }
            made[group].kinds.push_back(kind);
        }
        // Empty groups go last, after the indices have done their work: dropping one earlier would
        // shift those behind it.
        std::erase_if(made, [](const KindGroup& g) { return g.kinds.empty(); });
        return made;
    }();
    return groups;
}

TextureEditor::TextureEditor(EditorHost& host, LibraryEditor* library, const Texture& texture,
                             TextureKey origin, std::string fileName)
    : host_(host), library_(library), origin_(origin), fileName_(std::move(fileName)) {
    // Takes over the description alone, that is size, layers and the baseCodes mark. The picture
    // is made through preview requests.
    texture_.setSize(texture.image.width, texture.image.height);
    texture_.layers = texture.layers;
    texture_.baseCodes = texture.baseCodes;
    // All layers start switched on.
    off_.assign(texture_.layers.size(), 0);
    // The top layer is selected. An empty stack gives 0 - 1 = -1, which stands for no selection
    // throughout the editor.
    selected_ = texture_.layerCount() - 1;
    // The library keeps a pointer to this editor, which the destructor takes back.
    if (library_ != nullptr) library_->attachTextureEditor(this);
}

TextureEditor::~TextureEditor() {
    // The completion callback given out by readFile() holds `this`, so a read still under way is
    // abandoned before the editor is gone.
    if (reading_) host_.abandonWork();
    if (library_ != nullptr) library_->detachTextureEditor(this);
}

void TextureEditor::recover(const std::string& fileName) {
    // Loads nothing: the texture is the one the constructor was given. Dropping the saved point
    // concerns modified(), which asks the history first.
    fileName_ = fileName;
    history_.forgetSaved();
}

std::string TextureEditor::name() const {
    // A file name wins over the library position. The position is looked up at each call because
    // other edits of the library can move the texture; its key stays the same.
    if (!fileName_.empty()) return baseName(fileName_);
    if (library_ != nullptr && origin_ != 0) {
        const int position = library_->positionOf(origin_);
        if (position >= 0) return formatText("Texture %d", position);
    }
    return "untitled";
}

std::string TextureEditor::title() const {
    return "Texture Editor - " + name() + (modified() ? "*" : "");
}

bool TextureEditor::modified() const {
    // Two things count as unsaved: steps since the saved point, and a library copy that no longer
    // matches what was put there.
    if (history_.changedSinceSaved()) return true;
    if (!keptInLibrary_ || library_ == nullptr) return false;
    // Kept by Add or Apply: only as long as the library still holds it (an undo in the main
    // window, or a delete, takes it out of every file).
    const int position = library_->positionOf(origin_);
    // The texture is gone from the library, so the copy that counted as kept no longer exists.
    if (position < 0) return true;
    const Texture& held = library_->library().at(position);
    // Compared with the layers as they were handed over, not with texture_.layers: when
    // switched-off layers were left out the two differ, and the texture would look changed right
    // after Add.
    return held.image.width != texture_.image.width || held.image.height != texture_.image.height ||
           held.layers != keptLayers_;
}

bool TextureEditor::canApply() const {
    // The first test also rules out a null library_, so the lookup at the end may use it.
    return canAddToLibrary() && origin_ != 0 && library_->positionOf(origin_) >= 0;
}

bool TextureEditor::canAddToLibrary() const { return library_ != nullptr && !library_->busy(); }

std::size_t TextureEditor::descriptionBytes() const {
    // Measures by encoding the whole description in memory; the cursor then stands at its length.
    // Switched-off layers are counted as well. The cast is there because TextureFile takes a
    // texture it could also decode into.
    TextureFile file("", const_cast<Texture&>(texture_));
    file.encode();
    return file.cursor;
}

// A description of one layer is the header, the size codes and the count before the record.
std::size_t TextureEditor::selectedLayerBytes() const {
    if (selected_ < 0) return 0;
    Texture one;
    // The mark goes along so that the layer is encoded under the same reading of its codes as in
    // the full stack.
    one.baseCodes = texture_.baseCodes;
    one.layers.push_back(texture_.layer(selected_));
    TextureFile file("", one);
    file.encode();
    // Takes off the five bytes before the record: a one-layer description of 47 bytes means a
    // layer of 42.
    return file.cursor - 5;
}

std::string TextureEditor::statusText() const {
    std::string status = formatText("%d x %d", texture_.image.width, texture_.image.height);
    status += " | " + std::to_string(descriptionBytes()) + " bytes";
    if (selected_ >= 0) status += ", layer " + std::to_string(selectedLayerBytes());
    status += " | " + formatVersionText(texture_);
    // A negative time means that there is no measurement to show, and the part is left out.
    if (lastMilliseconds_ >= 0) {
        char time[32];
        std::snprintf(time, sizeof time, " | %.1f ms", lastMilliseconds_);
        status += time;
    }
    status += " | library ";
    // Tested before the size, since a size counted earlier may still be held while the present
    // library cannot be encoded.
    if (libraryTooLarge_) {
        status += "over 255 textures";
    } else if (librarySize_) {
        status += std::to_string(librarySize_->rawBytes) + " bytes, LZMA ";
        // A compressed size of 0 stands for an unknown one and is shown as a question mark.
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
    // Runs from the top layer down, the order that rowOfLayer() and layerOfRow() assume: row 0 is
    // the last layer of the stack.
    for (int i = texture_.layerCount() - 1; i >= 0; --i) {
        const Layer& layer = texture_.layer(i);
        std::string row = shownKindTitle(layer, texture_.baseCodes);
        // A filter's row is its title alone, as it has no blend mode or intensity to show.
        if (!isFilter(layer.kind)) {
            // In a marked texture a blend mode that version 16 adds is shown by its number, as its
            // kinds are.
            const char* blend = texture_.baseCodes && isExtendedBlendMode(layer.blendMode)
                                    ? nullptr
                                    : blendModeLabel(layer.blendMode);
            row += ", ";
            row += blend ? std::string(blend) : formatText("blend %d", layer.blendMode);
            row += formatText(", %d", layer.intensity);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool TextureEditor::layerOn(int layer) const {
    // An index outside the stack counts as not on, so callers may pass -1.
    return layer >= 0 && layer < texture_.layerCount() && off_[std::size_t(layer)] == 0;
}

int TextureEditor::layersOff() const {
    // Relies on off_ holding 0 or 1 and nothing else, which setLayerOn() keeps to.
    return static_cast<int>(std::count(off_.begin(), off_.end(), std::uint8_t{1}));
}

void TextureEditor::setLayerOn(int layer, bool on) {
    if (layer < 0 || layer >= texture_.layerCount()) return;
    endMerge();
    const std::string label =
        std::string(on ? "Switch on " : "Switch off ") + kindTitle(texture_.layer(layer).kind);
    // The switches are part of the snapshot, so this can be undone and asks for a new preview.
    // Setting a layer to the state it already has adds no step.
    record(label, {}, [&] { off_[std::size_t(layer)] = on ? 0 : 1; });
}

int TextureEditor::rowOfLayer(int layer) const {
    // With three layers, layer 0 is row 2 and layer 2 is row 0. The formula is its own inverse, so
    // layerOfRow() uses the same one; -1 comes back for an index outside the stack.
    return layer < 0 || layer >= texture_.layerCount() ? -1 : texture_.layerCount() - 1 - layer;
}

int TextureEditor::layerOfRow(int row) const {
    return row < 0 || row >= texture_.layerCount() ? -1 : texture_.layerCount() - 1 - row;
}

void TextureEditor::selectLayer(int layer) {
    if (layer < 0 || layer >= texture_.layerCount()) return;
    // Selecting is not an undo step itself, but it ends a running merge, so the next edit starts a
    // step of its own.
    endMerge();
    selected_ = layer;
    selection_ = {layer};
    // Both messages belong to what was done on the layer being left.
    textMessage_.clear();
    notice_.clear();
    followLinks();
}

void TextureEditor::selectLayers(const std::vector<int>& layers, int current) {
    if (current < 0 || current >= texture_.layerCount()) return;
    // Resets the selection to the current layer; the others are added to it afterwards.
    selectLayer(current);
    for (int layer : layers) {
        if (layer >= 0 && layer < texture_.layerCount()) selection_.push_back(layer);
    }
    // Sorted and without duplicates: layers 2, 0, 2 with current 2 make 2, 2, 0, 2 and then 0, 2.
    // removeSelected() and copyText() count on the ascending order.
    std::sort(selection_.begin(), selection_.end());
    selection_.erase(std::unique(selection_.begin(), selection_.end()), selection_.end());
}

std::vector<int> TextureEditor::selectedLayers() const {
    if (selected_ < 0) return {};
    // An empty list means that just the current layer is selected, which is how record() and
    // restore() leave it after a change of the stack.
    return selection_.empty() ? std::vector<int>{selected_} : selection_;
}

bool TextureEditor::canAddLayer() const { return texture_.layerCount() < MaxLayers; }

void TextureEditor::addLayer(LayerKind kind) {
    insertLayers({newLayer(kind)}, "Add " + kindTitle(kind));
}

void TextureEditor::removeLayer() { removeSelected("Remove "); }

void TextureEditor::removeSelected(const char* verb) {
    if (selected_ < 0) return;
    // Taken by value before the change, since the list has to hold while the layers go.
    const std::vector<int> removed = selectedLayers();
    const std::string what = removed.size() == 1 ? kindTitle(texture_.layer(removed[0]).kind)
                                                 : formatText("%d layers", int(removed.size()));
    record(verb + what, {}, [&] {
        // Goes from the highest index down, so that erasing one layer does not shift those still
        // to go: for 1 and 3, layer 3 is erased first.
        for (auto at = removed.rbegin(); at != removed.rend(); ++at) {
            texture_.layers.erase(texture_.layers.begin() + *at);
            off_.erase(off_.begin() + *at);
        }
        // The layer below takes its row; the bottom layer's place goes to the one above.
        const int count = static_cast<int>(texture_.layers.size());
        // Removing layers 1 and 3 of five selects layer 0. Removing layer 0 of three gives max(0,
        // -1) = 0, the layer that moved down into its place.
        selected_ = count == 0 ? -1 : std::max(0, removed.front() - 1);
    });
}

void TextureEditor::duplicateLayer() {
    if (selected_ < 0) return;
    if (!canAddLayer()) {
        host_.showMessage(TooManyLayers, Caption, MessageIcon::Warning, true);
        return;
    }
    // Duplicates the current layer, even when several are selected.
    const int i = selected_;
    record("Duplicate " + kindTitle(texture_.layer(i).kind), {}, [&] {
        const Layer copy = texture_.layer(i);
        texture_.layers.insert(texture_.layers.begin() + i + 1, copy);
        // The copy lies directly above its source and takes over its on or off state.
        off_.insert(off_.begin() + i + 1, off_[std::size_t(i)]);
        selected_ = i + 1;
    });
}

void TextureEditor::insertLayers(const std::vector<Layer>& layers, const std::string& label,
                                 bool fromBaseCodes) {
    if (layers.empty()) return;
    // The group goes in whole or not at all: if it does not fit, the stack stays as it is.
    if (texture_.layerCount() + static_cast<int>(layers.size()) > MaxLayers) {
        host_.showMessage(TooManyLayers, Caption, MessageIcon::Warning, true);
        return;
    }
    endMerge();
    record(label, {}, [&] {
        // Both marked: the codes mean the same in both. Otherwise the layers go in with their
        // version-16 meaning, and a marked texture moves into 16 before it takes a new code.
        std::vector<Layer> inserted = layers;
        // Works on a copy of the layers, so the caller's list keeps its codes.
        if (fromBaseCodes && !texture_.baseCodes) {
            for (Layer& layer : inserted) layer = layerInVersion16(layer);
        }
        if (!fromBaseCodes && texture_.baseCodes &&
            std::any_of(inserted.begin(), inserted.end(), usesExtendedCode)) {
            moveIntoVersion16(texture_);
        }
        // Directly above the current layer. Without a selection this is -1 + 1 = 0, the bottom of
        // the stack.
        const int at = selected_ + 1;
        texture_.layers.insert(texture_.layers.begin() + at, inserted.begin(), inserted.end());
        // Inserted layers are switched on, also when a switched-off one was copied, since the text
        // does not carry the switch.
        off_.insert(off_.begin() + at, layers.size(), 0);
        // The topmost inserted layer becomes current: three layers put above layer 1 start at 2,
        // and 2 + 3 - 1 = 4 is selected.
        selected_ = at + static_cast<int>(layers.size()) - 1;
    });
}

std::string TextureEditor::copyText() const {
    if (selected_ < 0) return {};
    Texture copy;
    copy.setSize(texture_.image.width, texture_.image.height);
    copy.baseCodes = texture_.baseCodes;  // the text holds them moved into version 16
    // Bottom layer first, as in the stack, so that pasting gives back the same order.
    for (int layer : selectedLayers()) copy.layers.push_back(texture_.layer(layer));
    return textureText(copy);
}

// Removes without handing out any text: copyText() has to be called before this.
void TextureEditor::cutLayer() { removeSelected("Cut "); }

std::string TextureEditor::pasteText(const std::string& text) {
    // Assigned after the paste is done, because a successful one clears notice_ in record(). An
    // empty result means that the layers went in.
    notice_ = pastingText(text);
    return notice_;
}

std::string TextureEditor::pastingText(const std::string& text) {
    TextureLibrary pasted;
    TextShape shape = TextShape::Texture;
    TextError error;
    // The text is read into a separate library, so a text that cannot be read leaves the stack
    // untouched.
    if (!readText(text, pasted, shape, error)) {
        return formatText("Nothing pasted: the clipboard holds no layers (line %d, column %d: ",
                          error.line, error.column) +
               error.message + ").";
    }
    std::vector<Layer> layers;
    // Joins the layers of all textures in the text, in their order; their sizes are not used.
    for (int t = 0; t < pasted.size(); ++t) {
        const Texture& texture = pasted.at(t);
        layers.insert(layers.end(), texture.layers.begin(), texture.layers.end());
    }
    if (layers.empty()) return "Nothing pasted: the text holds no layers.";
    // Tested before insertLayers(), which would answer the same case with a dialog; here the
    // refusal comes back as text.
    if (texture_.layerCount() + static_cast<int>(layers.size()) > MaxLayers) return TooManyLayers;
    insertLayers(layers, layers.size() == 1 ? "Paste " + kindTitle(layers.front().kind)
                                            : formatText("Paste %d layers", int(layers.size())));
    return {};
}

int TextureEditor::drawSeed(int minimum, int maximum, int old) {
    // A range of one value offers no other, and without this exit the upper bound below could fall
    // under the lower one.
    if (maximum <= minimum) return minimum;
    // A new value is another value: one draw over the range without the old one.
    std::uniform_int_distribution<int> draw(
        minimum, old >= minimum && old <= maximum ? maximum - 1 : maximum);
    const int v = draw(random_);
    // Steps over the old value. For the range 0..3 and old 1 the draw is from 0..2: 0 stays 0, 1
    // becomes 2 and 2 becomes 3, so the other values are equally likely.
    return old >= minimum && old <= maximum && v >= old ? v + 1 : v;
}

bool TextureEditor::hasSeeds(const Layer& layer) {
    SeedCollector collector;
    // The cast serves the collector, which takes pointers to the fields; nothing is written
    // through them here.
    visitBlockFields(const_cast<Layer&>(layer), collector);
    return !collector.seeds.empty();
}

bool TextureEditor::seedsDrawn(const Layer& layer) const {
    // A marked texture's layer of a kind that only 16 assigns draws nothing of its block.
    return !(texture_.baseCodes && isExtendedKind(layer.kind)) && hasSeeds(layer);
}

void TextureEditor::drawSeeds(Layer& layer) {
    SeedCollector collector;
    visitBlockFields(layer, collector);
    auto& seeds = collector.seeds;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        // A grey channel's seeds (three equal ones in a row) stay equal.
        const bool grey = seeds[i].tripleFirst && i + 2 < seeds.size() &&
                          seeds[i].value() == seeds[i + 1].value() &&
                          seeds[i].value() == seeds[i + 2].value();
        const int v = drawSeed(seeds[i].minimum, seeds[i].maximum, seeds[i].value());
        seeds[i].set(v);
        if (grey) {
            seeds[i + 1].set(v);
            seeds[i + 2].set(v);
            // Skips green and blue, which already have their value; the loop's own step then moves
            // to the field after the triple.
            i += 2;
        }
    }
}

void TextureEditor::varySeeds() {
    if (selected_ < 0) return;
    endMerge();
    notice_.clear();
    // A layer without seeds gets a notice in place of a step, so the user learns why the picture
    // stays the same.
    if (!seedsDrawn(texture_.layer(selected_))) {
        notice_ = shownKindTitle(texture_.layer(selected_), texture_.baseCodes) +
                  " has no seeds: New Seeds changes nothing here.";
        return;
    }
    record("New seeds for " + kindTitle(texture_.layer(selected_).kind), {},
           [&] { drawSeeds(texture_.layer(selected_)); });
}

void TextureEditor::varyAllSeeds() {
    endMerge();
    notice_.clear();
    const auto drawn = [this](const Layer& layer) { return seedsDrawn(layer); };
    if (std::none_of(texture_.layers.begin(), texture_.layers.end(), drawn)) {
        notice_ = "No layer has seeds: New Seeds for All Layers changes nothing here.";
        return;
    }
    // One step for the whole stack, so a single undo brings back the former seeds of all layers.
    record("New seeds for every layer", {}, [&] {
        for (Layer& layer : texture_.layers) {
            if (seedsDrawn(layer)) drawSeeds(layer);
        }
    });
}

void TextureEditor::moveLayerUp() {
    // Up means towards a higher index, which is drawn later and stands nearer to the top of the
    // list.
    if (selected_ < 0 || selected_ + 1 >= texture_.layerCount()) return;
    moveLayer(selected_, selected_ + 1);
}

void TextureEditor::moveLayerDown() {
    if (selected_ <= 0) return;
    moveLayer(selected_, selected_ - 1);
}

void TextureEditor::moveLayer(int from, int to) {
    const int count = texture_.layerCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    const char* direction = to > from ? " up" : " down";
    record("Move " + kindTitle(texture_.layer(from).kind) + direction, {}, [&] {
        // Erase first, then insert, makes `to` the final index in both directions. Moving B from 1
        // to 3 in A B C D leaves A C D, and the insert gives A C D B. off_ goes through the same
        // two steps.
        const Layer moved = texture_.layer(from);
        const std::uint8_t movedOff = off_[std::size_t(from)];
        texture_.layers.erase(texture_.layers.begin() + from);
        texture_.layers.insert(texture_.layers.begin() + to, moved);
        off_.erase(off_.begin() + from);
        off_.insert(off_.begin() + to, movedOff);
        selected_ = to;
    });
}

void TextureEditor::setSize(int width, int height) {
    const auto isSide = [](int side) {
        return std::find(std::begin(TextureSides), std::end(TextureSides), side) !=
               std::end(TextureSides);
    };
    // A side outside the list is ignored without a message and adds no step.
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
    // Without a selected layer the form is empty, with no fields and no text.
    if (selected_ < 0) return form;
    // A marked texture's layer shows what it draws: a code that version 16 assigns as the
    // unassigned code it moves to (no fields, a blend outside the list).
    const Layer layer = texture_.baseCodes ? layerInVersion16(texture_.layer(selected_))
                                           : texture_.layer(selected_);
    form.layer = selected_;
    form.kind = layer.kind;
    // Titled from the layer as it stands in the texture, while the fields below come from the
    // moved copy.
    form.title = shownKindTitle(texture_.layer(selected_), texture_.baseCodes);
    FormBuilder builder{form};
    // Filters get neither field, and assignField() refuses both names for them.
    if (!isFilter(layer.kind)) {
        FormField blend;
        blend.name = "blendMode";
        describeField(blend, *layerFieldMeaning("blend"), nullptr);
        blend.control = FormControl::Choice;
        blend.value = static_cast<int>(layer.blendMode);
        blend.minimum = 0;
        // Takes the codes of the known modes to run from 0 without gaps, so the highest is their
        // number less one.
        blend.maximum = static_cast<int>(std::size(BlendModes)) - 1;
        for (const BlendModeEntry& entry : BlendModes) {
            blend.choices.emplace_back(static_cast<int>(entry.mode), entry.label);
            blend.choiceTooltips.emplace_back(entry.description);
        }
        // Called directly, since this field carries tooltips for its choices and does not go
        // through add().
        FormBuilder::widenToHold(blend);
        form.fields.push_back(std::move(blend));
        builder.add("intensity", layer.intensity, 0, 255);
        // What intensity does in the chosen mode, after the general text and before the
        // field's name.
        if (const char* effect = blendModeIntensity(layer.blendMode)) {
            // add() has just appended the intensity, so it is the last field in the list.
            std::string& tooltip = form.fields.back().tooltip;
            std::string line = effect;
            if (!line.empty()) line[0] = static_cast<char>(std::tolower(line[0]));
            const std::size_t named = tooltip.rfind(" (");
            // Turns "text (intensity)" into "text. In Mode: effect (intensity)". The first letter
            // was made small because it now follows a colon.
            tooltip.insert(named == std::string::npos ? tooltip.size() : named,
                           std::string(". In ") + blendModeLabel(layer.blendMode) + ": " + line);
        }
    }
    visitBlockFields(layer, builder);
    for (FormTriple& triple : form.triples) {
        const auto link = links_.find(form.fields[triple.red].name);
        // Needs three equal values and no entry that says otherwise. A triple without an entry
        // counts as linked.
        triple.linked = triple.equal && (link == links_.end() || link->second);
    }
    if (layer.kind == LayerKind::Text) {
        form.hasText = true;
        const FieldMeaning& text = *fieldMeaning("textString");
        form.textLabel = text.label;
        form.textTooltip = std::string(text.tooltip) + " (" + text.name + ')';
        // The layer stores Windows-1252 bytes and the form hands out UTF-8; setText() converts the
        // other way.
        form.text = windows1252ToUtf8(storedText(layer.text));
    }
    return form;
}

void TextureEditor::assignField(const std::string& name, int value) {
    // Writes a value without any undo, so callers wrap it in record() and make sure beforehand
    // that a layer is selected.
    Layer& layer = texture_.layer(selected_);
    if (name == "intensity" || name == "blendMode") {
        if (isFilter(layer.kind)) return;
        const auto byte = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
        if (name == "intensity") {
            layer.intensity = byte;
        } else {
            // A marked texture moves into version 16 before it takes a new blend mode.
            if (texture_.baseCodes && isExtendedBlendMode(static_cast<BlendMode>(byte))) {
                moveIntoVersion16(texture_);
            }
            // Fetches the layer again, as the reference above was taken before the move changed
            // the texture.
            texture_.layer(selected_).blendMode = static_cast<BlendMode>(byte);
        }
        return;
    }
    // A name that matches no field changes nothing, and record() then adds no step.
    FieldSetter setter{name, value};
    visitBlockFields(layer, setter);
}

// The label a change of the field is undone by: the field's label, or its name.
std::string TextureEditor::fieldLabel(const std::string& name) const {
    for (const FormField& f : form().fields) {
        if (f.name == name) return f.label.empty() ? f.name : f.label;
    }
    return name;
}

void TextureEditor::setField(const std::string& name, int value) {
    if (selected_ < 0) return;
    // Layer and field together, such as "2/intensity": repeated changes of that field join one
    // undo step until endMerge() or a step with another key.
    const std::string key = std::to_string(selected_) + '/' + name;
    record(fieldLabel(name), key, [&] { assignField(name, value); });
}

void TextureEditor::setTriple(const std::string& redName, int value) {
    if (selected_ < 0) return;
    // Taken before the change. The change uses the names in it, not the values, so it may go stale
    // while the three fields are being set.
    const LayerForm now = form();
    for (const FormTriple& triple : now.triples) {
        if (now.fields[triple.red].name != redName) continue;
        // The ending keeps a drag of the linked row from joining a step that changed the red field
        // alone.
        const std::string key = std::to_string(selected_) + '/' + redName + "/linked";
        record(triple.label, key, [&] {
            for (std::size_t c = 0; c < 3; ++c) assignField(now.fields[triple.red + c].name, value);
        });
        return;
    }
}

void TextureEditor::setFields(const std::vector<std::pair<std::string, int>>& values,
                              const std::string& label) {
    if (selected_ < 0) return;
    endMerge();
    // Several fields in one step without a merge key, so the next edit cannot join it.
    record(label, {}, [&] {
        for (const auto& [name, value] : values) assignField(name, value);
    });
}

// From here the next change is a step of its own, even with the same key.
void TextureEditor::endMerge() { mergeOpen_ = false; }

void TextureEditor::setLinked(const std::string& redName, bool on) {
    if (selected_ < 0) return;
    endMerge();
    // Links are a state of the form and not of the description, so switching one is not an undo
    // step by itself.
    links_[redName] = on;
    if (!on) return;
    // Linking three different values gives all three the first one, as the linked row shows
    // it: one undo step.
    for (const FormField& field : form().fields) {
        // The loop goes over a form built before the change, so the red value it passes on is the
        // one the user saw.
        if (field.name != redName) continue;
        setTriple(redName, field.value);
        endMerge();
    }
}

void TextureEditor::followLinks() {
    // Layer and kind code, such as "2:7". Comparing both also catches another kind that has come
    // to the same index through an insert or an undo.
    const std::string shown = selected_ < 0
                                  ? std::string()
                                  : std::to_string(selected_) + ':' +
                                        std::to_string(kindCode(texture_.layer(selected_).kind));
    // Another layer: its triples open linked where their three values are equal.
    if (shown != linksOf_) {
        linksOf_ = shown;
        links_.clear();
    }
    if (selected_ < 0) return;
    const LayerForm now = form();
    for (const FormTriple& triple : now.triples) {
        const std::string& red = now.fields[triple.red].name;
        // emplace() above leaves an existing entry alone, so a link that the user switched off
        // survives here.
        links_.emplace(red, triple.equal);
        // Values that came apart unlink the row for good: it does not fold up under the
        // user's hands when the three meet again.
        if (!triple.equal) links_[red] = false;
    }
}

int sliderMinimum(const FormField& field) {
    // A wide range gets a slider over 0..SliderPositions with the curve of sliderValue(); in a
    // narrow one the positions are the values themselves. All four slider functions must test this
    // the same way.
    return field.maximum - field.minimum > SliderPositions ? 0 : field.minimum;
}

int sliderMaximum(const FormField& field) {
    return field.maximum - field.minimum > SliderPositions ? SliderPositions : field.maximum;
}

// Position p of n stands for minimum + (range + 1)^(p / n) - 1: equal steps of the slider
// multiply the distance from the minimum (plus one) by equal factors.
int sliderValue(const FormField& field, int position) {
    const int range = field.maximum - field.minimum;
    if (range <= SliderPositions) return std::clamp(position, field.minimum, field.maximum);
    // For a range of 65535 the middle position gives 65536^0.5 - 1 = 255 above the minimum, so
    // small values get as much room as large ones.
    const double share = std::clamp(position, 0, SliderPositions) / double(SliderPositions);
    const double offset = std::pow(range + 1.0, share) - 1.0;
    // Rounding can miss the end of the range by one, hence the clamp after it.
    return field.minimum + std::clamp(static_cast<int>(std::lround(offset)), 0, range);
}

int sliderPosition(const FormField& field, int value) {
    const int range = field.maximum - field.minimum;
    if (range <= SliderPositions) return std::clamp(value, field.minimum, field.maximum);
    const int offset = std::clamp(value - field.minimum, 0, range);
    // The inverse of sliderValue(): 255 above the minimum in a range of 65535 gives log 256 / log
    // 65536 = 0.5. Adding one keeps the logarithm defined at the minimum, where it is 0.
    // Neighbouring large values can share a position, so going there and back may not return the
    // same value.
    const double share = std::log(offset + 1.0) / std::log(range + 1.0);
    return std::clamp(static_cast<int>(std::lround(share * SliderPositions)), 0, SliderPositions);
}

bool TextureEditor::setText(const std::string& utf8) {
    // Refused without a message when the current layer draws no text. The refusals below leave the
    // texture alone and say why in textMessage_.
    if (selected_ < 0 || texture_.layer(selected_).kind != LayerKind::Text) return false;
    const Windows1252Text converted = utf8ToWindows1252(utf8);
    if (!converted.ok) {
        textMessage_ = converted.refused.empty()
                           ? std::string("The text is not valid UTF-8.")
                           : "Only Western European (Windows-1252) characters can be drawn; \"" +
                                 converted.refused + "\" is not one of them.";
        return false;
    }
    // Counts converted bytes, one for each character, and not the bytes of the UTF-8 input, where
    // an accented letter takes two.
    if (converted.bytes.size() > MaxTextBytes) {
        textMessage_ = formatText("A text holds at most %d characters.", MaxTextBytes);
        return false;
    }
    textMessage_.clear();
    const std::string key = std::to_string(selected_) + "/textString";
    record(fieldMeaning("textString")->label, key, [&] {
        TextParams& text = texture_.layer(selected_).text;
        // Clears the whole field first, so nothing of a longer former text stays behind and equal
        // texts make equal snapshots.
        std::memset(text.textString, 0, sizeof text.textString);
        std::memcpy(text.textString, converted.bytes.data(), converted.bytes.size());
        const std::size_t n = converted.bytes.size();
        // The length includes the closing zero: "abc" is stored with length 4, and an empty text
        // with 0.
        text.textLength = static_cast<std::uint8_t>(n == 0 ? 0 : n + 1);
    });
    return true;
}

// ---- undo

TextureEditor::Description TextureEditor::describe() const {
    // The snapshot that undo keeps and compares. It holds no pixels and no selection; a step
    // stores the selected layer next to it.
    return {texture_.image.width, texture_.image.height, texture_.layers, off_, texture_.baseCodes};
}

void TextureEditor::restore(const Description& description, int selected) {
    if (description.width != texture_.image.width || description.height != texture_.image.height) {
        texture_.setSize(description.width, description.height);
    }
    texture_.layers = description.layers;
    texture_.baseCodes = description.baseCodes;
    off_ = description.off;
    // Fills up with layers that are on: replaceTexture() passes no switches at all.
    off_.resize(texture_.layers.size(), 0);
    // The index may not fit the restored stack: 5 with three layers becomes 2. No selection over a
    // stack that has layers turns into the top one, on the next line.
    selected_ = std::clamp(selected, -1, texture_.layerCount() - 1);
    if (selected_ < 0 && texture_.layerCount() > 0) selected_ = texture_.layerCount() - 1;
    selection_.clear();
    textMessage_.clear();
    // An undo gets a fresh number too and does not go back to the old one, so a picture made for
    // another state cannot pass as current.
    ++revision_;
    followLinks();
}

template <typename Change>
void TextureEditor::record(const std::string& label, const std::string& mergeKey, Change change) {
    // Runs the change, then decides from the two snapshots what to do about undo. The change must
    // therefore go no further than texture_, off_ and the selection.
    Description before = describe();
    const int selectedBefore = selected_;
    change();
    // A change of the stack leaves only the current layer selected.
    if (texture_.layers.size() != before.layers.size() || selected_ != selectedBefore) {
        selection_.clear();
    }
    Description after = describe();
    // Comes before the early return, so the links also follow a change that left the description
    // as it was.
    followLinks();
    if (after == before) return;
    ++revision_;
    notice_.clear();
    Step* last = history_.joinable();
    // Joining replaces the end of the last step and keeps its beginning: a drag over 10, 11 and 12
    // is one step whose undo goes back to 10.
    if (!mergeKey.empty() && mergeOpen_ && last && last->mergeKey == mergeKey) {
        last->after = std::move(after);
        last->selectedAfter = selected_;
    } else {
        history_.push(
            {label, std::move(before), std::move(after), selectedBefore, selected_, mergeKey});
    }
    // A step with a key leaves the merge open for the next one; a step without a key closes it.
    mergeOpen_ = !mergeKey.empty();
}

void TextureEditor::takeStep(const Step& step, bool undone) {
    if (undone) {
        restore(step.before, step.selectedBefore);
    } else {
        restore(step.after, step.selectedAfter);
    }
}

void TextureEditor::markKept() {
    // Without this the next change of the same field could join the step that was just saved, and
    // the saved point would then describe something else.
    endMerge();
    history_.markSaved();
}

// ---- the preview

int TextureEditor::effectiveLayerCount() const {
    // With layer 2 selected the preview draws three layers, 0 to 2.
    return upToSelected_ && selected_ >= 0 ? selected_ + 1 : texture_.layerCount();
}

std::optional<PreviewRequest> TextureEditor::takePreviewRequest() {
    // What the picture and the library size depend on. If none of it has changed since the last
    // request there is nothing to ask for, so this may be called as often as wanted.
    const Requested now{revision_, libraryRevision_, effectiveLayerCount()};
    if (requested_ && requested_->revision == now.revision &&
        requested_->libraryRevision == now.libraryRevision && requested_->layers == now.layers) {
        return std::nullopt;
    }
    requested_ = now;
    PreviewRequest request;
    // The numbers rise with each request; acceptPreview() and acceptLibrarySize() use them to tell
    // late results.
    request.id = ++nextRequest_;
    request.revision = revision_;
    // Says that no layer above the selected one was cut off. Switched-off layers are missing from
    // the picture all the same, so users of the flag check layersOff() as well.
    request.fullStack = now.layers == texture_.layerCount();
    request.texture = stackCopy(now.layers, true);
    EncodeStatus status = EncodeStatus::Ok;
    if (library_ != nullptr) {
        // Counts the library as it would be with this texture in the place of its origin,
        // switched-off layers included. Without a library the texture is counted as the one member
        // of a library.
        status = library_->libraryBytesWith(origin_, texture_, request.libraryBytes);
    } else {
        const Texture* only[] = {&texture_};
        status = encodeLibraryBytes(only, request.libraryBytes);
    }
    libraryTooLarge_ = status != EncodeStatus::Ok;
    return request;
}

bool TextureEditor::acceptPreview(PreviewResult result) {
    // Results may come in late: once request 5 is shown, those of 4 or of 5 again are dropped.
    if (result.id <= shownId_) return false;
    shownId_ = result.id;
    shownRevision_ = result.revision;
    shownFull_ = result.fullStack;
    lastMilliseconds_ = result.milliseconds;
    // The pane's picture is made first, because the next line moves the pixels away.
    picture_ = panePicture(result.image);
    shownImage_ = std::move(result.image);
    return true;
}

void TextureEditor::acceptLibrarySize(const LibrarySizeResult& size) {
    // Just older counts are refused; a second result with the same number replaces the first.
    if (librarySize_ && size.id < librarySize_->id) return;
    librarySize_ = size;
}

bool TextureEditor::previewCurrent() const {
    // The last request has been answered and nothing that affects the picture has changed since.
    // The library's revision is left out, as it bears on the size count alone.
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
    // Fit is no factor itself, so stepping starts from the scale at which it shows the picture.
    double scale = zoom_ == ZoomFit ? fitScale : zoom_;
    int chosen = zoom_;
    for (; steps > 0; --steps) {
        // Takes the first greater factor, which needs ZoomFactors in ascending order. With factors
        // 1, 2 and 4 and Fit at 1.5, a step up would choose 2. The small margin keeps a scale
        // equal to a factor from choosing that factor again.
        const int* next = std::find_if(std::begin(ZoomFactors), std::end(ZoomFactors),
                                       [&](int f) { return f > scale + 1e-9; });
        if (next == std::end(ZoomFactors)) break;
        chosen = *next;
        scale = *next;
    }
    for (; steps < 0; ++steps) {
        int smaller = 0;
        for (int f : ZoomFactors) {
            // The last match is the largest smaller factor, again because they ascend; 0 means
            // that there is none.
            if (f < scale - 1e-9) smaller = f;
        }
        if (smaller == 0) {
            // Below the smallest factor the picture fits the view again, when Fit shows it
            // smaller: a step down never enlarges it.
            if (fitScale < scale - 1e-9) chosen = ZoomFit;
            break;
        }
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
    // The position counts picture pixels, over three copies each way when tiled. The text repeats
    // it as given, while the colour comes from the position within one copy: 70 in a 64 wide
    // texture reads column 6.
    if (x < 0 || y < 0 || x >= copies * w || y >= copies * h) return {};
    const int shownX = x;
    const int shownY = y;
    x %= w;
    y %= h;
    // Row y of the picture is stored row h-1-y; the stored bytes are read as rows of w
    // pixels, while the pixel numbering of the generators runs in lines of h pixels.
    const std::size_t k = std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x);
    // An image with fewer pixels than its size calls for gives no text.
    if (3 * k + 2 >= shownImage_.pixels.size()) return {};
    const std::uint8_t* rgb = &shownImage_.pixels[3 * k];
    return formatText("x %d, y %d (u %d, v %d): RGB %d %d %d", shownX, shownY, k / std::size_t(h),
                      k % std::size_t(h), rgb[0], rgb[1], rgb[2]);
}

// Copies the lowest `layers` layers, a number that must not exceed the stack. The copy shares
// nothing with the editor, so work on it can go on while the user edits.
Texture TextureEditor::stackCopy(int layers, bool leaveOut) const {
    Texture copy;
    copy.setSize(texture_.image.width, texture_.image.height);
    copy.baseCodes = texture_.baseCodes;
    for (int i = 0; i < layers; ++i) {
        if (!leaveOut || off_[std::size_t(i)] == 0) copy.layers.push_back(texture_.layer(i));
    }
    return copy;
}

Texture TextureEditor::generatedCopy(bool leaveOut) const {
    Texture copy = stackCopy(texture_.layerCount(), leaveOut);
    // The picture shown leaves the switched-off layers out.
    const bool asShown = leaveOut || layersOff() == 0;
    // The picture shown can be reused if there is one, if it covers the full stack and if it was
    // made for this very revision; otherwise the copy is generated here, while the caller waits.
    if (asShown && shownId_ != 0 && shownFull_ && shownRevision_ == revision_) {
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

// Shared by the work that fills it and the callback that reads it, so it lasts until both are
// done. The result starts as a failure, so bytes that were not read are not taken for a file.
struct TextureEditor::FileRead {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::int32_t result = ReadFailed;
};

void TextureEditor::openKvt() {
    // One read at a time: reading_ also makes openFile() and insertFile() return while this
    // command waits.
    if (reading_ || !confirmDiscard()) return;
    std::vector<std::string> paths;
    if (!host_.chooseFilesToOpen({OpenTitle, KvtFileFilter, false}, paths) || paths.empty()) {
        return;
    }
    // The one reader of the editor's files, as for a drop or a recent file; only the wait
    // differs: Open goes on inside its command, which waits for the read.
    auto read = std::make_shared<FileRead>();
    read->path = paths.front();
    reading_ = true;
    const bool completed = host_.runWorkAndWait(readWork(read, false));
    reading_ = false;
    if (completed) fileRead(*read, false);
}

std::optional<bool> TextureEditor::leaveOutSwitchedOff() {
    const int off = layersOff();
    // Nothing is switched off, so there is no question. An empty result means Cancel, and callers
    // then stop without writing.
    if (off == 0) return false;
    const std::string count =
        off == 1 ? std::string("1 layer is") : formatText("%d layers are", off);
    switch (host_.askYesNoCancel(count + " switched off. Leave " + (off == 1 ? "it" : "them") +
                                     " out?\n\nYes leaves out what is switched off; No keeps "
                                     "every layer; Cancel does neither.",
                                 Caption)) {
        case Answer::Yes:
            return true;
        case Answer::No:
            return false;
        case Answer::Cancel:
            break;
    }
    return std::nullopt;
}

void TextureEditor::replaceTexture(const Texture& texture, std::string fileName) {
    fileName_ = std::move(fileName);
    // Cuts the tie to the library, so Apply is no longer possible until the texture is added.
    origin_ = 0;
    keptInLibrary_ = false;
    // Replacing cannot be undone, which is why the commands ask confirmDiscard() first. The
    // history is emptied before restore() sets the new state without recording a step.
    history_.reset();
    mergeOpen_ = false;
    restore({texture.image.width, texture.image.height, texture.layers, {}, texture.baseCodes},
            static_cast<int>(texture.layers.size()) - 1);
}

void TextureEditor::openUntitled(const Texture& texture) {
    if (!confirmDiscard()) return;
    // Closing it loses nothing: the example stays built into the program.
    replaceTexture(texture, {});
}

void TextureEditor::openFile(const std::string& path) {
    if (reading_ || !confirmDiscard()) return;
    readFile(path, false);
}

void TextureEditor::insertFile(const std::string& path) {
    // Needs no question about unsaved changes: the layers go in as one step that can be undone.
    if (reading_) return;
    readFile(path, true);
}

LongWork TextureEditor::readWork(std::shared_ptr<FileRead> read, bool insert) {
    LongWork work;
    work.title = insert ? "Insert Layers" : OpenWorkTitle;
    // A FIFO may never deliver: the read runs off the window's thread, and a cancel ends it.
    work.run = [read](WorkControl& control) {
        read->result = readWholeFile(read->path, read->bytes, stopWhenCancelled(control));
        // A failed read still counts as completed, so that fileRead() gets to report it; a stopped
        // one ends without a message.
        return read->result != ReadStopped;
    };
    return work;
}

void TextureEditor::readFile(const std::string& path, bool insert) {
    auto read = std::make_shared<FileRead>();
    read->path = path;
    reading_ = true;
    host_.runWork(readWork(read, insert), [this, read, insert](bool completed) {
        reading_ = false;
        if (completed) fileRead(*read, insert);
        // Told after a cancel as well, since reading_ has changed either way.
        if (changed_) changed_();
    });
}

void TextureEditor::fileRead(const FileRead& read, bool insert) {
    if (read.result < 0) {
        host_.showMessage(decodeStatusMessage(readFailureStatus(read.result)), CaptionLoadKvt,
                          MessageIcon::Error, true);
        return;
    }
    // Decodes into a separate texture, so a damaged file leaves the one being edited as it was.
    Texture scratch;
    // The first byte decides between the two forms. An empty file has none and goes the way of a
    // text.
    const bool kvt = !read.bytes.empty() && read.bytes[0] == TextureSignature;
    if (kvt) {
        TextureFile file("", scratch);
        const DecodeStatus status = file.decode(read.bytes);
        if (status != StatusOk) {
            host_.showMessage(decodeStatusMessage(status), CaptionLoadKvt, MessageIcon::Error,
                              true);
            return;
        }
    } else {
        TextureLibrary texts;
        TextShape shape = TextShape::Texture;
        TextError error;
        const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()),
                                    read.bytes.size());
        if (!readText(text, texts, shape, error) || texts.size() == 0) {
            host_.showMessage(baseName(read.path) +
                                  formatText(" is neither a KVT file nor the JSON text of a "
                                             "texture (line %d, column %d: ",
                                             error.line, error.column) +
                                  error.message + ").",
                              CaptionLoadKvt, MessageIcon::Error, true);
            return;
        }
        // A library's text: its first texture opens; all its layers insert.
        scratch.setSize(texts.at(0).image.width, texts.at(0).image.height);
        // With textures of 2, 1 and 4 layers, opening takes the first 2 and inserting takes all 7.
        for (int t = 0; t < (insert ? texts.size() : 1); ++t) {
            const Texture& texture = texts.at(t);
            scratch.layers.insert(scratch.layers.end(), texture.layers.begin(),
                                  texture.layers.end());
        }
    }
    if (insert) {
        // The inserted file's size is dropped. Its mark goes along, so that insertLayers() knows
        // how its codes are meant.
        insertLayers(scratch.layers, "Insert " + baseName(read.path), scratch.baseCodes);
    } else {
        // A JSON text is not where Save writes its KVT bytes: the texture opens untitled.
        replaceTexture(scratch, kvt ? read.path : std::string());
    }
}

std::vector<std::string> withRecentFile(std::vector<std::string> recent, const std::string& path) {
    // Removed before it is put in front, so a path is listed once: a, b, c with b opened gives b,
    // a, c. What exceeds the limit falls off the end, the oldest first.
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > MaxRecentFiles) recent.resize(MaxRecentFiles);
    return recent;
}

// Written off the window's thread, as a FIFO without a reader would hold the write forever.
std::optional<WriteStatus> TextureEditor::writeAsWork(const char* title,
                                                      std::shared_ptr<Texture> texture,
                                                      bool generateFirst, const std::string& path,
                                                      bool png) {
    // The copy and the path are held by the work itself. Callers treat a result without a value as
    // nothing written.
    return writeOffThread(host_, title,
                          [texture, generateFirst, path, png](const StopRequest& stop) {
                              if (generateFirst) generate(*texture);
                              return png ? writePngFile(texture->image, path, stop)
                                         : writeKvtFile(*texture, path, stop);
                          });
}

bool TextureEditor::writeKvt(const std::string& path) {
    const std::optional<bool> leaveOut = leaveOutSwitchedOff();
    // A Cancel reads as not saved, and saveKvt() passes that on to confirmDiscard().
    if (!leaveOut) return false;
    auto copy = std::make_shared<Texture>(stackCopy(texture_.layerCount(), *leaveOut));
    const std::optional<WriteStatus> status = writeAsWork(SaveWorkTitle, copy, false, path, false);
    if (!status || !reportWrite(host_, *status, CaptionWriteKvt, true)) return false;
    tellOfLongFile(host_, path, kvtFileLength(*copy), "KVT", SaveWorkTitle, true);
    // The name and the saved point change after a successful write; until then a failed save
    // leaves the texture modified and under its old name.
    fileName_ = path;
    // From now on the file is what counts as kept, so modified() stops comparing with the library.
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
    // An export leaves the file name and the saved point alone, as a picture does not hold the
    // layers.
    if (!host_.chooseFileToSave({ExportTitle, PngFileFilter, false}, path)) return;
    // The picture shown when it is that of the description as it stands; else made with the
    // write, off the window's thread too.
    const std::optional<bool> asked = leaveOutSwitchedOff();
    if (!asked) return;
    const bool leaveOut = *asked;
    auto copy = std::make_shared<Texture>(stackCopy(texture_.layerCount(), leaveOut));
    // The preview leaves switched-off layers out: it shows the picture only of such a copy.
    const bool shown = shownId_ != 0 && shownFull_ && shownRevision_ == revision_ &&
                       (leaveOut || layersOff() == 0);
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
    const std::optional<bool> leaveOut = leaveOutSwitchedOff();
    if (!leaveOut) return;
    Texture added = generatedCopy(*leaveOut);
    // Noted before the move below empties `added`. modified() compares the library's texture with
    // these layers later.
    keptLayers_ = added.layers;
    origin_ = library_->addEditedTexture(std::move(added));
    keptInLibrary_ = true;
    markKept();
    // The library told its editors of the change before the editor knew its texture there:
    // its size is counted again, with the texture in its place.
    libraryChanged();
}

void TextureEditor::applyToLibrary() {
    // Asked before canApply(), which is false for a busy library too and would lead to the message
    // that the texture is gone.
    if (library_ != nullptr && library_->busy()) {
        host_.showMessage(LibraryBusy, "Apply to Library", MessageIcon::Warning, true);
        return;
    }
    if (!canApply()) {
        host_.showMessage(OriginGone, "Apply to Library", MessageIcon::Warning, true);
        return;
    }
    const std::optional<bool> leaveOut = leaveOutSwitchedOff();
    if (!leaveOut) return;
    Texture applied = generatedCopy(*leaveOut);
    // As in addToLibrary(), the layers are noted before the texture is moved into the library;
    // origin_ stays the same, since the texture there is replaced.
    keptLayers_ = applied.layers;
    library_->applyEditedTexture(origin_, std::move(applied));
    keptInLibrary_ = true;
    markKept();
}

}  // namespace kvl
