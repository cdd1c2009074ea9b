#pragma once
// The main window without its toolkit: what every control shows and what every command does
// to the library. The Qt window copies this state into its widgets after each event.
//
// Open Library, Add Texture (and dropped files) and Regenerate All read files and generate
// textures as long work that the host runs off the window's thread. Such a command works on
// copies and changes the library only when its work has completed, in one of the commit
// steps, on the window's thread; the messages, the library and what the controls show are
// then exactly what running the command straight through gives. A cancelled command changes
// nothing. While the work runs the editor is busy and every command waits.
//
// The commands that change the library's textures (Add Texture and dropped files, Delete
// Texture, Delete All Textures, UP, DW, Open Library, and the texture editors' Add to Library
// and Apply to Library) are undo steps. The editor knows whether the library changed since it
// was last opened or saved, and asks before such changes would be lost.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "editor/undo_history.h"
#include "engine/texture_library.h"
#include "files/status.h"

namespace kvl {

struct RecoveryCopy;
class TextureEditor;

// A preview picture: width x height pixels 0x00RRGGBB, rows top first. Empty: no picture.
struct PanePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
};

// The picture of an image as the previews show it: the first stored row at the bottom. Empty
// when the image holds fewer bytes than its size.
PanePicture panePicture(const ImageBuffer& image);

inline constexpr unsigned AboutCommandId = 0x0010;  // the system menu's About entry

class LibraryEditor : public UndoCommands<LibraryEditor> {
  public:
    LibraryEditor(TextureLibrary& library, EditorHost& host);
    LibraryEditor(const LibraryEditor&) = delete;
    LibraryEditor& operator=(const LibraryEditor&) = delete;
    // Work still running is abandoned: nothing it does reaches the library.
    ~LibraryEditor();

    // The window's initialisation: list, sets and panes refreshed from the library.
    void initialize();

    // Commands, one per control or event.
    void addTexture();                                      // "Add Texture"
    void dropFiles(const std::vector<std::string>& paths);  // files dropped on the window
    void deleteTexture();                                   // "Delete Texture"
    void deleteAllTextures();                               // "Delete All Textures"
    void moveUp();                                          // "UP"
    void moveDown();                                        // "DW"
    void regenerateAllTextures();                           // "Regenerate All Textures"
    void saveLibrary();                                     // "Save Library"
    void openLibrary();                                     // "Open Library"
    void viewLibraryCode();                                 // "View Library (CODE)"
    void about();                                           // "ABOUT"
    // A system-menu command; true when the editor handled it (the About entry), false when
    // it belongs to the toolkit's default handling.
    bool systemCommand(unsigned commandId);
    void listDoubleClicked();         // double click in the texture list
    void setChosen(int index);        // a new choice in the set combo
    void listItemSelected(int item);  // the user selected a list item (the selection mark)

    // The texture editor and the list's own commands.
    void newTexture();        // "New Texture...": an editor on an empty texture
    void editTexture();       // "Edit Texture...": an editor on the selected texture
    void saveTextureAsKvt();  // "Save Texture As KVT..." of the selected texture
    void exportTexturePng();  // "Export PNG..." of the selected texture
    // Files named at start-up, in order: a library (a name ending in ".kvl", in any letter
    // case) is opened, any other file added as a texture description, with the messages of
    // Open Library and Add Texture. Each runs as its command's long work, one after the other.
    void openFiles(const std::vector<std::string>& paths);

    // Undo of the library commands: canUndo, undo, undoIndex and the rest (UndoCommands).
    // Changed since the library was last opened or saved (or since the start).
    bool changedSinceSaved() const { return history_.changedSinceSaved(); }
    // EXIT and closing the window: true when the window may close; with unsaved changes the
    // user chooses to save them (the save must succeed), to discard them, or to stay.
    bool confirmClose();
    // A close request while long work runs: the work is cancelled, so that its command changes
    // nothing, and the files named at start-up that still wait are dropped. The editor is busy
    // until the work has stopped (the state listener tells).
    void cancelWork();

    // What the texture editors do to the library. A key names a texture for as long as it is
    // in the library, wherever it moves; positionOf gives -1 for a key that names none.
    TextureKey keyAt(int position);
    int positionOf(TextureKey key);
    // Add to Library: appends the texture, whose image is that of its layers, as Add Texture
    // appends a file's, and refreshes. Returns the key of the texture appended, or 0 while the
    // editor is busy: then nothing changes.
    TextureKey addEditedTexture(Texture texture);
    // Apply to Library: the texture replaces the one the key names; false when it names none
    // or the editor is busy.
    bool applyEditedTexture(TextureKey key, Texture texture);
    // The bytes Save Library would write with `texture` in place of the one the key names, or
    // appended when it names none.
    EncodeStatus libraryBytesWith(TextureKey key, const Texture& texture,
                                  std::vector<std::uint8_t>& bytes);
    // Grows with every change of the textures and of what is saved: the recovery copy follows.
    std::uint64_t revision() const { return revision_; }
    // The texture editors on this library, as they come and go (each registers itself).
    void attachTextureEditor(TextureEditor* editor);
    void detachTextureEditor(TextureEditor* editor);
    const std::vector<TextureEditor*>& textureEditors() const { return textureEditors_; }
    // Puts a recovery copy back: its library, generated as long work, takes the place of the
    // one held as an undo step ("Restore"), unsaved when it was unsaved; then a texture editor
    // opens on each of its descriptions, unsaved.
    void restoreRecovered(const RecoveryCopy& copy);

