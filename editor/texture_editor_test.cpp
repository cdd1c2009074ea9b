/*
 * Drives a texture editor without a window: each test opens an editor on a texture, calls the
 * commands a user would give, and checks the texture, the undo steps and the bytes of the files
 * written. A scripted host stands in for dialogs, questions, messages and long work, so an answer
 * has to be queued before the command that asks for it. Previews are pulled from the editor as
 * requests, generated on the test's own thread and handed back with the request's id and revision.
 * The second fixture adds a library of three textures, whose editor the texture editor applies to,
 * adds to and listens to.
 */
#include "editor/texture_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/fake_host.h"
#include "editor/test_textures.h"
#include "editor/texture_files.h"
#include "engine/filters/kernel_filters.h"
#include "engine/format_version.h"
#include "engine/layer_fields.h"
#include "engine/pipeline.h"
#include "files/library_file.h"
#include "files/png_file.h"
#include "files/status.h"
#include "files/text_form.h"
#include "files/texture_file.h"
#include "testsupport/encoded.h"
#include "testsupport/fixtures.h"
#include "testsupport/random_texture.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

// Layer 0 is the bottom of the stack, so the result, and each expected list compared with it,
// reads from bottom to top. The rows the editor shows run the other way.
std::vector<LayerKind> kinds(const Texture& texture) {
    std::vector<LayerKind> result;
    for (const Layer& layer : texture.layers) result.push_back(layer.kind);
    return result;
}

// The file object fills the texture it was given by reference, so the returned value is what the
// bytes hold. The check is EXPECT because the fatal ASSERT form cannot be used in a function that
// returns a value; after a failed decode the caller still gets a texture and its own checks run.
Texture decoded(const Bytes& bytes) {
    Texture t;
    TextureFile file("", t);
    EXPECT_EQ(file.decode(bytes), StatusOk);
    return t;
}

