#pragma once
// The texture editor without its toolkit: one texture's description being made or changed, its
// layer stack, the form of the selected layer, the steps that undo and redo every change, and the
// preview that follows them. The Qt window copies this state into its widgets after each event,
// hands the preview requests to a worker thread and gives the results back.
//
// Each editor works on its own copy of the description; the library sees it only through Add to
// Library and Apply to Library. Nothing here computes pixels except through the engine's
// generate, and nothing here waits for the preview.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_host.h"
#include "editor/library_editor.h"
#include "editor/undo_history.h"
#include "engine/layer_fields.h"
#include "engine/texture.h"

namespace kvl {

inline constexpr int MaxLayers = 255;  // the layer count of a description is one byte
inline constexpr int TextureSides[] = {32, 64, 128, 256, 512};
inline constexpr int MaxTextBytes = 254;  // the stored length is the text's length plus one
inline constexpr int ZoomFit = 0;
inline constexpr int ZoomFactors[] = {1, 2, 4, 8};

// The name a kind is shown by, its label in the list of kinds: "Value noise" for ValueNoise,
// "Kind 42" for a code outside the list.
std::string kindTitle(LayerKind kind);

// The Add menu: every kind of the list, in code order, in groups: the base format's
// generators, filters and kernels, then version 16's own generators and filters (a group
// without kinds is left out).
struct KindGroup {
    std::string title;
    std::vector<LayerKind> kinds;
};
const std::vector<KindGroup>& kindGroups();

enum class FormControl {
    Number,  // a spin box and a slider
    Choice,  // a combo box of named values
    Weight,  // one cell of the 3 x 3 kernel grid
};

// One control of the parameter form. Its name is that of the field list ("cellSizeRed"), or
// "blendMode" and "intensity" for a generator's own two fields, or "convKernel[i]" for weight
// i of the kernel (row by row).
struct FormField {
    std::string name;
    std::string label;    // what a person reads: "Cell size (red)"
    std::string tooltip;  // what it does, its range or unit, and its name: "... (cellSizeRed)"
    FormControl control = FormControl::Number;
    int value = 0;
    int minimum = 0;  // the meaningful range, widened to hold the value as it stands
    int maximum = 255;
    std::vector<std::pair<int, std::string>> choices;  // Choice: value and name, by value
    std::vector<std::string> choiceTooltips;  // Choice: what each choice does, as `choices`
};

// The slider beside a number's spin box. A narrow range has a position per value; a wide one
// (the 16-bit fields, 0..65535) has SliderPositions positions spread logarithmically, so that
// the ordinary small values get most of the slider's length while its right end still reaches
// the maximum. The spin box keeps the whole range, value by value.
inline constexpr int SliderPositions = 1000;
// A narrow range's positions are its values; a wide one's run from 0 to SliderPositions.
int sliderMinimum(const FormField& field);
int sliderMaximum(const FormField& field);
int sliderPosition(const FormField& field, int value);
int sliderValue(const FormField& field, int position);

// A colour: the red field at `red` in the form's fields, then green and blue.
struct FormColour {
    std::string label;
    std::size_t red = 0;
};

// Three fields of the form, one per channel (a colour, sizes, seeds, octaves...): the red at
// `red`, then green and blue. A grey channel has the three equal.
struct FormTriple {
    std::string label;    // the three fields' shared label: "Cell size"
    std::string tooltip;  // for the linked row: names all three fields
    std::size_t red = 0;
    bool equal = false;
    // Shown as one linked row: the three values are equal and the user has not unlinked them.
    // A triple whose values came apart (a colour chosen in the dialog, an undo, a paste)
    // shows its three rows until the user links it again, also once the values meet again.
    bool linked = false;
};

struct LayerForm {
    int layer = -1;  // -1: no layer selected, nothing to show
    LayerKind kind = LayerKind::SolidColor;
    std::string title;  // the kind's name
    std::vector<FormField> fields;
    std::vector<FormColour> colours;
    std::vector<FormTriple> triples;
    bool hasText = false;
    std::string textLabel;
    std::string textTooltip;
    std::string text;  // UTF-8
};

// One regeneration for the preview. The worker generates `texture` with the engine, measures
// the time it took, and compresses `libraryBytes` (the library as it would be saved with this
// texture in it) when there are any.
struct PreviewRequest {
    std::uint64_t id = 0;  // grows with every request, from 1
    std::uint64_t revision = 0;
    bool fullStack = true;  // false: only the layers up to the selected one
    Texture texture;
    std::vector<std::uint8_t> libraryBytes;
};

struct PreviewResult {
    std::uint64_t id = 0;
    std::uint64_t revision = 0;
    bool fullStack = true;
    ImageBuffer image;
    double milliseconds = 0;
};

struct LibrarySizeResult {
    std::uint64_t id = 0;
    std::size_t rawBytes = 0;
    std::size_t lzmaBytes = 0;  // as raw LZMA data (lzmaRawSize); 0: compression failed
};

// File > Recent Files: the newest first, each once, at most MaxRecentFiles.
inline constexpr std::size_t MaxRecentFiles = 10;
std::vector<std::string> withRecentFile(std::vector<std::string> recent, const std::string& path);

class TextureEditor : public UndoCommands<TextureEditor> {
  public:
    // An editor on a copy of `texture`'s description. `library` receives Add and Apply (none in
    // some tests); `origin` names the library texture it came from, 0 for a new one; `fileName`
    // is the KVT file it was read from, if any.
    TextureEditor(EditorHost& host, LibraryEditor* library, const Texture& texture,
                  TextureKey origin = 0, std::string fileName = {});
    // Leaves the library's list of its editors.
    ~TextureEditor();
    TextureEditor(const TextureEditor&) = delete;
    TextureEditor& operator=(const TextureEditor&) = delete;