    // Calls `listener` after every change of the library's textures, and when long work starts
    // or ends, until unsubscribed.
    int subscribe(std::function<void()> listener);
    void unsubscribe(int subscription);
    // True from the start of a command's long work until its outcome is committed or it is
    // cancelled, and while the library's file is written (the texture editors take input
    // meanwhile). Meanwhile every command and choice above does nothing: the window shows its
    // controls disabled.
    bool busy() const { return busy_; }
    // Called when a command's long work has ended, on the window's thread: what the controls
    // show may have changed outside any call of a command.
    void setStateListener(std::function<void()> listener) { stateListener_ = std::move(listener); }

    // The steps the commands are built from.
    void loadTextureFile(const std::string& path);
    // loadTextureFile for each path in order, the files read and generated as one long work.
    void loadTextureFiles(const std::vector<std::string>& paths);
    void refreshList();
    void refreshSets();
    void refreshPanes();
    void showInPane(int pane, const Texture& texture);

    // What the controls show.
    const std::string& countText() const { return countText_; }
    const std::vector<std::string>& listItems() const { return listItems_; }
    int selectionMark() const { return selectionMark_; }
    const std::vector<std::string>& setItems() const { return setItems_; }
    int selectedSet() const { return selectedSet_; }  // -1: none
    const std::array<std::string, 4>& labels() const { return labels_; }
    const std::array<PanePicture, 4>& panes() const { return panes_; }

    TextureLibrary& library() { return library_; }

  private:
    friend class UndoCommands<LibraryEditor>;
    // One undo step. Exchange: while the step is done, `count` textures from `position` are
    // the ones it put there and `textures` (with their keys) those it took away; undoing or
    // redoing exchanges the two. Swap: the textures at position and position + 1 change places.
    struct Step {
        enum Kind { Exchange, Swap };
        std::string label;
        Kind kind = Exchange;
        int position = 0;
        int count = 0;
        std::vector<Texture> textures;
        std::vector<TextureKey> keys;
    };
    struct OpenedFile;
    struct AddedFiles;
    struct Restored;
    void commitRestored(Restored& restored);

    // UP (step -1) and DW (step +1).
    void exchangeWithNeighbour(int step);
    // Puts `textures` in place of the `count` textures from `position`, and returns those.
    std::vector<Texture> exchange(int position, int count, std::vector<Texture> textures,
                                  std::vector<TextureKey>& keys);
    // Does an exchange as a new undo step, or with `join` as part of the newest one: the files
    // of one Add Texture, appended one after the other, make one step.
    void change(const std::string& label, int position, int count, std::vector<Texture> textures,
                std::vector<TextureKey> keys, bool join = false);
    void redoStep(Step& step);
    bool mayTakeStep() const { return !busy_; }
    void takeStep(Step& step, bool undone);
    void openLibraryFile(const std::string& path);
    void openNextFiles();
    bool saveLibraryTo(const std::string& path);
    bool saveLibraryChecked();
    // Asks about unsaved changes before they would be lost: true to go on.
    bool confirmDiscard();
    // The selected texture for the list's commands, or -1 after the warning.
    int selectedForCommand(const char* caption);
    // Keys for textures that came without one (the library was filled from outside).
    void ensureKeys();
    void notifyListeners();

    // Long work: the editor is busy until a commit step or a cancel ends the command.
    void runLongWork(LongWork work, std::function<void()> next);
    // Generates the textures as long work, then runs `commit`; `owner` keeps them alive.
    void generateThen(const char* title, std::vector<Texture*> textures,
                      std::shared_ptr<void> owner, std::function<void()> commit);
    // Copies of the textures regenerateAll would regenerate (every texture).
    std::vector<Texture> texturesToRegenerate() const;
    void openedFileRead(const std::shared_ptr<OpenedFile>& opened);
    void addedFilesRead(const std::shared_ptr<AddedFiles>& added);
    void endLongCommand();

    // The commit steps: the only places where a command's long work changes the library.
    // The library read by Open Library takes the place of the one held.
    void commitOpenedLibrary(TextureLibrary& opened);
    // Freshly generated images of positions 0 .. size - 1 replace those held.
    void commitImages(std::vector<Texture>& generated);
    // Each file in order: its message, or its texture appended; then the window refreshed.
    void commitAddedFiles(AddedFiles& added);

    TextureLibrary& library_;
    EditorHost& host_;
    std::string countText_;
    std::vector<std::string> listItems_;
    int selectionMark_ = -1;
    std::vector<std::string> setItems_;
    int selectedSet_ = -1;
    std::array<std::string, 4> labels_;
    std::array<PanePicture, 4> panes_;

    std::vector<TextureKey> keys_;  // one per texture, in library order
    TextureKey nextKey_ = 1;
    std::map<int, std::function<void()>> listeners_;
    int nextSubscription_ = 1;

    UndoHistory<Step> history_;
    std::vector<std::string> pendingFiles_;  // files named at start-up, not yet opened
    bool busy_ = false;
    std::function<void()> stateListener_;
    std::uint64_t revision_ = 0;
    std::vector<TextureEditor*> textureEditors_;
};

}  // namespace kvl