// The characters are taken over one for one with no terminator added, so UTF-8 text reaches the
// file unchanged.
Bytes asBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A const rvalue reference binds to temporaries, so a call such as findField(e.form(),
// "intensity") picks this overload and does not compile. That is why the tests below keep each
// form in a named variable before they look into it.
const FormField* findField(const LayerForm&&, const std::string&) = delete;  // it would dangle
// Returns the first field of that name, or null when the form has none. The pointer leads into
// form.fields, so it is good for as long as that form lives and is not assigned anew; it does not
// follow later edits in the editor, for which a new form has to be taken.
const FormField* findField(const LayerForm& form, const std::string& name) {
    for (const FormField& f : form.fields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

// Runs the editor's preview as the window does, on this thread.
void runPreview(TextureEditor& editor) {
    // Goes on until the editor has nothing more to ask, so after the call the last request has
    // been answered and the picture is up to date, unless a later change asks again.
    while (std::optional<PreviewRequest> request = editor.takePreviewRequest()) {
        generate(request->texture);
        // The id and revision go back as they came, so the editor can tell which state the picture
        // belongs to. The image is moved out of the request, so it has to be generated before this
        // line. The last value is the time taken, in milliseconds.
        editor.acceptPreview({request->id, request->revision, request->fullStack,
                              std::move(request->texture.image), 1.5});
    }
}

// The order of the members matters. They are built from top to bottom and destroyed in reverse, so
// the editor goes first while the host and the library editor it was given still exist, and the
// library editor goes before the library and host it refers to.
class TextureEditorTest : public ::testing::Test {
  protected:
    // Replaces the fixture's one editor: the new one is built first, then the old one is
    // destroyed. A reference from an earlier call dangles from then on, so loops take a fresh one
    // in each round, and tests that need two editors at once make the second a local variable. An
    // origin of 0 stands for a texture that came from no library.
    TextureEditor& open(const Texture& texture, TextureKey origin = 0) {
        editor = std::make_unique<TextureEditor>(host, &libraryEditor, texture, origin);
        return *editor;
    }

    TempFolder folder;
    FakeHost host;
    TextureLibrary library;
    LibraryEditor libraryEditor{library, host};
    std::unique_ptr<TextureEditor> editor;
};

TEST_F(TextureEditorTest, NewTextureIsUntitledEmptyAndUnmodified) {
    TextureEditor& e = open(Texture{});
    EXPECT_EQ(e.title(), "Texture Editor - untitled");
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.selectedLayer(), -1);
    EXPECT_TRUE(e.layerRows().empty());
    EXPECT_EQ(e.form().layer, -1);
    // An empty stack still has the five header bytes; the offset worked out in the test of odd
    // values starts from the same five.
    EXPECT_EQ(e.descriptionBytes(), 5u);
    EXPECT_FALSE(e.canApply());
    EXPECT_TRUE(e.confirmClose());  // nothing to ask
    EXPECT_TRUE(host.saveQuestions.empty());
}

TEST_F(TextureEditorTest, LayerStackIsShownTopFirstWithBlendAndIntensity) {
    Texture t = stoneTexture();
    // Neither code has a name, so its row falls back to the number. The row for 42 carries blend
    // mode and intensity; the row for 200 carries neither, just like the row for Emboss, which is
    // a filter.
    t.appendLayer().kind = static_cast<LayerKind>(42);
    t.layers.back().intensity = 7;
    t.appendLayer().kind = static_cast<LayerKind>(200);
    TextureEditor& e = open(t);
    EXPECT_EQ(e.layerRows(),
              (std::vector<std::string>{"Kind 200", "Kind 42, Add, 7", "Emboss",
                                        "Cell noise, Average, 255", "Value noise, Add, 255"}));
    EXPECT_EQ(e.selectedLayer(), 4);  // the top layer
    // With five layers the row is 4 minus the layer: layer 0 is in row 4 and row 0 shows layer 4.
    // Row 5 lies past the end and gives -1, the same value that stands for no selection.
    EXPECT_EQ(e.rowOfLayer(0), 4);
    EXPECT_EQ(e.layerOfRow(0), 4);
    EXPECT_EQ(e.layerOfRow(5), -1);
}

// Every layer operation, then undo back to the start and redo forward to its result.
TEST_F(TextureEditorTest, EveryLayerOperationUndoesAndRedoes) {
    using K = LayerKind;
    // The stone texture is V, C, E from bottom to top, and each expected stack below is the result
    // of one operation on it. P is a constant with a constant initialiser, which lets the lambdas
    // pass it by value without capturing it.
    const K V = K::ValueNoise, C = K::CellNoise, E = K::Emboss, P = K::Plasma;
    // One row per operation. The selection follows the layer that was added, copied or moved;
    // after a removal it goes to the layer below, so removing layer 2 selects 1, while removing
    // layer 0 stays at 0, the new bottom. The target of a drag is the index the layer ends up at:
    // moving 0 to 2 turns V, C, E into C, E, V.
    struct Case {
        const char* name;
        int select;  // the layer selected first
        std::function<void(TextureEditor&)> operation;
        std::vector<K> after;
        int selectedAfter;
        const char* label;
    } cases[] = {
        {"add above the selected",
         1,
         [](TextureEditor& e) { e.addLayer(P); },
         {V, C, P, E},
         2,
         "Add Plasma"},
        {"add at the top",
         2,
         [](TextureEditor& e) { e.addLayer(P); },
         {V, C, E, P},
         3,
         "Add Plasma"},
        {"remove the middle",
         1,
         [](TextureEditor& e) { e.removeLayer(); },
         {V, E},
         0,
         "Remove Cell noise"},
        {"remove the bottom",
         0,
         [](TextureEditor& e) { e.removeLayer(); },
         {C, E},
         0,
         "Remove Value noise"},
        {"remove the top",
         2,
         [](TextureEditor& e) { e.removeLayer(); },
         {V, C},
         1,
         "Remove Emboss"},
        {"duplicate",
         0,
         [](TextureEditor& e) { e.duplicateLayer(); },
         {V, V, C, E},
         1,
         "Duplicate Value noise"},
        {"up", 0, [](TextureEditor& e) { e.moveLayerUp(); }, {C, V, E}, 1, "Move Value noise up"},
        {"down", 2, [](TextureEditor& e) { e.moveLayerDown(); }, {V, E, C}, 1, "Move Emboss down"},
        {"drag bottom to top",
         0,
         [](TextureEditor& e) { e.moveLayer(0, 2); },
         {C, E, V},
         2,
         "Move Value noise up"},
        {"drag top to bottom",
         2,
         [](TextureEditor& e) { e.moveLayer(2, 0); },
         {E, V, C},
         0,
         "Move Emboss down"},
        {"size", 1, [](TextureEditor& e) { e.setSize(32, 512); }, {V, C, E}, 1, "Change size"},
        {"switch off",
         1,
         [](TextureEditor& e) { e.setLayerOn(1, false); },
         {V, C, E},
         1,
         "Switch off Cell noise"},
        {"cut", 1, [](TextureEditor& e) { e.cutLayer(); }, {V, E}, 0, "Cut Cell noise"},
        {"paste",
         0,
         [](TextureEditor& e) { EXPECT_EQ(e.pasteText(e.copyText()), ""); },
         {V, V, C, E},
         1,
         "Paste Value noise"},
        {"field",
         1,
         [](TextureEditor& e) { e.setField("cellSizeRed", 9); },
         {V, C, E},
         1,
         "Cell size (red)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case, so the step count starts at zero and an undo can go back no
        // further than this case's own operation.
        TextureEditor& e = open(stoneTexture());
        const Texture before = e.texture();
        // Selecting is not a step of its own: the count after the operation is still exactly one.
        e.selectLayer(c.select);
        c.operation(e);
        EXPECT_EQ(kinds(e.texture()), c.after);
        EXPECT_EQ(e.texture().layerCount(), static_cast<int>(c.after.size()));
        EXPECT_EQ(e.selectedLayer(), c.selectedAfter);
        // Fatal, because the next line reads step 0, which has to exist. Being fatal it also ends
        // the test here, so the cases after a failing one do not run.
        ASSERT_EQ(e.stepCount(), 1u);
        EXPECT_EQ(e.stepLabel(0), c.label);
        EXPECT_TRUE(e.modified());
        const Texture after = e.texture();

        // Undo has to restore the selection along with the layers: after "remove the top", for
        // instance, layer 2 is selected again and not layer 1. Being back at the state the editor
        // opened with, the texture also counts as unmodified.
        e.undo();
        expectSameDescription(e.texture(), before);
        EXPECT_EQ(e.selectedLayer(), c.select);
        EXPECT_FALSE(e.modified());
        EXPECT_FALSE(e.canUndo());
        e.redo();
        expectSameDescription(e.texture(), after);
        EXPECT_EQ(e.selectedLayer(), c.selectedAfter);
        EXPECT_FALSE(e.canRedo());
    }
}

TEST_F(TextureEditorTest, AColourIsOneStep) {
    Texture t;
    t.appendLayer() = newLayer(LayerKind::SolidColor);
    TextureEditor& e = open(t);
    e.setField("solidRed", 1);
    // The three channels are set together as one step under the label given here. Sent as three
    // separate setField calls they would leave a step for each channel.
    e.setFields({{"solidRed", 250}, {"solidGreen", 128}, {"solidBlue", 3}}, "Change solid colour");
    ASSERT_EQ(e.stepCount(), 2u);
    EXPECT_EQ(e.stepLabel(1), "Change solid colour");
    EXPECT_EQ(e.texture().layer(0).solidColor, (SolidColorParams{250, 128, 3}));
    e.setField("solidRed", 2);  // the colour ended the run on solidRed
    EXPECT_EQ(e.stepCount(), 3u);
    e.undo();
    e.undo();
    // Three steps were made: red 1, the whole colour, red 2. Two undos take back the last two and
    // leave red at 1, with green and blue at the 128 a new solid colour starts with.
    EXPECT_EQ(e.texture().layer(0).solidColor, (SolidColorParams{1, 128, 128}));
}

TEST_F(TextureEditorTest, OperationsThatChangeNothingLeaveNoStep) {
    TextureEditor& e = open(stoneTexture());
    e.selectLayer(2);
    // The stack has three layers, so layer 2 has none above it to change places with.
    e.moveLayerUp();  // already at the top
    e.selectLayer(0);
    e.moveLayerDown();  // already at the bottom
    e.moveLayer(1, 1);
    e.moveLayer(0, 3);  // no such place
    // The stone texture is 64 x 64 already, so this is a valid size that changes nothing, unlike
    // the next call, whose width is refused.
    e.setSize(64, 64);
    e.setSize(100, 64);             // not a side the format has
    e.setField("cellSizeRed", 32);  // the value it has
    e.setField("noSuchField", 3);
    e.selectLayer(2);
    e.setField("intensity", 3);  // a filter has none
    EXPECT_EQ(e.stepCount(), 0u);
    EXPECT_FALSE(e.modified());
}

TEST_F(TextureEditorTest, AStackHoldsAtMost255Layers) {
    Texture t;
    // Fills the stack exactly to its limit, so the next layer is the first one too many.
    for (int i = 0; i < MaxLayers; ++i) t.appendLayer();
    TextureEditor& e = open(t);
    EXPECT_FALSE(e.canAddLayer());
    e.addLayer(LayerKind::Blur);
    e.duplicateLayer();
    EXPECT_EQ(e.texture().layerCount(), MaxLayers);
    // Add and duplicate are both refused, each with a message of its own, and the count stays at
    // 255. One removal is then enough to make room again.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "A texture holds at most 255 layers.");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    e.removeLayer();
    EXPECT_TRUE(e.canAddLayer());
}

TEST_F(TextureEditorTest, OneSliderDragIsOneStep) {
    TextureEditor& e = open(stoneTexture());
    e.selectLayer(1);
    // Sets 88 values in a row on the same field of the same layer. Consecutive edits of that sort
    // join the step already open, so undo goes back to the value before the drag and not to the
    // one before the last movement.
    for (int v = 33; v <= 120; ++v) e.setField("cellSizeRed", v);  // one drag
    // Without this the second drag, on the same field, would continue the first, and the undo that
    // expects 120 further down would find 32.
    e.endMerge();                                                  // the slider is let go
    EXPECT_EQ(e.stepCount(), 1u);
    EXPECT_EQ(e.texture().layer(1).cellNoise.cellSizeRed, 120);

    for (int v = 119; v >= 100; --v) e.setField("cellSizeRed", v);  // a second drag
    e.setField("cellSizeGreen", 5);  // another field: a step of its own
    e.setField("cellSizeGreen", 6);
    e.selectLayer(0);
    e.setField("noiseSeedRed", 1);
    e.selectLayer(1);
    e.setField("cellSizeGreen", 7);  // the run ended with the change of layer
    // The five steps are: red to 120, red to 100, green to 6, the seed on layer 0, green to 7. The
    // last would have joined the third, had the selection not gone to another layer in between.
    EXPECT_EQ(e.stepCount(), 5u);

    e.undo();
    EXPECT_EQ(e.texture().layer(1).cellNoise.cellSizeGreen, 6);
    e.undo();
    EXPECT_EQ(e.texture().layer(0).valueNoise.noiseSeedRed, 0);
    e.undo();
    // The run of 5 and 6 goes back as a whole, to the 32 green had before it.
    EXPECT_EQ(e.texture().layer(1).cellNoise.cellSizeGreen, 32);
    e.undo();
    EXPECT_EQ(e.texture().layer(1).cellNoise.cellSizeRed, 120);
    e.undo();
    EXPECT_EQ(e.texture().layer(1).cellNoise.cellSizeRed, 32);
    EXPECT_FALSE(e.modified());
}

TEST_F(TextureEditorTest, ARunDoesNotMergeAcrossUndoOrANewBranch) {
    TextureEditor& e = open(stoneTexture());
    e.selectLayer(1);
    e.setField("cellSizeRed", 40);
    e.setField("cellSizeRed", 41);
    e.undo();
    // The undo closed the run and left the step of 40 and 41 waiting for a redo. This edit drops
    // that step and starts another, which 51 then joins, so the count is one again and an undo
    // leads to 32.
    e.setField("cellSizeRed", 50);  // a new branch, not a continuation
    e.setField("cellSizeRed", 51);
    ASSERT_EQ(e.stepCount(), 1u);
    e.undo();
    EXPECT_EQ(e.texture().layer(1).cellNoise.cellSizeRed, 32);
    e.redo();
    // The redone step holds 51. A redo closes the run as an undo does, so this becomes a second
    // step although the field is the same.
    e.setField("cellSizeRed", 60);  // after a redo
    EXPECT_EQ(e.stepCount(), 2u);
}

// What the form shows of every kind, set through the form, reaches the layer and the KVT bytes
// and comes back the same.
TEST_F(TextureEditorTest, FormValuesReachTheBytesAndComeBackForEveryKind) {
    std::vector<LayerKind> all;
    for (const LayerKindEntry& entry : LayerKinds) all.push_back(entry.kind);
    // Two codes outside the list of kinds go through the same checks, since a layer with such a
    // code also has a form and a record of its own.
    all.push_back(static_cast<LayerKind>(42));
    all.push_back(static_cast<LayerKind>(200));
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    Rng rng(11);
    for (LayerKind kind : all) {
        SCOPED_TRACE(kindTitle(kind));
        Texture t;
        t.setSize(32, 32);
        t.appendLayer().kind = kind;
        TextureEditor& e = open(t);
        const LayerForm form = e.form();
        EXPECT_EQ(form.title, kindTitle(kind));

        // Every fixed field of the block is in the form but the text's stored length.
        struct Names {
            // A visitor that keeps the names of a block's fields and ignores their values. The
            // nine weights of a kernel become nine names from name[0] to name[8], spelled as the
            // form spells them, so the two lists can be compared directly, order included.
            std::vector<std::string> names;
            bool field(const char* n, int) { return names.emplace_back(n), true; }
            bool word(const char* n, int) { return names.emplace_back(n), true; }
            bool weights(const char* n, const std::int8_t (&)[9]) {
                for (char i = '0'; i <= '8'; ++i) names.push_back(std::string(n) + '[' + i + ']');
                return true;
            }
        } block;
        visitBlockFields(std::as_const(t.layers[0]), block);
        std::vector<std::string> expected;
        // The fields common to blended layers come first in the form. A filter works on the
        // picture below it and has neither of them.
        if (!isFilter(kind)) expected = {"blendMode", "intensity"};
        for (const std::string& n : block.names) {
            if (n != "textLength") expected.push_back(n);
        }
        std::vector<std::string> shown;
        for (const FormField& f : form.fields) shown.push_back(f.name);
        EXPECT_EQ(shown, expected);

        std::vector<int> values;
        for (const FormField& f : form.fields) {
            // The added 1 counts both ends of the range: 0 to 255 has 256 values, and without it
            // the maximum would not be drawn. The form was taken before the edits, so its ranges
            // stay as they were while the fields change.
            const int v =
                f.minimum +
                static_cast<int>(rng.below(static_cast<std::uint32_t>(f.maximum - f.minimum + 1)));
            values.push_back(v);
            e.setField(f.name, v);
        }
        if (form.hasText) {
            ASSERT_TRUE(e.setText("Grüße €5"));
        }

        const Bytes bytes = kvtBytes(e.texture());
        const Texture back = decoded(bytes);
        expectSameDescription(back, e.texture());
        // An editor can do without a library: it gets a null pointer here, and its form has to be
        // the same as for one that has a library.
        TextureEditor reopened(host, nullptr, back);
        const LayerForm again = reopened.form();
        ASSERT_EQ(again.fields.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(again.fields[i].value, values[i]) << again.fields[i].name;
        }
        if (form.hasText) {
            EXPECT_EQ(again.text, "Grüße €5");
            // The text is twelve bytes in UTF-8 but eight in the code page, where ü, ß and € take
            // one byte each. The stored length counts the terminating zero as well, which makes
            // nine.
            EXPECT_EQ(back.layers[0].text.textLength, 9);  // eight code page bytes
        }
    }
}

TEST_F(TextureEditorTest, FormNamesChoicesAndColours) {
    Texture t;
    t.appendLayer() = newLayer(LayerKind::CosineBands);
    TextureEditor& e = open(t);
    const LayerForm form = e.form();
    ASSERT_EQ(form.colours.size(), 2u);
    // A colour gives the index of its red field. Green and blue follow directly, so blue is found
    // at red + 2; the form has to keep the three next to each other.
    EXPECT_EQ(form.fields[form.colours[0].red].name, "bandsRedA");
    EXPECT_EQ(form.fields[form.colours[0].red + 2].name, "bandsBlueA");
    EXPECT_EQ(form.fields[form.colours[1].red].name, "bandsRedB");
    const FormField* along = findField(form, "bandsAlongA");
    ASSERT_NE(along, nullptr);
    EXPECT_EQ(along->control, FormControl::Choice);
    EXPECT_EQ(along->choices, (std::vector<std::pair<int, std::string>>{{0, "Across the lines"},
                                                                        {1, "Along the lines"}}));
    const FormField* blend = findField(form, "blendMode");
    ASSERT_NE(blend, nullptr);
    // Fatal, because index 13 is read below.
    ASSERT_EQ(blend->choices.size(), 14u);
    EXPECT_EQ(blend->choices[3].second, "Multiply");
    EXPECT_EQ(blend->choices[10].second, "Mix");
    EXPECT_EQ(blend->choices[13].second, "Difference");
}

// Values a file holds outside the meaningful range are shown as they are, and an edit
// elsewhere writes them back unchanged.
TEST_F(TextureEditorTest, OddValuesAndUnknownKindsAreKeptAsTheyAre) {
    // Builds a stack that no form would produce: values past their ranges, codes without a mode or
    // a kind, and a switch with a third value. Its bytes are kept so that the later saves can be
    // compared with them one by one.
    Texture t;
    t.setSize(32, 64);
    Layer& noise = t.appendLayer();
    noise.kind = LayerKind::ValueNoise;
    noise.valueNoise.noiseOctavesRed = 9;
    Layer& cells = t.appendLayer();
    cells.kind = LayerKind::CellNoise;
    cells.cellNoise.cellMetric = 7;
    cells.cellNoise.cellSizeGreen = 0;
    cells.blendMode = static_cast<BlendMode>(40);
    Layer& unknown = t.appendLayer();
    unknown.kind = static_cast<LayerKind>(42);
    unknown.intensity = 9;
    unknown.blendMode = BlendMode::Xor;
    t.appendLayer().kind = static_cast<LayerKind>(200);
    Layer& glow = t.appendLayer();
    glow.kind = LayerKind::RadialGlow;
    glow.radialGlow.glowInvert = 2;
    const Bytes original = kvtBytes(t);

    TextureEditor& e = open(decoded(original));
    e.selectLayer(0);
    const LayerForm noiseForm = e.form();
    const FormField* octaves = findField(noiseForm, "noiseOctavesRed");
    ASSERT_NE(octaves, nullptr);
    EXPECT_EQ(octaves->value, 9);
    EXPECT_EQ(octaves->minimum, 0);
    // The upper end moves up to the value found. With the usual range the control could not show 9
    // and might hand back 5 for a field nobody touched.
    EXPECT_EQ(octaves->maximum, 9);  // 0..5, widened
    e.selectLayer(1);
    const LayerForm cellsForm = e.form();
    const FormField* metric = findField(cellsForm, "cellMetric");
    ASSERT_NE(metric, nullptr);
    // A code without a name is added to the end of the choices with its number as its text, so the
    // list can show what the file holds.
    EXPECT_EQ(metric->choices.back(), (std::pair<int, std::string>{7, "7"}));
    EXPECT_EQ(findField(cellsForm, "cellSizeGreen")->minimum, 0);
    EXPECT_EQ(findField(cellsForm, "blendMode")->choices.back(),
              (std::pair<int, std::string>{40, "40"}));
    e.selectLayer(4);
    const LayerForm glowForm = e.form();
    const FormField* invert = findField(glowForm, "glowInvert");
    ASSERT_NE(invert, nullptr);
    // The two ordinary settings, and the 2 from the file as a third.
    EXPECT_EQ(invert->choices.size(), 3u);
    // Five layers, so row 1 is layer 3 and row 2 is layer 2.
    EXPECT_EQ(e.layerRows()[1], "Kind 200");
    EXPECT_EQ(e.layerRows()[2], "Kind 42, XOR, 9");

    const std::string path = folder.file("odd.kvt");
    host.scriptSave(path);
    ASSERT_TRUE(e.saveKvt());
    // The forms of three layers were read before this save. Equal bytes show that looking at odd
    // values does not put them right.
    EXPECT_EQ(readBytes(path), original);

    e.selectLayer(2);
    e.setField("intensity", 10);  // the unknown kind keeps its record, with a new intensity
    host.scriptSave(path);
    ASSERT_TRUE(e.saveKvtAs());
    Bytes expected = original;
    const std::size_t at = 5 + 9 + 10;  // header, value noise, cell noise records
    // The sum is 24, where the record of the unknown kind begins with its code; its intensity is
    // the byte after it. Putting 10 there and comparing the whole file proves that no other byte
    // changed.
    ASSERT_EQ(expected[at], 42);
    expected[at + 1] = 10;
    EXPECT_EQ(readBytes(path), expected);
}

TEST_F(TextureEditorTest, TextRefusesWhatWindows1252CannotHold) {
    Texture t;
    t.appendLayer() = newLayer(LayerKind::Text);
    TextureEditor& e = open(t);
    EXPECT_EQ(e.form().text, "Text");
    EXPECT_TRUE(e.setText("Café ‰ — Œuvre"));
    // Each of the four characters outside ASCII becomes one byte of Windows-1252. In the literal a
    // hex escape runs on for as long as hex digits follow, so the spaces and the u after each
    // escape are what end it.
    EXPECT_EQ(std::string(e.texture().layer(0).text.textString), "Caf\xE9 \x89 \x97 \x8Cuvre");
    // Fourteen characters and the terminator.
    EXPECT_EQ(e.texture().layer(0).text.textLength, 15);
    EXPECT_TRUE(e.textMessage().empty());

    // Refused as a whole: the part that could be stored is not taken over, and the message names
    // the first character that does not fit.
    EXPECT_FALSE(e.setText("Tokyo 東京"));
    EXPECT_EQ(e.textMessage(),
              "Only Western European (Windows-1252) characters can be drawn; \"東\" is not one "
              "of them.");
    EXPECT_EQ(e.form().text, "Café ‰ — Œuvre");  // unchanged
    EXPECT_FALSE(e.setText(std::string(255, 'a')));
    EXPECT_EQ(e.textMessage(), "A text holds at most 254 characters.");
    EXPECT_TRUE(e.setText(std::string(254, 'a')));
    // The longest text allowed: 254 characters and the terminator. An empty text is stored with
    // length 0, not 1, as the check after the next call shows.
    EXPECT_EQ(e.texture().layer(0).text.textLength, 255);
    EXPECT_TRUE(e.setText(""));
    EXPECT_EQ(e.texture().layer(0).text.textLength, 0);
    // The refused texts neither added a step nor closed the run, so the accepted ones before and
    // after them are still joined and one undo leads back to the first text.
    EXPECT_EQ(e.stepCount(), 1u);  // typing is one run
    e.undo();
    EXPECT_EQ(e.form().text, "Text");
}

// A layer switched off moves with its layer, undoes as a step, and is left out of the preview;
// a texture leaving the editor asks once whether to leave such layers out.
TEST_F(TextureEditorTest, SwitchedOffLayersAreSkippedAndAskedAboutOnTheWayOut) {
    using K = LayerKind;
    TextureEditor& e = open(stoneTexture());
    // Answers the request that comes from opening the texture, so the one taken below is due to
    // the switch.
    runPreview(e);
    e.setLayerOn(1, false);
    EXPECT_FALSE(e.layerOn(1));
    EXPECT_TRUE(e.layerOn(0));
    EXPECT_EQ(e.layersOff(), 1);
    std::optional<PreviewRequest> request = e.takePreviewRequest();
    ASSERT_TRUE(request);
    // Leaving out a switched-off layer does not make the stack partial: the flag is about showing
    // layers up to the selected one. The editor's own texture keeps all three layers.
    EXPECT_TRUE(request->fullStack);
    EXPECT_EQ(kinds(request->texture), (std::vector<K>{K::ValueNoise, K::Emboss}));
    EXPECT_EQ(kinds(e.texture()), (std::vector<K>{K::ValueNoise, K::CellNoise, K::Emboss}));
    // The switch belongs to the layer and not to its place, so it goes with Cell noise to index 2,
    // and Emboss, now at index 1, stays on.
    e.moveLayer(1, 2);
    EXPECT_FALSE(e.layerOn(2));
    EXPECT_TRUE(e.layerOn(1));
    // The copy of a switched-off layer is switched off too, which makes two.
    e.duplicateLayer();
    EXPECT_EQ(e.layersOff(), 2);
    e.undo();
    e.undo();
    EXPECT_FALSE(e.layerOn(1));
    e.undo();
    EXPECT_EQ(e.layersOff(), 0);
    // The three undos took back the copy, the move and the switch. This brings back the switch
    // alone, so the cases below start with exactly one layer off.
    e.redo();

    struct Case {
        const char* name;
        bool leaveOut;
        std::vector<K> written;
    } cases[] = {
        {"leave out", true, {K::ValueNoise, K::Emboss}},
        {"keep", false, {K::ValueNoise, K::CellNoise, K::Emboss}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same host, so its record is emptied to let the counts below stand for
        // one case.
        host.questions.clear();
        host.scriptSave(folder.file(std::string(c.name) + ".kvt"));
        host.scriptYesNo(c.leaveOut);
        ASSERT_TRUE(e.saveKvtAs());
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(host.questions[0].text,
                  "1 layer is switched off. Leave it out?\n\nYes leaves out what is switched off; "
                  "No keeps every layer; Cancel does neither.");
        const Texture saved = decoded(readBytes(folder.file(std::string(c.name) + ".kvt")));
        EXPECT_EQ(kinds(saved), c.written);
        // The file may lack a layer, as it does in the first case, but it was written the way the
        // user chose, so nothing counts as unsaved.
        EXPECT_FALSE(e.modified());
        EXPECT_EQ(e.layersOff(), 1);  // the editor keeps its switch

        host.scriptSave(folder.file(std::string(c.name) + ".png"));
        host.scriptYesNo(c.leaveOut);
        // The preview now on show lacks the switched-off layer. When the answer is to keep it,
        // that picture is not the one to export, and the comparison below, generated from the file
        // saved with the same answer, would tell them apart.
        runPreview(e);
        e.exportPng();
        EXPECT_EQ(host.questions.size(), 2u);
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(encodePreviewPng(generatedCopy(saved).image, png));
        EXPECT_EQ(readBytes(folder.file(std::string(c.name) + ".png")), png);
    }
}

// The clipboard's text is the text form: a layer copied from one editor and pasted into
// another is the same layer to the byte, for layers of every kind with any values.
TEST_F(TextureEditorTest, CopiedLayersPasteExactlyIntoAnotherEditor) {
    Rng rng(17);
    Texture source;
    source.setSize(128, 32);
    for (int i = 0; i < 40; ++i) source.appendLayer() = randomLayer(rng);
    source = decoded(kvtBytes(source));  // what a file holds: the text holds the same
    TextureEditor& from = open(source);
    // A local editor, because open() would destroy the one the layers are copied from.
    TextureEditor to(host, &libraryEditor, Texture{});
    for (int i = 0; i < source.layerCount(); ++i) {
        from.selectLayer(i);
        const std::string copied = from.copyText();
        EXPECT_NE(copied.find("\"layers\""), std::string::npos);
        // Each paste goes in above the selected layer and selects what it brought, so forty pastes
        // in a row rebuild the source's order from bottom to top.
        EXPECT_EQ(to.pasteText(copied), "") << copied;
    }
    ASSERT_EQ(to.texture().layerCount(), source.layerCount());
    for (int i = 0; i < source.layerCount(); ++i) {
        EXPECT_TRUE(to.texture().layer(i) == source.layer(i)) << "layer " << i;
    }
    EXPECT_EQ(to.stepCount(), std::size_t(source.layerCount()));
    EXPECT_EQ(to.texture().image.width, 256);  // a paste brings layers, not a size

    // Several layers selected: copied bottom first, cut as one step.
    from.selectLayers({0, 5, 3}, 5);
    // The order in which the layers were picked is not kept: the list comes back ascending. The
    // second argument names the layer whose form is shown.
    EXPECT_EQ(from.selectedLayers(), (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(from.selectedLayer(), 5);
    const std::string three = from.copyText();
    from.cutLayer();
    EXPECT_EQ(from.texture().layerCount(), source.layerCount() - 3);
    EXPECT_EQ(from.stepLabel(from.stepCount() - 1), "Cut 3 layers");
    // Forty layers less three. The selection goes to a single layer below the ones that were cut.
    EXPECT_EQ(from.selectedLayers(), std::vector<int>{0});
    from.undo();
    expectSameDescription(from.texture(), source);
    TextureEditor third(host, &libraryEditor, Texture{});
    EXPECT_EQ(third.pasteText(three), "");
    ASSERT_EQ(third.texture().layerCount(), 3);
    EXPECT_TRUE(third.texture().layer(0) == source.layer(0));
    EXPECT_TRUE(third.texture().layer(1) == source.layer(3));
    EXPECT_TRUE(third.texture().layer(2) == source.layer(5));
    EXPECT_EQ(third.stepCount(), 1u);

    // A library's text pastes all its layers as one step.
    const std::size_t steps = to.stepCount();
    to.selectLayer(0);
    EXPECT_EQ(to.pasteText("{\"textures\": [{\"layers\": [{\"kind\": \"Blur\"}]},"
                           " {\"layers\": [{\"kind\": \"Grayscale\"}]}]}"),
              "");
    EXPECT_EQ(to.stepCount(), steps + 1);
    EXPECT_EQ(to.stepLabel(steps), "Paste 2 layers");
    // Pasted above layer 0, so the two layers take indices 1 and 2 in the order of the text, and
    // the upper one is selected.
    EXPECT_EQ(kinds(to.texture())[1], LayerKind::Blur);
    EXPECT_EQ(kinds(to.texture())[2], LayerKind::Grayscale);
    EXPECT_EQ(to.selectedLayer(), 2);

    // Text that is not such JSON does nothing and says why.
    const Texture before = to.texture();
    // Four ways to fail: no JSON at all, nothing at all, a kind that does not exist, and a valid
    // form without a layer.
    for (const char* text :
         {"hello", "", "{\"layers\": [{\"kind\": \"Nope\"}]}", "{\"layers\": []}"}) {
        SCOPED_TRACE(text);
        const std::string why = to.pasteText(text);
        // A match found at position 0 means that the text starts with these words; the reason
        // after them is free to differ from case to case.
        EXPECT_EQ(why.rfind("Nothing pasted: ", 0), 0u) << why;
        expectSameDescription(to.texture(), before);
        EXPECT_EQ(to.stepCount(), steps + 1);
    }
}

TEST_F(TextureEditorTest, SavingAddsTheExtensionAndNamesTheWindow) {
    TextureEditor& e = open(stoneTexture());
    e.selectLayer(1);
    e.setField("cellSeedRed", 3);
    EXPECT_TRUE(e.modified());
    host.scriptSave(folder.file("stone"));
    ASSERT_TRUE(e.saveKvt());  // no file yet: Save As
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_EQ(host.saveDialogs[0].title, "Texture Editor: Save KVT As");
    EXPECT_EQ(host.saveDialogs[0].filter, "KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"stone.kvt"});
    // The bytes are compared with an encoding of the editor's current texture, so the edit made
    // just before has to be in the file.
    EXPECT_EQ(readBytes(folder.file("stone.kvt")), kvtBytes(e.texture()));
    EXPECT_EQ(e.title(), "Texture Editor - stone.kvt");
    EXPECT_FALSE(e.modified());

    // The same field as before the save. Joined to the earlier step it would overwrite the state
    // that is on disk, and no undo could find that state again.
    e.setField("cellSeedRed", 4);  // saving ended the run
    EXPECT_EQ(e.stepCount(), 2u);
    ASSERT_TRUE(e.saveKvt());  // to the same file, without asking
    EXPECT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_EQ(decoded(readBytes(folder.file("stone.kvt"))).layer(1).cellNoise.cellSeedRed, 4);
    // The editor remembers which state was saved and not merely that a save took place: one step
    // back differs from the file, one step forward matches it again.
    e.undo();
    EXPECT_TRUE(e.modified());
    e.redo();
    EXPECT_FALSE(e.modified());

    e.undo();
    e.undo();
    // The saved state was two steps on. Going back to the start and editing throws those steps
    // away, so neither undo nor redo can bring the texture to what the file holds.
    e.setField("cellSeedGreen", 1);  // the saved state can no longer be reached
    EXPECT_TRUE(e.modified());
}

TEST_F(TextureEditorTest, FailedSaveSaysSoAndKeepsTheChanges) {
    TextureEditor& e = open(stoneTexture());
    e.selectLayer(0);
    e.setField("intensity", 3);
    ASSERT_TRUE(e.modified());
    // The folder does not exist and is not made, so the write fails. The asterisk in the title
    // below marks changes that are not saved.
    host.scriptSave(folder.file("missing/stone.kvt"));
    EXPECT_FALSE(e.saveKvtAs());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Could not create the file.");
    EXPECT_EQ(host.messages[0].caption, "Err: Write KVT");
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.title(), "Texture Editor - untitled*");
}

TEST_F(TextureEditorTest, ClosingWithUnsavedChangesAsks) {
    struct Case {
        const char* name;
        SaveChoice choice;
        std::optional<std::string> saveAs;  // the save dialog's answer, when one opens
        bool closes;
        bool written;
    } cases[] = {
        {"cancel", SaveChoice::Cancel, std::nullopt, false, false},
        {"discard", SaveChoice::Discard, std::nullopt, true, false},
        {"save", SaveChoice::Save, std::string("kept.kvt"), true, true},
        {"save, then cancel the dialog", SaveChoice::Save, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder here;
        // The dialog's answer is the bare name "kept.kvt". Each case runs inside its own empty
        // folder, so counting the entries tells whether that case wrote a file.
        WorkingDirectory cd(here.path());
        host.saveQuestions.clear();
        TextureEditor& e = open(stoneTexture());
        e.removeLayer();
        host.scriptSaveChoice(c.choice);
        // An answer is scripted for the save dialog only when the choice opens one. An empty
        // answer stands for a dialog that was cancelled, which has to stop the closing as well.
        if (c.choice == SaveChoice::Save) host.scriptSave(c.saveAs);
        EXPECT_EQ(e.confirmClose(), c.closes);
        ASSERT_EQ(host.saveQuestions.size(), 1u);
        EXPECT_EQ(host.saveQuestions[0].text,
                  "The texture \"untitled\" has changes that are not saved. Save them?");
        EXPECT_EQ(host.saveQuestions[0].caption, "Texture Editor");
        EXPECT_EQ(here.entries().size(), c.written ? 1u : 0u);
    }
}

TEST_F(TextureEditorTest, OpenKvtAsksFirstThenReplacesTheTextureAndItsHistory) {
    const std::string path = folder.write("cells.kvt", kvtBytes(stoneTexture()));
    Bytes bad = kvtBytes(stoneTexture());
    // The second byte holds the version, and 14 lies just below the two that can be read.
    bad[1] = 14;
    const std::string badPath = folder.write("bad.kvt", bad);

    Texture t;
    t.appendLayer();
    TextureEditor& e = open(t, libraryEditor.keyAt(0));
    e.setField("solidRed", 5);
    host.scriptSaveChoice(SaveChoice::Cancel);
    e.openKvt();  // stays
    // The question about unsaved changes comes before the file dialog, so cancelling it means that
    // no dialog opens at all.
    EXPECT_TRUE(host.openDialogs.empty());

    host.scriptSaveChoice(SaveChoice::Discard);
    host.scriptOpen(std::vector<std::string>{badPath});
    e.openKvt();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "Could not read the file. File version is not valid: kvl reads versions 15 and 16.");
    EXPECT_EQ(host.messages[0].caption, "Err: Load KVT");
    // Discard was answered, but the old texture is given up only once the new one has been read.
    // This read failed, so the edit is still there, and the next try has to ask about it again.
    EXPECT_EQ(e.texture().layer(0).solidColor.solidRed, 5);

    host.scriptSaveChoice(SaveChoice::Discard);
    host.scriptOpen(std::vector<std::string>{path});
    e.openKvt();
    // One dialog for the bad file and one for the good one; the cancelled first attempt opened
    // none.
    ASSERT_EQ(host.openDialogs.size(), 2u);
    EXPECT_EQ(host.openDialogs[1].title, "Texture Editor: Open KVT");
    expectSameDescription(e.texture(), stoneTexture());
    EXPECT_EQ(e.title(), "Texture Editor - cells.kvt");
    EXPECT_FALSE(e.modified());
    EXPECT_FALSE(e.canUndo());
    EXPECT_EQ(e.selectedLayer(), 2);
}

// A file dropped on the window opens (KVT: named by it; JSON text: untitled); dropped on the
// layer list, its layers go in above the selected one as one step. The reading is long work.
TEST_F(TextureEditorTest, DroppedFilesOpenOrInsertTheirLayers) {
    using K = LayerKind;
    Texture wide;
    // Differs from the stone texture's 64 x 64, so the checks below show when a size was taken
    // from the file and when it was not.
    wide.setSize(512, 32);
    wide.appendLayer().kind = K::Plasma;
    wide.appendLayer().kind = K::Blur;
    const std::string kvt = folder.write("wide.kvt", kvtBytes(wide));
    const std::string json = folder.file("wide.json");
    writeBytes(json, asBytes(textureText(wide)));
    const std::string notText = folder.write("notes.json", asBytes("{\"layers\": 3}"));

    TextureEditor& e = open(stoneTexture());
    e.selectLayer(0);
    e.insertFile(json);
    EXPECT_EQ(kinds(e.texture()),
              (std::vector<K>{K::ValueNoise, K::Plasma, K::Blur, K::CellNoise, K::Emboss}));
    // The two layers went in at 1 and 2, above the selected layer 0, and the upper one is
    // selected. The next file would therefore go in above Blur.
    EXPECT_EQ(e.selectedLayer(), 2);
    ASSERT_EQ(e.stepCount(), 1u);
    EXPECT_EQ(e.stepLabel(0), "Insert wide.json");
    EXPECT_EQ(e.texture().image.width, 64);  // inserting keeps the size
    e.insertFile(kvt);
    EXPECT_EQ(e.texture().layerCount(), 7);
    ASSERT_EQ(host.works.size(), 2u);
    EXPECT_EQ(host.works[0].title, "Insert Layers");

    e.insertFile(notText);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind("notes.json is neither a KVT file nor the JSON text", 0),
              0u)
        << host.messages[0].text;
    e.insertFile(folder.file("missing.kvt"));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].caption, "Err: Load KVT");
    // The two good files left one step each. The unreadable text and the missing file added none.
    EXPECT_EQ(e.stepCount(), 2u);

    host.scriptSaveChoice(SaveChoice::Discard);
    e.openFile(json);
    expectSameDescription(e.texture(), wide);
    // Text gives the editor no file name, so the title stays without one, whereas the KVT file
    // opened next names the window.
    EXPECT_EQ(e.title(), "Texture Editor - untitled");
    EXPECT_FALSE(e.canUndo());
    e.openFile(kvt);  // nothing unsaved: no question
    expectSameDescription(e.texture(), wide);
    EXPECT_EQ(e.title(), "Texture Editor - wide.kvt");

    // A read held by the host leaves the editor as it is until it ends.
    host.scriptWork(WorkAnswer::Hold);
    e.insertFile(kvt);
    EXPECT_TRUE(e.reading());
    EXPECT_EQ(e.texture().layerCount(), 2);
    int changed = 0;
    // Set after the reading began, so the count covers its end alone: one notice for the whole
    // insertion.
    e.setChangeListener([&] { ++changed; });
    host.finishHeldWork(WorkAnswer::Complete);
    EXPECT_FALSE(e.reading());
    EXPECT_EQ(e.texture().layerCount(), 4);
    EXPECT_EQ(changed, 1);
}

// Every field of a layer's block by name, with its value.
struct FieldValues {
    std::vector<std::pair<std::string, int>> values;
    bool field(const char* name, std::uint8_t byte) { return add(name, byte); }
    bool word(const char* name, std::uint16_t word) { return add(name, word); }
    bool weights(const char* name, const std::int8_t (&kernel)[9]) {
        for (int i = 0; i < 9; ++i) add(std::string(name) + std::to_string(i), kernel[i]);
        return true;
    }
    bool add(const std::string& name, int value) {
        values.emplace_back(name, value);
        return true;
    }
};

FieldValues fieldValues(const Layer& layer) {
    FieldValues values;
    visitBlockFields(layer, values);
    return values;
}

// New seeds: every seed field another value within its range, grey seeds staying grey,
// everything else as it was, one step; for the selected layer or for all.
TEST_F(TextureEditorTest, NewSeedsChangeOnlySeedsWithinTheirRangesInOneStep) {
    Rng rng(5);
    Texture t;
    for (const LayerKindEntry& entry : LayerKinds) {
        Layer& layer = t.appendLayer();
        layer = randomLayer(rng);
        // The random layer may be of another kind, so the kind is put right afterwards. That way
        // each kind in the list occurs once, filled with arbitrary values.
        layer.kind = entry.kind;
    }
    Layer& grey = t.appendLayer();
    grey = newLayer(LayerKind::CellNoise);
    // Three equal seeds give the same noise in all channels, which makes it grey. The 7 in each
    // has to change to one new value shared by the three.
    grey.cellNoise.cellSeedRed = grey.cellNoise.cellSeedGreen = grey.cellNoise.cellSeedBlue = 7;
    TextureEditor& e = open(t);
    int seeds = 0;
    // Repeated on the same editor, because a wrong draw would show by chance only: a seed redrawn
    // as the value it had, or one just outside its range.
    for (int round = 0; round < 20; ++round) {
        const Texture before = e.texture();
        const std::size_t steps = e.stepCount();
        e.varyAllSeeds();
        // Two calls in a row do not merge. Each is a step of its own, so each set of seeds can be
        // taken back.
        ASSERT_EQ(e.stepCount(), steps + 1);
        EXPECT_EQ(e.stepLabel(steps), "New seeds for every layer");
        for (int i = 0; i < t.layerCount(); ++i) {
            const Layer& was = before.layer(i);
            const Layer& now = e.texture().layer(i);
            EXPECT_EQ(was.kind, now.kind);
            EXPECT_EQ(was.blendMode, now.blendMode);
            EXPECT_EQ(was.intensity, now.intensity);
            const auto wasValues = fieldValues(was).values;
            const auto nowValues = fieldValues(now).values;
            ASSERT_EQ(wasValues.size(), nowValues.size());
            for (std::size_t f = 0; f < wasValues.size(); ++f) {
                const std::string& name = wasValues[f].first;
                const FieldMeaning* meaning = fieldMeaning(name);
                // A name the list of fields does not know counts as no seed, and its value has to
                // stay the same.
                const bool seed = meaning != nullptr && meaning->seed;
                // Ties the list's flag to the field's name in both directions, so a new seed field
                // left unmarked fails here.
                EXPECT_EQ(seed, name.find("Seed") != std::string::npos) << name;
                if (!seed) {
                    EXPECT_EQ(wasValues[f].second, nowValues[f].second) << name;
                    continue;
                }
                ++seeds;
                EXPECT_NE(wasValues[f].second, nowValues[f].second) << name;
                EXPECT_GE(nowValues[f].second, meaning ? meaning->minimum : 0) << name;
                EXPECT_LE(nowValues[f].second, meaning ? meaning->maximum : 255) << name;
            }
        }
        const CellNoiseParams& cells = e.texture().layer(t.layerCount() - 1).cellNoise;
        EXPECT_EQ(cells.cellSeedRed, cells.cellSeedGreen);
        EXPECT_EQ(cells.cellSeedRed, cells.cellSeedBlue);
    }
    // Without it the checks inside the loops would pass even if no seed had been met.
    EXPECT_GT(seeds, 0);

    e.selectLayer(t.layerCount() - 1);
    const Texture before = e.texture();
    e.varySeeds();
    EXPECT_EQ(e.stepLabel(e.stepCount() - 1), "New seeds for Cell noise");
    // Stops before the last layer, the selected one, which is the one layer allowed to differ.
    for (int i = 0; i + 1 < t.layerCount(); ++i) {
        EXPECT_TRUE(e.texture().layer(i) == before.layer(i)) << i;
    }
    EXPECT_FALSE(e.texture().layer(t.layerCount() - 1) == before.layer(t.layerCount() - 1));
    e.undo();
    expectSameDescription(e.texture(), before);
}

// Every field of every kind's form has a label and a tooltip from the list of fields, the
// tooltip naming the field as the text form does; each triple of the list is one of the form.
TEST_F(TextureEditorTest, EveryFieldOfEveryKindHasWordsFromTheFieldList) {
    for (const LayerKindEntry& entry : LayerKinds) {
        SCOPED_TRACE(entry.name);
        Texture t;
        t.appendLayer() = newLayer(entry.kind);
        TextureEditor& e = open(t);
        const LayerForm form = e.form();
        EXPECT_EQ(form.title, entry.label);
        ASSERT_NE(layerKindDescription(entry.kind), nullptr);
        EXPECT_STRNE(layerKindDescription(entry.kind), "");
        std::size_t tripleFirsts = 0;
        for (const FormField& f : form.fields) {
            SCOPED_TRACE(f.name);
            const std::string listed =
                f.name == "blendMode" ? "blend" : f.name.substr(0, f.name.find('['));
            const FieldMeaning* meaning = fieldMeaning(listed);
            if (meaning == nullptr) meaning = layerFieldMeaning(listed);
            ASSERT_NE(meaning, nullptr);
            EXPECT_NE(std::string(meaning->label), "");
            // The form may add to the listed words, as with "(red)" after a triple's label, so the
            // check is on how the label and the tooltip begin.
            EXPECT_EQ(f.label.rfind(meaning->label, 0), 0u) << f.label;
            EXPECT_EQ(f.tooltip.rfind(meaning->tooltip, 0), 0u) << f.tooltip;
            EXPECT_NE(f.tooltip.find("(" + listed + ")"), std::string::npos) << f.tooltip;
            EXPECT_EQ(f.tooltip.find('\n'), std::string::npos);
            if (meaning->tripleFirst) ++tripleFirsts;
            // Choices read as words, never as the file's identifiers ("QuadraticMean").
            for (const auto& choice : f.choices) {
                const std::string& text = choice.second;
                for (std::size_t i = 1; i < text.size(); ++i) {
                    // A lower case letter directly before an upper case one gives away a joined
                    // identifier. The casts are needed because islower and isupper are undefined
                    // for negative characters, which bytes outside ASCII can be.
                    EXPECT_FALSE(std::islower(static_cast<unsigned char>(text[i - 1])) &&
                                 std::isupper(static_cast<unsigned char>(text[i])))
                        << text;
                }
            }
        }
        // Compares the two counts, so a triple that the list announces and the form leaves out is
        // found, and so is the reverse.
        EXPECT_EQ(form.triples.size(), tripleFirsts);
        for (const FormTriple& triple : form.triples) {
            // Fatal, since red + 2 is used as an index in the next lines.
            ASSERT_LT(triple.red + 2, form.fields.size());
            EXPECT_EQ(form.fields[triple.red].label, triple.label + " (red)");
            EXPECT_EQ(form.fields[triple.red + 2].label, triple.label + " (blue)");
        }
        if (form.hasText) {
            EXPECT_EQ(form.textLabel, "Text");
            EXPECT_NE(form.textTooltip.find("(textString)"), std::string::npos);
        }
    }
}

// A linked row sets all three channels; a drag of it is one step named by the triple's label.
TEST_F(TextureEditorTest, ALinkedTripleSetsThreeFieldsInOneStep) {
    TextureEditor& e = open(stoneTexture());
    e.selectLayer(1);
    LayerForm form = e.form();
    const auto triple = std::find_if(form.triples.begin(), form.triples.end(),
                                     [&](const FormTriple& t) { return t.label == "Cell size"; });
    ASSERT_NE(triple, form.triples.end());
    EXPECT_TRUE(triple->equal);  // 32, 32, 32
    // A triple is addressed by the name of its red field. Both calls join into one step, as two
    // movements of a single slider do.
    e.setTriple("cellSizeRed", 40);
    e.setTriple("cellSizeRed", 41);
    e.endMerge();
    const CellNoiseParams& cells = e.texture().layer(1).cellNoise;
    EXPECT_EQ(cells.cellSizeRed, 41);
    EXPECT_EQ(cells.cellSizeGreen, 41);
    EXPECT_EQ(cells.cellSizeBlue, 41);
    ASSERT_EQ(e.stepCount(), 1u);
    EXPECT_EQ(e.stepLabel(0), "Cell size");
    // Sets one channel alone, so it starts a new step that carries the channel in its label.
    e.setField("cellSizeGreen", 7);
    EXPECT_EQ(e.stepLabel(1), "Cell size (green)");
    // A form is a snapshot, so it has to be taken again to show the change. The iterator from the
    // first search belongs to the old form and must not be used after this assignment.
    form = e.form();
    EXPECT_FALSE(std::find_if(form.triples.begin(), form.triples.end(), [](const FormTriple& t) {
                     return t.label == "Cell size";
                 })->equal);
    e.undo();
    e.undo();
    expectSameDescription(e.texture(), stoneTexture());
}

TEST(RecentFiles, NewestFirstEachOnceAtMostTen) {
    std::vector<std::string> recent;
    // The function gives back a new list instead of changing the one passed in. Of the names 0 to
    // 11 the first two fall off the end, which leaves 11 in front and 2 at the back.
    for (int i = 0; i < 12; ++i) recent = withRecentFile(recent, std::to_string(i) + ".kvt");
    ASSERT_EQ(recent.size(), MaxRecentFiles);
    EXPECT_EQ(recent.front(), "11.kvt");
    EXPECT_EQ(recent.back(), "2.kvt");
    // A name already in the list moves to the front and is not entered twice, so the length stays
    // at ten and 11 slides to second place.
    recent = withRecentFile(recent, "5.kvt");
    ASSERT_EQ(recent.size(), MaxRecentFiles);
    EXPECT_EQ(recent[0], "5.kvt");
    EXPECT_EQ(recent[1], "11.kvt");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "5.kvt"), 1);
}

TEST_F(TextureEditorTest, ExportPngWritesWhatTheRendererWrites) {
    TextureEditor& e = open(stoneTexture());
    e.setSize(32, 64);
    runPreview(e);
    // The preview was made before this edit. An export that reused its picture would write the old
    // blue cells and differ from the freshly generated image below.
    e.setField("cellSizeBlue", 7);  // the picture shown is no longer the texture's
    host.scriptSave(folder.file("stone"));
    e.exportPng();
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_EQ(host.saveDialogs[0].filter, "PNG Files (*.PNG)|*.PNG|All Files (*.*)|*.*||");
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encodePreviewPng(generatedCopy(e.texture()).image, png));
    EXPECT_EQ(readBytes(folder.file("stone.png")), png);
    EXPECT_TRUE(e.modified());  // an export keeps no description

    host.scriptSave(folder.file("nowhere/stone.png"));
    e.exportPng();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Err: Write PNG");
}