    // A description recovered after a stop: it names `fileName` and stays unsaved until saved.
    void recover(const std::string& fileName);
    const std::string& fileName() const { return fileName_; }
    TextureKey origin() const { return origin_; }
    // Grows with every change of the description.
    std::uint64_t revision() const { return revision_; }

    // The window.
    std::string title() const;     // "Texture Editor - NAME", "NAME*" while modified
    bool modified() const;         // changed since it was opened, saved, added or applied
    bool canApply() const;         // opened from a texture that is still in the library
    bool canAddToLibrary() const;  // a library that is not busy with long work
    const Texture& texture() const { return texture_; }  // its image is not kept up to date
    std::size_t descriptionBytes() const;                // the KVT file's length
    std::size_t selectedLayerBytes() const;  // the selected layer's record; 0: none selected
    std::string statusText() const;
    // A word about the last command that did not do what was asked ("Nothing pasted: ..."),
    // for the status line; empty once a later change or command succeeds.
    const std::string& notice() const { return notice_; }

    // The layer stack, shown with the first layer at the bottom: row r is layer count-1-r.
    std::vector<std::string> layerRows() const;
    int rowOfLayer(int layer) const;
    // A layer switched off stays in the stack but the preview skips it. The switch is the
    // editor's: a file or the library gets the layers switched off only when the user keeps
    // them at the question Save, Export, Add and Apply ask. Switching is an undo step.
    bool layerOn(int layer) const;
    void setLayerOn(int layer, bool on);
    int layersOff() const;
    int layerOfRow(int row) const;
    int selectedLayer() const { return selected_; }  // -1: none (an empty stack)
    void selectLayer(int layer);
    // Several layers selected for Copy, Cut and Remove; `current` is the one the form shows.
    // A change of the stack leaves only the current one selected.
    void selectLayers(const std::vector<int>& layers, int current);
    std::vector<int> selectedLayers() const;  // ascending; empty when none
    bool canAddLayer() const;
    void addLayer(LayerKind kind);  // above the selected layer (at the top when none)
    void removeLayer();
    void duplicateLayer();
    // The clipboard: the selected layers as the JSON text form of a texture that holds only
    // them, bottom first (what `kvl text` prints), so that they go into a text editor and back.
    // Empty when no layer is selected. Cut and Remove take all the selected layers.
    std::string copyText() const;
    void cutLayer();
    // Inserts the layers of a text form (a texture or a library) above the selected layer, as
    // one step. Returns why nothing was pasted, or empty on success.
    std::string pasteText(const std::string& text);
    // Inserts the layers above the selected one as one step; the last inserted is selected.
    // `fromBaseCodes`: they come from a marked texture (Texture::baseCodes). The picture of
    // each is kept: layers of a marked texture are rewritten for an unmarked one, and a marked
    // texture that receives one of the new operators or blend modes first moves into version
    // 16, in the same step.
    void insertLayers(const std::vector<Layer>& layers, const std::string& label,
                      bool fromBaseCodes = false);
    // Variation: new random values for the seed fields of the selected layer, or of every
    // layer, as one step; each within its field's range and other than it was, a grey
    // channel's three equal seeds staying equal. Nothing else changes. Without seeds to
    // change the notice says so.
    void varySeeds();
    void varyAllSeeds();
    void moveLayerUp();  // towards the top of the stack: applied later
    void moveLayerDown();
    void moveLayer(int from, int to);  // layer indices; the moved layer ends at `to`
    void setSize(int width, int height);

