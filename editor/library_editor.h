#pragma once
// The main window without its toolkit: what every control shows and what every command does
// to the library. The Qt window copies this state into its widgets after each event.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "engine/texture_library.h"
#include "files/status.h"

namespace kvl {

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

class LibraryEditor {
  public:
    LibraryEditor(TextureLibrary& library, EditorHost& host);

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

    // What the texture editors do to the library. A key names a texture for as long as it is
    // in the library, wherever it moves; positionOf gives -1 for a key that names none.
    TextureKey keyAt(int position);
    int positionOf(TextureKey key);
    // Add to Library: appends the texture, whose image is that of its layers, as Add Texture
    // appends a file's, and refreshes.
    void addEditedTexture(Texture texture);
    // Apply to Library: the texture replaces the one the key names; false when it names none.
    bool applyEditedTexture(TextureKey key, Texture texture);
    // The bytes Save Library would write with `texture` in place of the one the key names, or
    // appended when it names none.
    EncodeStatus libraryBytesWith(TextureKey key, const Texture& texture,
                                  std::vector<std::uint8_t>& bytes);
    // Calls `listener` after every change of the library's textures until unsubscribed.
    int subscribe(std::function<void()> listener);
    void unsubscribe(int subscription);

    // The steps the commands are built from.
    void loadTextureFile(const std::string& path);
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
    // UP (step -1) and DW (step +1).
    void exchangeWithNeighbour(int step);
    // Keys for textures that came without one (the library was filled from outside).
    void ensureKeys();
    void notifyListeners();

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
};

}  // namespace kvl