TEST_F(TextureEditorTest, PreviewRequestsFollowChangesAndTheNewestResultWins) {
    TextureEditor& e = open(stoneTexture());
    // Opening a texture is enough for a request. Taking it hands it over, so a second call gives
    // nothing until something changes.
    std::optional<PreviewRequest> first = e.takePreviewRequest();
    ASSERT_TRUE(first);
    EXPECT_FALSE(e.takePreviewRequest());  // nothing changed since
    EXPECT_TRUE(first->fullStack);
    expectSameDescription(first->texture, stoneTexture());

    e.selectLayer(0);
    e.setField("noiseSeedRed", 9);
    std::optional<PreviewRequest> second = e.takePreviewRequest();
    ASSERT_TRUE(second);
    EXPECT_GT(second->id, first->id);
    e.setUpToSelected(true);
    std::optional<PreviewRequest> upTo = e.takePreviewRequest();
    ASSERT_TRUE(upTo);
    EXPECT_FALSE(upTo->fullStack);
    // Layer 0 is selected, so the stack up to it holds the bottom layer alone.
    EXPECT_EQ(kinds(upTo->texture), std::vector<LayerKind>{LayerKind::ValueNoise});
    e.setUpToSelected(false);

    Texture secondImage = second->texture;
    generate(secondImage);
    Texture firstImage = first->texture;
    generate(firstImage);
    // The results arrive in the wrong order on purpose. The second is taken although newer
    // requests have gone out since; the first is refused after it, because it would put an older
    // picture over a newer one.
    EXPECT_TRUE(e.acceptPreview({second->id, second->revision, true, secondImage.image, 4}));
    EXPECT_FALSE(e.acceptPreview({first->id, first->revision, true, firstImage.image, 2}));
    EXPECT_EQ(e.picture().pixels, panePicture(secondImage.image).pixels);
    EXPECT_NE(e.statusText().find("| 4.0 ms"), std::string::npos);
    // Switching back to the full stack asked for another picture, which nobody has delivered yet.
    EXPECT_FALSE(e.previewCurrent());  // the last request is still out
    runPreview(e);
    EXPECT_TRUE(e.previewCurrent());
}