    // The form of the selected layer.
    LayerForm form() const;
    // Sets a field of the form; values beyond the field's width are cut to it. A run of
    // changes to the same field of the same layer is one undo step until endMerge.
    void setField(const std::string& name, int value);
    // Sets the three fields of the triple whose red is `redName` to `value`: a linked row. A run
    // of such changes is one undo step, as with setField.
    void setTriple(const std::string& redName, int value);
    // Sets several fields as one step, as a colour chosen in a colour dialog.
    void setFields(const std::vector<std::pair<std::string, int>>& values,
                   const std::string& label);
    // Ends a run of changes: the slider was let go, the spin box lost the focus.
    void endMerge();
    // The Link switch of the triple whose red is `redName`: linking three different values
    // gives all three the red one (one undo step); unlinking shows the three rows. The choice
    // holds while the same layer of the same kind stays selected; another layer's triples
    // start linked where their values are equal.
    void setLinked(const std::string& redName, bool on);
    // Sets the text of a text layer. Refused, with textMessage() saying why, when a character
    // is not of Windows-1252 or the text is longer than the format holds.
    bool setText(const std::string& utf8);
    const std::string& textMessage() const { return textMessage_; }

    // Undo: canUndo, undo, undoIndex and the rest (UndoCommands).

    // The preview. A request is due after every change of what it shows; the newest result
    // wins, and one older than the picture shown is dropped.
    std::optional<PreviewRequest> takePreviewRequest();
    bool acceptPreview(PreviewResult result);
    void acceptLibrarySize(const LibrarySizeResult& size);
    const PanePicture& picture() const { return picture_; }
    bool previewCurrent() const;  // the picture shows the description as it stands
    bool tile() const { return tile_; }
    void setTile(bool on) { tile_ = on; }
    bool upToSelected() const { return upToSelected_; }
    void setUpToSelected(bool on) { upToSelected_ = on; }
    int zoom() const { return zoom_; }  // ZoomFit or a factor of ZoomFactors
    void setZoom(int zoom);
    // Ctrl+wheel: `steps` notches up (positive) or down from the zoom shown, `fitScale` being
    // the scale that Fit shows now. A step down goes to the largest factor below the scale
    // shown, or to Fit when Fit shows smaller than that; a step never goes back up.
    void wheelZoom(int steps, double fitScale);
    // The pixel under the cursor at (x, y) of the picture as shown (with its tiles), x from the
    // left and y from the top, and the pixel's (u, v) in the generators' numbering:
    // "x 3, y 7 (u 12, v 200): RGB 255 128 0", or empty outside the picture.
    std::string pixelText(int x, int y) const;
    // The library changed under the editor: its size estimate and the title follow.
    void libraryChanged() { ++libraryRevision_; }

    // Commands.
    void openKvt();       // "Open KVT..."
    bool saveKvt();       // "Save KVT"; true when the file was written
    bool saveKvtAs();     // "Save KVT As..."
    void exportPng();     // "Export PNG..."
    bool confirmClose();  // "Close": false when the user chose to stay
    // A KVT file or the JSON text of a texture (or a library), read off the window's thread:
    // openFile replaces the texture as Open KVT does (a JSON text opens untitled: Save writes
    // KVT bytes), insertFile inserts its layers above the selected one as one step.
    void openFile(const std::string& path);
    void insertFile(const std::string& path);
    bool reading() const { return reading_; }
    // Replaces the texture by a copy of `texture`, untitled, after asking about unsaved work:
    // New from Example.
    void openUntitled(const Texture& texture);
    // Called after a change that no call of the window made: a file read that ended.
    void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }
    void addToLibrary();    // "Add to Library"; Apply then goes to the texture added
    void applyToLibrary();  // "Apply to Library"

  private:
    friend class UndoCommands<TextureEditor>;
    struct Description {
        std::uint16_t width = 256;
        std::uint16_t height = 256;
        std::vector<Layer> layers;
        std::vector<std::uint8_t> off;  // one per layer: 1 when switched off
        bool baseCodes = false;         // Texture::baseCodes: undo brings the mark back too
        bool operator==(const Description&) const = default;
    };
    struct Step {
        std::string label;
        Description before;
        Description after;
        int selectedBefore = -1;
        int selectedAfter = -1;
        std::string mergeKey;  // empty: never merges
    };

