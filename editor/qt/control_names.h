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
}  // namespace library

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