// A 32 x 64 texture whose first stored row is red: the bottom row of the picture.
TEST_F(TextureEditorTest, PixelUnderTheCursorNamesItsLineAndPosition) {
    Texture t;
    t.setSize(32, 64);
    TextureEditor& e = open(t);
    Texture image = t;
    // Three bytes per pixel, all black, so any colour in the expected texts comes from the two
    // lines below.
    image.image.pixels.assign(image.image.byteCount(), 0);
    for (int x = 0; x < 32; ++x) image.image.pixels[3 * x] = 255;
    // Row 63, column 31, third channel: 3 * (63 * 32 + 31) + 2 = 6143, the last of the 6144 bytes.
    image.image.pixels[3 * (63 * 32 + 31) + 2] = 77;  // the last stored byte triple: top right
    std::optional<PreviewRequest> request = e.takePreviewRequest();
    ASSERT_TRUE(request);
    ASSERT_TRUE(e.acceptPreview({request->id, request->revision, true, image.image, 1}));
    EXPECT_EQ(e.picture().width, 32);
    EXPECT_EQ(e.picture().height, 64);
    // The picture is shown with the first stored row at the bottom, so y 63 reads row 0. The u and
    // v in the three texts fit the pixel's stored index divided by 64 and the remainder: index 5
    // gives 0 and 5, index 2047 gives 31 and 63, index 32 gives 0 and 32.
    EXPECT_EQ(e.pixelText(5, 63), "x 5, y 63 (u 0, v 5): RGB 255 0 0");
    EXPECT_EQ(e.pixelText(31, 0), "x 31, y 0 (u 31, v 63): RGB 0 0 77");
    EXPECT_EQ(e.pixelText(0, 62), "x 0, y 62 (u 0, v 32): RGB 0 0 0");
    EXPECT_EQ(e.pixelText(32, 0), "");
    EXPECT_EQ(e.pixelText(-1, 0), "");
    e.setTile(true);
    EXPECT_EQ(e.pixelText(32 + 5, 2 * 64 + 63), "x 37, y 191 (u 0, v 5): RGB 255 0 0");
    EXPECT_EQ(e.pixelText(96, 0), "");
}