    struct FileRead;

    bool mayTakeStep() {
        endMerge();
        return true;
    }
    void takeStep(const Step& step, bool undone);
    Description describe() const;
    void replaceTexture(const Texture& texture, std::string fileName);
    void readFile(const std::string& path, bool insert);
    // The work that reads a file for openKvt, openFile and insertFile, all three alike.
    static LongWork readWork(std::shared_ptr<FileRead> read, bool insert);
    void fileRead(const FileRead& read, bool insert);
    void restore(const Description& description, int selected);
    // Runs `change` on the description and records it as one step (or merges it into the
    // last one when `mergeKey` is that step's and the run is open). A change that changes
    // nothing records nothing.
    template <typename Change>
    void record(const std::string& label, const std::string& mergeKey, Change change);
    void assignField(const std::string& name, int value);
    // Remove and Cut: the selected layer out of the stack, the step named "VERB KIND".
    void removeSelected(const char* verb);
    std::string fieldLabel(const std::string& name) const;
    // pasteText without the notice: why nothing was pasted, or empty.
    std::string pastingText(const std::string& text);
    static bool hasSeeds(const Layer& layer);
    // hasSeeds, for a layer whose block is drawn: not one of a marked texture's layers of a kind
    // that only version 16 assigns.
    bool seedsDrawn(const Layer& layer) const;
    int drawSeed(int minimum, int maximum, int old);
    void drawSeeds(Layer& layer);
    void markKept();  // the work is in a file or the library: nothing unsaved
    bool confirmDiscard();
    bool writeKvt(const std::string& path);
    // Writes the texture's description (or, `png`, its picture, generated first when
    // `generateFirst`) as long work the host waits for; WriteStatus::Cancelled when it was
    // cancelled: nullopt.
    std::optional<WriteStatus> writeAsWork(const char* title, std::shared_ptr<Texture> texture,
                                           bool generateFirst, const std::string& path, bool png);
    std::string name() const;
    int effectiveLayerCount() const;
    // The size and the first `layers` layers of the description, not generated; `leaveOut`
    // drops the layers switched off.
    Texture stackCopy(int layers, bool leaveOut) const;
    // The whole description with its image: the preview's when it shows the description as it
    // stands, else generated now.
    Texture generatedCopy(bool leaveOut) const;
    // Before a texture leaves the editor (a file, the library): when layers are switched off,
    // asks once whether to leave them out. True to leave them out, false to keep them;
    // nullopt when the user cancelled the command.
    std::optional<bool> leaveOutSwitchedOff();
    // After a change of the description or the selection: the links of the selected layer's
    // triples follow (see FormTriple::linked).
    void followLinks();

    EditorHost& host_;
    LibraryEditor* library_;
    TextureKey origin_;
    std::string fileName_;
    Texture texture_;
    std::vector<std::uint8_t> off_;  // one per layer of texture_: 1 when switched off
    int selected_ = -1;
    std::vector<int> selection_;  // ascending, with selected_; empty: only selected_

    UndoHistory<Step> history_;      // its saved mark: the work is in a file or the library
    bool keptInLibrary_ = false;     // the saved mark is an Add or Apply, not a file
    std::vector<Layer> keptLayers_;  // the layers that Add or Apply gave the library
    bool mergeOpen_ = false;
    std::string textMessage_;
    std::string notice_;
    // The Link switches of the selected layer's triples, by their red field's name, for the
    // layer and kind of linksOf_.
    std::map<std::string, bool> links_;
    std::string linksOf_;

    std::uint64_t revision_ = 0;  // grows with every change of the description
    std::uint64_t libraryRevision_ = 0;
    std::uint64_t nextRequest_ = 0;
    struct Requested {
        std::uint64_t revision;
        std::uint64_t libraryRevision;
        int layers;
    };
    std::optional<Requested> requested_;

    PanePicture picture_;
    ImageBuffer shownImage_;
    std::uint64_t shownId_ = 0;  // 0: no picture shown yet
    std::uint64_t shownRevision_ = 0;
    bool shownFull_ = false;
    double lastMilliseconds_ = -1;
    std::optional<LibrarySizeResult> librarySize_;
    bool libraryTooLarge_ = false;

    std::mt19937 random_{std::random_device{}()};
    bool reading_ = false;
    std::function<void()> changed_;

    bool tile_ = false;
    bool upToSelected_ = false;
    int zoom_ = ZoomFit;
};

}  // namespace kvl
