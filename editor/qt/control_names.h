#pragma once
// The object names of the windows' controls: the windows name their widgets with these, and the
// tests and the screenshot program find the widgets by them.

#include <array>

namespace kvl::controls {

// Both dialogs close with an OK button.
inline constexpr const char* OkButton = "okButton";

// The main window.
namespace library {
inline constexpr const char* ExitButton = "exitButton";
// Top left, top right, bottom left, bottom right; each label sits above its pane.
inline constexpr std::array<const char*, 4> Panes = {"pane0", "pane1", "pane2", "pane3"};
inline constexpr std::array<const char*, 4> PaneLabels = {"paneLabel0", "paneLabel1", "paneLabel2",
                                                          "paneLabel3"};
inline constexpr const char* LibraryStackGroup = "libraryStackGroup";
inline constexpr const char* CountCaption = "countCaption";
inline constexpr const char* CountBox = "countBox";
inline constexpr const char* TextureList = "textureList";
inline constexpr const char* AddButton = "addTextureButton";
inline constexpr const char* DeleteButton = "deleteTextureButton";
inline constexpr const char* DeleteAllButton = "deleteAllTexturesButton";
inline constexpr const char* RegenerateButton = "regenerateAllTexturesButton";
inline constexpr const char* UpButton = "upButton";
inline constexpr const char* DownButton = "downButton";
inline constexpr const char* SetsCaption = "setsCaption";
inline constexpr const char* SetCombo = "setCombo";
inline constexpr const char* LibraryFileGroup = "libraryFileGroup";
inline constexpr const char* OpenButton = "openLibraryButton";
inline constexpr const char* SaveButton = "saveLibraryButton";
inline constexpr const char* CodeButton = "viewCodeButton";
inline constexpr const char* AboutButton = "aboutButton";
inline constexpr const char* AboutEntry = "aboutEntry";  // in the window's own menu
// Keys and the texture list's context menu.
inline constexpr const char* UndoAction = "undoAction";
inline constexpr const char* RedoAction = "redoAction";
inline constexpr const char* NewTextureAction = "newTextureAction";
inline constexpr const char* EditTextureAction = "editTextureAction";
inline constexpr const char* OpenLibraryAction = "openLibraryAction";
inline constexpr const char* SaveLibraryAction = "saveLibraryAction";
inline constexpr const char* DeleteTextureAction = "deleteTextureAction";
inline constexpr const char* SaveTextureAction = "saveTextureAction";
inline constexpr const char* ExportPngAction = "exportPngAction";
inline constexpr const char* TextureListMenu = "textureListMenu";
}  // namespace library

// The texture editor window. The form's controls are named after their fields
// ("cellSizeRed", its slider "cellSizeRedSlider", a colour's button "solidRedColour").
namespace texture_editor {
inline constexpr const char* Width = "width";
inline constexpr const char* Height = "height";
inline constexpr const char* Layers = "layers";
inline constexpr const char* AddButton = "add";
inline constexpr const char* AddMenu = "addMenu";
inline constexpr const char* RemoveButton = "remove";
inline constexpr const char* DuplicateButton = "duplicate";
inline constexpr const char* UpButton = "up";
inline constexpr const char* DownButton = "down";
inline constexpr const char* FormTitle = "formTitle";
inline constexpr const char* Form = "form";
inline constexpr const char* Text = "textString";
inline constexpr const char* TextMessage = "textMessage";
inline constexpr const char* Zoom = "zoom";
inline constexpr const char* Tile = "tile";
inline constexpr const char* UpToThisLayer = "upToThisLayer";
inline constexpr const char* PreviewScroll = "previewScroll";
inline constexpr const char* Preview = "preview";
inline constexpr const char* Pixel = "pixel";
inline constexpr const char* Status = "status";
inline constexpr const char* ExampleList = "exampleList";
inline constexpr const char* RecentMenu = "recentMenu";
inline constexpr const char* VaryButton = "vary";
inline constexpr const char* VaryAllButton = "varyAll";
inline constexpr const char* LinkSuffix = "Link";  // after the first field of a triple
}  // namespace texture_editor

// The code view.
namespace code_view {
inline constexpr const char* CodeBox = "codeBox";
inline constexpr const char* IncludeHeaderBox = "includeHeaderBox";
inline constexpr const char* SizeText = "sizeText";
}  // namespace code_view

// The About box.
namespace about {
inline constexpr const char* Picture = "picture";
inline constexpr const char* Title = "title";
inline constexpr const char* FirstCredit = "firstCredit";
inline constexpr const char* SecondCredit = "secondCredit";
inline constexpr const char* Version = "version";
inline constexpr const char* KvtVersion = "kvtVersion";
inline constexpr const char* KvlVersion = "kvlVersion";
}  // namespace about

}  // namespace kvl::controls