TEST_F(TextureEditorTest, WheelZoomStepsThroughTheFactorsFromWhatFitShows) {
    TextureEditor& e = open(Texture{});
    EXPECT_EQ(e.zoom(), ZoomFit);
    // The second argument is the scale at which Fit currently shows the picture. From Fit, a step
    // up goes to the first factor above that scale, here from 1.6 to 2.
    e.wheelZoom(1, 1.6);
    EXPECT_EQ(e.zoom(), 2);
    e.wheelZoom(2, 1.6);
    // Two steps lead from 2 to 8, with one factor between them, and 8 is the largest, so the next
    // step up stays there.
    EXPECT_EQ(e.zoom(), 8);
    e.wheelZoom(1, 1.6);
    EXPECT_EQ(e.zoom(), 8);
    e.wheelZoom(-3, 1.6);
    EXPECT_EQ(e.zoom(), 1);
    e.wheelZoom(-1, 1.6);  // Fit shows larger than 1x: a step down never enlarges
    EXPECT_EQ(e.zoom(), 1);
    e.setZoom(ZoomFit);
    e.wheelZoom(-1, 1.6);  // the largest factor below what Fit shows, and no further
    EXPECT_EQ(e.zoom(), 1);
    e.wheelZoom(-1, 1.6);
    EXPECT_EQ(e.zoom(), 1);
    e.setZoom(8);
    e.wheelZoom(-5, 0.5);  // below 1x, Fit shows smaller: the steps end there
    EXPECT_EQ(e.zoom(), ZoomFit);
    e.setZoom(8);
    e.wheelZoom(-5, 1.6);
    EXPECT_EQ(e.zoom(), 1);
    e.setZoom(ZoomFit);
    e.wheelZoom(-1, 3.0);
    // The counterpart to the step up: the first factor below 3.0 is 2.
    EXPECT_EQ(e.zoom(), 2);
    e.setZoom(ZoomFit);
    e.wheelZoom(-1, 0.5);  // nothing smaller than what Fit shows
    EXPECT_EQ(e.zoom(), ZoomFit);
    e.setZoom(3);
    // 3 is not one of the factors, so the zoom does not become 3.
    EXPECT_EQ(e.zoom(), ZoomFit);
}

