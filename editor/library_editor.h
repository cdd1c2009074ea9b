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

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "engine/texture_library.h"

namespace kvl {

// A preview picture: width x height pixels 0x00RRGGBB, rows top first. Empty: no picture.
struct PanePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
};

inline constexpr unsigned AboutCommandId = 0x0010;  // the system menu's About entry

class LibraryEditor {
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

    // True from the start of a command's long work until its outcome is committed or it is
    // cancelled. Meanwhile every command and choice above does nothing: the window shows its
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
    struct OpenedFile;
    struct AddedFiles;

    // UP (step -1) and DW (step +1).
    void exchangeWithNeighbour(int step);

    // Long work: the editor is busy until a commit step or a cancel ends the command.
    void runLongWork(LongWork work, std::function<void()> next);
    // Generates the textures as long work, then runs `commit`; `owner` keeps them alive.
    void generateThen(const char* title, std::vector<Texture*> textures,
                      std::shared_ptr<void> owner, std::function<void()> commit);
    // Copies of the textures regenerateAll would regenerate (positions 0 .. textureCount - 1).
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
    bool busy_ = false;
    std::function<void()> stateListener_;
};

}  // namespace kvl