// Adds a library of three textures, 32 x 32 with a single layer each. Their reds are 10, 20 and
// 30, which lets a test recognise a texture after it has been moved.
class LibraryTextureEditorTest : public TextureEditorTest {
  protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            Texture& t = library.append();
            t.setSize(32, 32);
            t.appendLayer().solidColor = {static_cast<std::uint8_t>(10 * i + 10), 0, 0};
            generate(t);
        }
        // Comes after the textures are in, because the library editor was built while the library
        // was still empty.
        libraryEditor.initialize();
    }
    int changes = 0;
};

TEST_F(LibraryTextureEditorTest, ApplyReplacesTheTextureItCameFromWhereverItMoved) {
    const int subscription = libraryEditor.subscribe([this] { ++changes; });
    // The key stands for the texture and not for its position. After the move below, the title
    // names the new place and Apply finds the texture there.
    TextureEditor& e = open(library.at(1), libraryEditor.keyAt(1));
    EXPECT_EQ(e.title(), "Texture Editor - Texture 1");
    EXPECT_TRUE(e.canApply());
    e.addLayer(LayerKind::XorPattern);
    e.setField("xorGreen", 200);
    runPreview(e);

    libraryEditor.listItemSelected(1);
    libraryEditor.moveUp();  // the texture is now at position 0
    EXPECT_EQ(e.title(), "Texture Editor - Texture 0*");
    EXPECT_EQ(changes, 1);
    libraryEditor.setChosen(0);
    // Leaves a choice and a selection behind, so the checks after Apply can tell whether the
    // library's view was really refreshed.
    libraryEditor.listItemSelected(2);

    e.applyToLibrary();
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(library.size(), 3);
    expectSameDescription(library.at(0), e.texture());
    EXPECT_EQ(library.at(0).image.pixels, generatedCopy(e.texture()).image.pixels);
    // The order is now the edited texture, then the one with red 10 that it changed places with,
    // then red 30.
    EXPECT_EQ(library.at(1).layer(0).solidColor.solidRed, 10);  // the others as they were
    EXPECT_EQ(library.at(2).layer(0).solidColor.solidRed, 30);
    // Refreshed as after any change: list, sets with the last selected, panes.
    EXPECT_EQ(libraryEditor.selectionMark(), -1);
    EXPECT_EQ(libraryEditor.selectedSet(), 0);
    EXPECT_EQ(libraryEditor.panes()[0].pixels, panePicture(library.at(0).image).pixels);

    libraryEditor.listItemSelected(0);
    libraryEditor.deleteTexture();
    EXPECT_FALSE(e.canApply());
    // With its texture deleted the editor has nowhere to apply to, and its work exists nowhere
    // else, so the title shows it as untitled and unsaved.
    EXPECT_EQ(e.title(), "Texture Editor - untitled*");
    e.applyToLibrary();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "The texture this editor was opened from is no longer in the library.");
    // A refused Apply does not fall back to adding the texture: the library keeps its two.
    EXPECT_EQ(library.size(), 2);
    // The listener writes to a member of this fixture, which is destroyed before the library
    // editor in the base class. It has to be taken off while both exist.
    libraryEditor.unsubscribe(subscription);
}

// Apply keeps the work only while the library holds it: undone in the main window (or the
// texture deleted there), the edit is in no file and the editor counts as unsaved again.
TEST_F(LibraryTextureEditorTest, AnApplyUndoneInTheLibraryLeavesTheEditorUnsaved) {
    TextureEditor& e = open(library.at(1), libraryEditor.keyAt(1));
    e.addLayer(LayerKind::XorPattern);
    e.applyToLibrary();
    EXPECT_FALSE(e.modified());
    libraryEditor.undo();
    // The library's undo took the applied texture out again. The editor did not change, but its
    // state is held nowhere now; the redo below puts it back into the library and settles the
    // matter.
    EXPECT_TRUE(e.modified());
    libraryEditor.redo();
    EXPECT_FALSE(e.modified());
    libraryEditor.listItemSelected(1);
    libraryEditor.deleteTexture();
    EXPECT_TRUE(e.modified());
    host.scriptSaveChoice(SaveChoice::Cancel);
    EXPECT_FALSE(e.confirmClose());
    EXPECT_EQ(host.saveQuestions.size(), 1u);

    // Saved to a file, it stays saved whatever the library does.
    libraryEditor.undo();
    host.scriptSave(folder.file("kept.kvt"));
    ASSERT_TRUE(e.saveKvtAs());
    libraryEditor.undo();
    EXPECT_FALSE(e.modified());
}

// The file work runs as work the host waits for, reading or writing; a cancelled one changes
// nothing and says nothing.
TEST_F(TextureEditorTest, FileCommandsRunAsWorkAndACancelChangesNothing) {
    const std::string path = folder.write("cells.kvt", kvtBytes(stoneTexture()));
    Texture t;
    t.appendLayer();
    TextureEditor& e = open(t);
    e.setField("solidRed", 5);

    host.scriptSaveChoice(SaveChoice::Discard);
    host.scriptOpen(std::vector<std::string>{path});
    // The question and the dialog have already been answered when the work is cancelled. Even with
    // Discard chosen, the texture and its unsaved state have to stay.
    host.scriptWork(WorkAnswer::CancelAtStart);
    e.openKvt();
    EXPECT_EQ(e.texture().layer(0).solidColor.solidRed, 5);
    EXPECT_TRUE(e.modified());

    host.scriptSave(folder.file("saved.kvt"));
    host.scriptWork(WorkAnswer::CancelAtStart);
    EXPECT_FALSE(e.saveKvtAs());
    EXPECT_TRUE(e.modified());
    EXPECT_FALSE(std::filesystem::exists(folder.file("saved.kvt")));

    host.scriptSave(folder.file("picture.png"));
    host.scriptWork(WorkAnswer::CancelAtStart);
    e.exportPng();
    EXPECT_FALSE(std::filesystem::exists(folder.file("picture.png")));
    // Three cancels and no message: stopping the work is the user's wish and not an error to
    // report.
    EXPECT_TRUE(host.messages.empty());

    host.scriptSave(folder.file("saved.kvt"));
    ASSERT_TRUE(e.saveKvtAs());
    EXPECT_EQ(readBytes(folder.file("saved.kvt")), kvtBytes(e.texture()));
    // Cancelled work is recorded as well, so the list has four entries for three cancelled
    // commands and one that ran.
    const std::vector<std::string> titles = {"Open KVT", "Save KVT", "Export PNG", "Save KVT"};
    ASSERT_EQ(host.works.size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(host.works[i].title, titles[i]);
        EXPECT_EQ(host.works[i].textures, 0);
    }
}

TEST_F(LibraryTextureEditorTest, AddAppendsAGeneratedCopy) {
    TextureEditor& e = open(stoneTexture());
    e.addToLibrary();  // without a preview: generated on the way
    e.selectLayer(0);
    e.setField("intensity", 100);
    runPreview(e);
    // The first add tied the editor to texture 3, yet a second add appends another texture and
    // leaves texture 3 alone. The checks on positions 3 and 4 depend on that.
    e.addToLibrary();  // with the preview's picture
    ASSERT_EQ(library.size(), 5);
    expectSameTexture(library.at(3), generatedCopy(stoneTexture()));
    expectSameTexture(library.at(4), generatedCopy(e.texture()));
    EXPECT_EQ(libraryEditor.countText(), "5");
    EXPECT_EQ(libraryEditor.selectedSet(), 1);
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.title(), "Texture Editor - Texture 4");  // the last one added
    ASSERT_TRUE(e.canApply());

    e.setField("intensity", 90);
    e.applyToLibrary();
    EXPECT_EQ(library.size(), 5);
    EXPECT_EQ(library.at(4).layer(0).intensity, 90);
    // The intensity texture 3 was added with; neither the later add nor the Apply touched it.
    EXPECT_EQ(library.at(3).layer(0).intensity, 255);
    // The size estimate counts the texture once, in its place.
    runPreview(e);
    e.setField("intensity", 91);
    std::optional<PreviewRequest> request = e.takePreviewRequest();
    ASSERT_TRUE(request);
    // Puts the edited layers into the library by hand, in place of texture 4, to get the library
    // the request should have measured. Counted in addition to the stored one, the texture would
    // make the bytes longer.
    library.at(4).layers = e.texture().layers;
    LibraryFile file("", library);
    ASSERT_EQ(file.encode(), EncodeStatus::Ok);
    EXPECT_EQ(request->libraryBytes, file.buffer());
}

// While the library's own long work runs (here a Regenerate All held by the host), it takes
// nothing from a texture editor: the work would commit over it.
TEST_F(LibraryTextureEditorTest, AddAndApplyAskAboutSwitchedOffLayers) {
    TextureEditor& e = open(library.at(0), libraryEditor.keyAt(0));
    e.addLayer(LayerKind::Grayscale);
    e.setLayerOn(1, false);
    host.scriptYesNo(false);
    e.addToLibrary();
    ASSERT_EQ(library.size(), 4);
    // Answered No, so both layers are stored, the switched-off one included.
    EXPECT_EQ(library.at(3).layerCount(), 2);
    host.scriptYesNo(true);
    // The add moved the editor on to texture 3, so that is the one replaced. Without the Grayscale
    // it is again what texture 0 is, and the next lines compare the two.
    e.applyToLibrary();
    EXPECT_EQ(host.questions.size(), 2u);
    expectSameTexture(library.at(3), generatedCopy(library.at(0)));  // the Grayscale left out
    // What the library holds is what was applied: nothing unsaved, though it lacks a layer.
    EXPECT_FALSE(e.modified());
}

TEST_F(LibraryTextureEditorTest, AddAndApplyWaitWhileTheLibraryIsBusy) {
    int changes = 0;
    const int subscription = libraryEditor.subscribe([&] { ++changes; });
    TextureEditor& e = open(library.at(0), libraryEditor.keyAt(0));
    e.addLayer(LayerKind::Grayscale);
    // The work starts but does not end until the host is told to finish it, so the library stays
    // busy for the calls in between.
    host.scriptWork(WorkAnswer::Hold);
    libraryEditor.regenerateAllTextures();
    ASSERT_TRUE(libraryEditor.busy());
    EXPECT_EQ(changes, 1);  // the editors hear that the work started
    EXPECT_FALSE(e.canApply());
    EXPECT_FALSE(e.canAddToLibrary());
    // Both are called although the editor already says that it can do neither. Each refuses with a
    // message under its own caption and leaves the library's size and texture 0 as they were.
    e.applyToLibrary();
    e.addToLibrary();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text,
              "The library is busy with other work. Try again once it has finished.");
    EXPECT_EQ(host.messages[0].caption, "Apply to Library");
    EXPECT_EQ(host.messages[1].caption, "Add to Library");
    EXPECT_EQ(library.size(), 3);
    EXPECT_EQ(library.at(0).layerCount(), 1);
    EXPECT_TRUE(e.modified());

    host.finishHeldWork(WorkAnswer::Complete);
    EXPECT_EQ(changes, 2);  // and that it ended
    ASSERT_TRUE(e.canApply());
    // The edit was kept while the library was busy, so the same command goes through now without
    // being made again.
    e.applyToLibrary();
    EXPECT_EQ(library.at(0).layerCount(), 2);
    EXPECT_FALSE(e.modified());
    libraryEditor.unsubscribe(subscription);
}

TEST_F(LibraryTextureEditorTest, TheLibrarySizeCountsTheEditedTextureInItsPlace) {
    TextureEditor& e = open(library.at(1), libraryEditor.keyAt(1));
    e.addLayer(LayerKind::Blur);
    std::optional<PreviewRequest> request = e.takePreviewRequest();
    ASSERT_TRUE(request);
    TextureLibrary expected;
    // The same three textures in the same order, with the edited one at index 1. Encoding this
    // gives the exact bytes the request should carry, so a wrong position shows up as well as a
    // wrong count.
    for (int i = 0; i < 3; ++i) expected.append() = i == 1 ? e.texture() : library.at(i);
    LibraryFile file("", expected);
    ASSERT_EQ(file.encode(), EncodeStatus::Ok);
    EXPECT_EQ(request->libraryBytes, file.buffer());

    // The packed size is measured outside the editor and comes back under the request's id. The 21
    // is an arbitrary number that is easy to find in the status line.
    e.acceptLibrarySize({request->id, request->libraryBytes.size(), 21});
    const std::string shown =
        "library " + std::to_string(request->libraryBytes.size()) + " bytes, LZMA 21";
    EXPECT_NE(e.statusText().find(shown), std::string::npos) << e.statusText();
    e.acceptLibrarySize({request->id - 1, 1, 1});  // an older one is dropped
    EXPECT_NE(e.statusText().find("LZMA 21"), std::string::npos);

    e.libraryChanged();
    // The texture is the same as before, but the size of the library around it may not be, so a
    // change there asks for a new request.
    EXPECT_TRUE(e.takePreviewRequest());
}

// The selected layer's own bytes are its record in the file: what it adds to a description.
TEST_F(LibraryTextureEditorTest, TheStatusLineShowsTheSelectedLayersOwnBytes) {
    TextureEditor& e = open(Texture{}, 0);
    EXPECT_EQ(e.selectedLayerBytes(), 0u);
    const struct {
        LayerKind kind;
        std::size_t bytes;
    } cases[] = {{LayerKind::SolidColor, 6}, {LayerKind::CellNoise, 10},
                 {LayerKind::Plasma, 24},    {LayerKind::Text, 15},
                 {LayerKind::Blur, 1},       {LayerKind::Convolution, 12}};
    for (const auto& c : cases) {
        const std::size_t before = e.descriptionBytes();
        e.addLayer(c.kind);
        // Two figures have to agree for each kind: the size given for the layer, and the growth of
        // the whole description after it was added.
        EXPECT_EQ(e.selectedLayerBytes(), c.bytes) << kindTitle(c.kind);
        EXPECT_EQ(e.descriptionBytes() - before, c.bytes) << kindTitle(c.kind);
        // The words before and the bar after the number fix its full width. Without them a size of
        // 1 would also be found in 10, 12 or 15.
        EXPECT_NE(e.statusText().find(" bytes, layer " + std::to_string(c.bytes) + " |"),
                  std::string::npos)
            << e.statusText();
    }
}

// A description longer than other readers of KVT files reach is saved whole, with a notice
// that only kvl opens it; a short one is saved without a word.
TEST_F(TextureEditorTest, SavingADescriptionBeyondTheBaseFormatsReachTellsTheUser) {
    for (const int layers : {1, 255}) {
        SCOPED_TRACE(layers);
        TextureEditor& e = open(longTexts(layers));
        // The host is shared by both rounds, and the one with a single layer expects no message at
        // all.
        host.messages.clear();
        const std::string name = "text" + std::to_string(layers) + ".kvt";
        host.scriptSave(folder.file(name));
        ASSERT_TRUE(e.saveKvtAs());
        const Bytes written = readBytes(folder.file(name));
        Texture back;
        EXPECT_EQ(TextureFile(folder.file(name), back).load(), StatusOk);
        EXPECT_EQ(back.layerCount(), layers);
        // Makes sure the two cases lie on either side of the limit. If the limit or the test
        // texture changed, the checks below would prove nothing, so this one is fatal.
        ASSERT_EQ(written.size() > BaseFormatReach, layers == 255);
        if (layers == 1) {
            EXPECT_TRUE(host.messages.empty());
            continue;
        }
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, longFileNotice(name, written.size(), "KVT"));
        EXPECT_EQ(host.messages[0].caption, "Save KVT");
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(host.messages[0].ownedByWindow);
        EXPECT_FALSE(e.modified());  // saved all the same
    }
}

// The question about switched-off layers has a Cancel: each command that asks it then does
// nothing at all (no file, no texture in the library) and the work stays unsaved.
TEST_F(LibraryTextureEditorTest, TheLeaveOutQuestionCancelsItsCommand) {
    struct Case {
        const char* name;
        std::function<void(TextureEditor&)> run;
    };
    // The first two commands need a file name as well, so their lambdas queue one. Both files stay
    // unwritten in spite of having a name.
    const Case cases[] = {
        {"save",
         [&](TextureEditor& e) {
             host.scriptSave(folder.file("cancelled.kvt"));
             EXPECT_FALSE(e.saveKvtAs());
         }},
        {"export",
         [&](TextureEditor& e) {
             host.scriptSave(folder.file("cancelled.png"));
             e.exportPng();
         }},
        {"add", [](TextureEditor& e) { e.addToLibrary(); }},
        {"apply", [](TextureEditor& e) { e.applyToLibrary(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureEditor& e = open(library.at(0), libraryEditor.keyAt(0));
        e.addLayer(LayerKind::Grayscale);
        e.setLayerOn(1, false);
        host.questions.clear();
        host.scriptAnswer(Answer::Cancel);
        c.run(e);
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_NE(host.questions[0].text.find("Cancel does neither"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder.file("cancelled.kvt")));
        EXPECT_FALSE(std::filesystem::exists(folder.file("cancelled.png")));
        EXPECT_EQ(library.size(), 3);
        EXPECT_EQ(library.at(0).layerCount(), 1);
        EXPECT_TRUE(e.modified());
        // No work was started, so the question comes before the writing or generating and not in
        // the middle of it.
        EXPECT_TRUE(host.works.empty());
        EXPECT_TRUE(host.messages.empty());
    }
}

// A close that saves first stays open when the save's question is cancelled.
TEST_F(TextureEditorTest, ACloseWhoseSaveIsCancelledStaysOpen) {
    TextureEditor& e = open(stoneTexture());
    // A switch alone counts as an unsaved change, so closing asks, and the save that follows has a
    // layer to ask about.
    e.setLayerOn(1, false);
    host.scriptSaveChoice(SaveChoice::Save);
    host.scriptSave(folder.file("closing.kvt"));
    // Three answers are queued for one call: save first, this file, then cancel at the question
    // about the switched-off layer. The last has to travel back through the save and keep the
    // editor open.
    host.scriptAnswer(Answer::Cancel);
    EXPECT_FALSE(e.confirmClose());
    EXPECT_FALSE(std::filesystem::exists(folder.file("closing.kvt")));
    EXPECT_TRUE(e.modified());
}

// The blend list says what each mode does, from the engine's list; Intensity's tooltip says
// that it scales the layer's picture, and what a black layer does in the modes where that
// surprises.
TEST_F(TextureEditorTest, BlendChoicesAndIntensitySayWhatTheyDo) {
    Texture t;
    t.appendLayer() = newLayer(LayerKind::ValueNoise);
    TextureEditor& e = open(t);
    const LayerForm form = e.form();
    const FormField* blend = findField(form, "blendMode");
    ASSERT_NE(blend, nullptr);
    // Tooltips and choices are separate lists matched by index, so they need the same length
    // before one index is used for both.
    ASSERT_EQ(blend->choiceTooltips.size(), blend->choices.size());
    for (std::size_t i = 0; i < blend->choices.size(); ++i) {
        const char* description = blendModeDescription(BlendMode(blend->choices[i].first));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(blend->choiceTooltips[i], description);
    }
    const FormField* intensity = findField(form, "intensity");
    ASSERT_NE(intensity, nullptr);
    for (const char* words : {"Scales the layer's own picture", "Average halves it",
                              "Multiply, Minimum and AND make it black"}) {
        EXPECT_NE(intensity->tooltip.find(words), std::string::npos) << words;
    }
    EXPECT_EQ(intensity->tooltip.find("not at all"), std::string::npos);

    // Every mode of the list, the new ones included: its description beside its choice, and
    // Intensity's tooltip opens with what intensity does in the chosen mode.
    for (const BlendModeEntry& entry : BlendModes) {
        e.setField("blendMode", static_cast<int>(entry.mode));
        // Taken anew for each mode, because Intensity's tooltip depends on the blend mode set just
        // before.
        const LayerForm chosen = e.form();
        const FormField* mode = findField(chosen, "blendMode");
        ASSERT_NE(mode, nullptr);
        const auto choice = std::find_if(mode->choices.begin(), mode->choices.end(),
                                         [&](const auto& c) { return c.first == int(entry.mode); });
        ASSERT_NE(choice, mode->choices.end()) << entry.name;
        EXPECT_EQ(choice->second, entry.label);
        EXPECT_EQ(mode->choiceTooltips[std::size_t(choice - mode->choices.begin())],
                  entry.description);
        const std::string tip = findField(chosen, "intensity")->tooltip;
        const std::string chosenLine = std::string(". In ") + entry.label + ": ";
        EXPECT_NE(tip.find(chosenLine), std::string::npos) << tip;
        // The first letter is left out of the comparison, as its case can differ once the phrase
        // follows a colon, like "In Mix: the layer's opacity" below. The listed text must not be
        // empty, since substr(1) throws on an empty string.
        EXPECT_NE(tip.find(std::string(entry.intensity).substr(1) + " (intensity)"),
                  std::string::npos)
            << tip;
        EXPECT_NE(tip.find(std::string(entry.intensity).substr(1)), std::string::npos) << tip;
        EXPECT_NE(tip.find("Scales the layer's own picture"), std::string::npos) << tip;
    }
    e.setField("blendMode", static_cast<int>(BlendMode::Mix));
    const LayerForm mixed = e.form();
    EXPECT_NE(findField(mixed, "intensity")
                  ->tooltip.find("In Mix: the layer's opacity: 0 "
                                 "leaves the picture below as it is"),
              std::string::npos);

    // A code without a mode keeps a tooltip beside its number.
    e.setField("blendMode", 40);
    const LayerForm odd = e.form();
    const FormField* oddBlend = findField(odd, "blendMode");
    ASSERT_NE(oddBlend, nullptr);
    ASSERT_EQ(oddBlend->choiceTooltips.size(), oddBlend->choices.size());
    EXPECT_EQ(oddBlend->choices.back().second, "40");
    EXPECT_NE(oddBlend->choiceTooltips.back().find("blends to 0"), std::string::npos);
}

// The Link switches are the model's: a triple opens linked when its values are equal, the
// user's choice holds while the layer stays selected, values that came apart unlink it until
// it is linked again, and another layer starts afresh.
TEST_F(TextureEditorTest, LinkedRowsAreKeptByTheEditor) {
    // Returns a copy, since it is called with temporary forms and a reference would dangle. It
    // does not check that the triple was found, so a layer with a "Cell size" has to be selected
    // at each call.
    const auto cellSize = [](const LayerForm& form) {
        return *std::find_if(form.triples.begin(), form.triples.end(),
                             [](const FormTriple& t) { return t.label == "Cell size"; });
    };
    TextureEditor& e = open(stoneTexture());
    e.selectLayer(1);
    EXPECT_TRUE(cellSize(e.form()).linked);
    // Looks at the last bracket of the tooltip, which names all three fields and not just the red
    // one the triple is addressed by.
    EXPECT_EQ(cellSize(e.form()).tooltip.substr(cellSize(e.form()).tooltip.rfind(" (")),
              " (cellSizeRed, cellSizeGreen, cellSizeBlue)");

    e.setLinked("cellSizeRed", false);
    EXPECT_FALSE(cellSize(e.form()).linked);
    EXPECT_TRUE(cellSize(e.form()).equal);
    EXPECT_EQ(e.stepCount(), 0u);  // unlinking changes no value
    // Going to another layer and back drops the choice made above. The three sizes are still 32,
    // so the triple opens linked again.
    e.selectLayer(0);
    e.selectLayer(1);
    EXPECT_TRUE(cellSize(e.form()).linked);  // another layer in between: afresh

    e.setField("cellSizeGreen", 7);
    EXPECT_FALSE(cellSize(e.form()).linked);
    // Equality decides only when the layer is selected. If it linked the rows again here, a slider
    // passing over 32 would suddenly start to move all three channels.
    e.setField("cellSizeGreen", 32);  // the three meet again: the rows stay apart
    EXPECT_TRUE(cellSize(e.form()).equal);
    EXPECT_FALSE(cellSize(e.form()).linked);
    e.setField("cellSizeBlue", 9);
    const std::size_t steps = e.stepCount();
    e.setLinked("cellSizeRed", true);  // all three take red's value, in one step
    // Before this call the values were 32, 32 and 9, so only blue changes. The undo brings the 9
    // back, and with unequal values the link cannot hold.
    EXPECT_TRUE(cellSize(e.form()).linked);
    const CellNoiseParams& cells = e.texture().layer(1).cellNoise;
    EXPECT_EQ(cells.cellSizeGreen, cells.cellSizeRed);
    EXPECT_EQ(cells.cellSizeBlue, cells.cellSizeRed);
    EXPECT_EQ(e.stepCount(), steps + 1);
    e.undo();
    EXPECT_FALSE(cellSize(e.form()).linked);  // the values came apart again
}

// The 16-bit fields' sliders spread 0..65535 logarithmically: ordinary values lie well inside
// the slider, its ends are the range's ends, and the positions run with the values. A byte's
// slider has a position per value.
TEST_F(TextureEditorTest, WideRangesHaveAUsableSlider) {
    Texture t;
    t.appendLayer() = newLayer(LayerKind::Plasma);
    TextureEditor& e = open(t);
    const LayerForm form = e.form();
    const FormField* wide = findField(form, "plasmaSineA");
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->maximum, 65535);
    EXPECT_EQ(sliderMinimum(*wide), 0);
    EXPECT_EQ(sliderMaximum(*wide), SliderPositions);
    EXPECT_EQ(sliderValue(*wide, 0), 0);
    EXPECT_EQ(sliderValue(*wide, SliderPositions), 65535);
    for (int value : {16, 40, 100}) {
        const int position = sliderPosition(*wide, value);
        // On an even scale the value 100 would sit at less than a five-hundredth of the slider,
        // where single values could hardly be picked. These bounds put it between a fifth and a
        // half.
        EXPECT_GT(position, SliderPositions / 5) << value;
        EXPECT_LT(position, SliderPositions / 2) << value;
        // Positions are whole numbers, so a value may come back slightly off. The tolerance grows
        // with it: about 1.3 at 16 and 3 at 100.
        EXPECT_NEAR(sliderValue(*wide, position), value, value / 50.0 + 1) << value;
    }
    int last = -1;
    for (int p = 0; p <= SliderPositions; ++p) {
        const int value = sliderValue(*wide, p);
        // Neighbouring positions may stand for the same value, so the values have to keep from
        // falling rather than rise each time.
        EXPECT_GE(value, last) << p;
        // The slider shows a value at a position that stands for that value.
        EXPECT_EQ(sliderValue(*wide, sliderPosition(*wide, value)), value) << p;
        last = value;
    }
    const FormField* narrow = findField(form, "intensity");
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(sliderMinimum(*narrow), 0);
    EXPECT_EQ(sliderMaximum(*narrow), 255);
    for (int v : {0, 1, 128, 255}) {
        EXPECT_EQ(sliderPosition(*narrow, v), v);
        EXPECT_EQ(sliderValue(*narrow, v), v);
    }
}

// What did not happen is said until the next change: a paste that failed, new seeds for a
// layer without seeds.
TEST_F(TextureEditorTest, TheNoticeSaysWhatDidNotHappenUntilTheNextChange) {
    Texture t;
    t.appendLayer() = newLayer(LayerKind::Plasma);
    TextureEditor& e = open(t);
    EXPECT_EQ(e.notice(), "");
    // The same words are returned to the caller and kept as the notice.
    const std::string why = e.pasteText("no layers here");
    EXPECT_EQ(e.notice(), why);
    EXPECT_EQ(why.rfind("Nothing pasted: ", 0), 0u);
    EXPECT_EQ(e.pasteText(e.copyText()), "");
    EXPECT_EQ(e.notice(), "");  // the later paste succeeded
    EXPECT_EQ(e.texture().layerCount(), 2);

    const std::size_t steps = e.stepCount();
    e.varySeeds();
    EXPECT_EQ(e.notice(), "Plasma has no seeds: New Seeds changes nothing here.");
    e.varyAllSeeds();
    EXPECT_EQ(e.notice(), "No layer has seeds: New Seeds for All Layers changes nothing here.");
    // Neither command left a step, so there is nothing empty in the history to undo.
    EXPECT_EQ(e.stepCount(), steps);
    e.setField("plasmaOffset", 4);
    EXPECT_EQ(e.notice(), "");

    // The new layer is selected and has seeds, so the same command now succeeds, leaves a step and
    // sets no notice.
    e.addLayer(LayerKind::ValueNoise);
    e.varySeeds();
    EXPECT_EQ(e.notice(), "");
    EXPECT_EQ(e.stepLabel(e.stepCount() - 1), "New seeds for Value noise");
}

// Right after Add to Library the library's size counts the texture once: the editor's texture
// is the one added, in its place.
TEST_F(LibraryTextureEditorTest, TheLibrarySizeAfterAddCountsTheTextureOnce) {
    Texture t;
    t.setSize(32, 32);
    t.appendLayer() = newLayer(LayerKind::Plasma);
    TextureEditor& e = open(t);
    runPreview(e);
    // The editor was opened without an origin; adding ties it to the new texture. If it still
    // counted as a stranger, the request would measure five textures where the library holds four.
    e.addToLibrary();
    ASSERT_EQ(library.size(), 4);
    std::optional<PreviewRequest> request = e.takePreviewRequest();
    ASSERT_TRUE(request);
    LibraryFile file("", library);
    ASSERT_EQ(file.encode(), EncodeStatus::Ok);
    EXPECT_EQ(request->libraryBytes, file.buffer());
}

// Open KVT reads through the one reader that drops and recent files use: a JSON text opens
// too, untitled, and a file that cannot be read says so in the same words.
TEST_F(TextureEditorTest, OpenKvtReadsAsADropDoes) {
    const std::string json = folder.write("stone.json", asBytes(textureText(stoneTexture())));
    const std::string missing = folder.file("missing.kvt");
    // Empty and unmodified, so opening a file asks no question and none has to be scripted.
    TextureEditor& e = open(Texture{});
    host.scriptOpen(std::vector<std::string>{json});
    e.openKvt();
    expectSameDescription(e.texture(), stoneTexture());
    // With no name kept, a later Save asks where to write and does not put KVT bytes into the JSON
    // file.
    EXPECT_EQ(e.fileName(), "");

    host.scriptOpen(std::vector<std::string>{missing});
    e.openKvt();
    e.openFile(missing);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, host.messages[1].text);
    EXPECT_EQ(host.messages[0].caption, host.messages[1].caption);
    // One piece of work for the text and one for each try at the missing file. The first came from
    // the menu's command and the last from openFile, and both carry the same title.
    ASSERT_EQ(host.works.size(), 3u);
    EXPECT_EQ(host.works[0].title, host.works[2].title);
}

// The Add menu's groups, from the list of kinds: every kind once, in code order within its
// group; the base format's generators, filters and kernels apart from version 16's own
// generators and filters; no group without kinds.
TEST(KindGroups, HoldEveryKindOnceByFormatAndRole) {
    // Works out the expected group from the kind's properties alone, to set against the groups the
    // editor builds. The format is looked at first, so a filter of version 16 does not land among
    // the base filters. Convolution has no built-in weights but counts as a kernel all the same.
    const auto groupOf = [](LayerKind kind) -> std::string {
        if (isExtendedKind(kind)) {
            return isFilter(kind) ? "Filters (format 16)" : "Generators (format 16)";
        }
        if (!isFilter(kind)) return "Generators";
        const bool kernel = builtInKernel(kind) != nullptr || kind == LayerKind::Convolution;
        return kernel ? "Kernels" : "Filters";
    };
    std::vector<LayerKind> seen;
    for (const KindGroup& group : kindGroups()) {
        EXPECT_FALSE(group.kinds.empty()) << group.title;
        for (std::size_t i = 0; i < group.kinds.size(); ++i) {
            EXPECT_EQ(groupOf(group.kinds[i]), group.title) << kindTitle(group.kinds[i]);
            // Strictly ascending, which also rules out the same kind twice in one group.
            if (i > 0) EXPECT_LT(kindCode(group.kinds[i - 1]), kindCode(group.kinds[i]));
            EXPECT_NE(layerKindDescription(group.kinds[i]), nullptr);
            seen.push_back(group.kinds[i]);
        }
    }
    // The equal total together with a count of one for each listed kind means that no kind is
    // missing, doubled across groups or foreign to the list.
    ASSERT_EQ(seen.size(), std::size(LayerKinds));
    for (const LayerKindEntry& entry : LayerKinds) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), entry.kind), 1) << entry.name;
    }
    // Fatal, because the first three groups are read by index. Groups for version 16 may follow
    // them.
    ASSERT_GE(kindGroups().size(), 3u);
    EXPECT_EQ(kindGroups()[0].title, "Generators");
    EXPECT_EQ(kindGroups()[1].title, "Filters");
    EXPECT_EQ(kindGroups()[2].title, "Kernels");
    EXPECT_EQ(kindGroups()[2].kinds.front(), LayerKind::BlurDiamond);
}

}  // namespace
}  // namespace kvl
