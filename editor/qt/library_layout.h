#pragma once
// The main window's layout: every control with its class, its text and its rectangle in dialog
// units (dialog_units.h), in the keyboard order. The window is built from this table and its
// tests read the same one.

#include <string_view>

#include "editor/qt/control_names.h"

namespace kvl {

struct LibraryControl {
    const char* name;  // the object name (control_names.h)
    const char* kind;  // the widget class
    const char* text;  // nullptr: the control shows no text of its own
    int x, y, width, height;
};

inline constexpr int LibraryWidthUnits = 509;
inline constexpr int LibraryHeightUnits = 403;
// The closed set combo is as high as its font, but never reaches the pane labels below it.
inline constexpr int SetComboClosedHeightUnits = 18;

namespace library_layout {
namespace names = controls::library;
inline constexpr LibraryControl Controls[] = {
    {names::ExitButton, "QPushButton", "EXIT", 7, 381, 495, 14},
    {names::Panes[0], "QLabel", nullptr, 12, 42, 175, 160},
    {names::Panes[1], "QLabel", nullptr, 193, 42, 175, 160},
    {names::Panes[2], "QLabel", nullptr, 12, 217, 175, 160},
    {names::Panes[3], "QLabel", nullptr, 193, 217, 175, 160},
    {names::LibraryStackGroup, "QGroupBox", "Library Stack", 374, 30, 128, 226},
    {names::CountCaption, "QLabel", "Number of textures:", 378, 44, 65, 8},
    {names::CountBox, "QLineEdit", "0", 448, 44, 29, 12},
    {names::TextureList, "QTreeWidget", nullptr, 379, 60, 96, 136},
    {names::AddButton, "QPushButton", "Add Texture", 381, 201, 55, 15},
    {names::DeleteButton, "QPushButton", "Delete Texture", 438, 201, 55, 15},
    {names::DeleteAllButton, "QPushButton", "Delete All Textures", 381, 217, 112, 15},
    {names::RegenerateButton, "QPushButton", "Regenerate All Textures", 381, 233, 112, 15},
    {names::UpButton, "QPushButton", "UP", 476, 61, 18, 67},
    {names::DownButton, "QPushButton", "DW", 476, 129, 18, 67},
    {names::SetsCaption, "QLabel", "TEXTURE SETS:", 80, 12, 60, 9},
    // The rectangle's height is that of the open list; the closed box is as high as its font.
    {names::SetCombo, "QComboBox", nullptr, 142, 10, 128, 118},
    {names::PaneLabels[0], "QLineEdit", "No Texture", 58, 28, 65, 12},
    {names::PaneLabels[1], "QLineEdit", "No Texture", 242, 28, 65, 12},
    {names::PaneLabels[2], "QLineEdit", "No Texture", 53, 205, 65, 12},
    {names::PaneLabels[3], "QLineEdit", "No Texture", 243, 205, 65, 12},
    {names::LibraryFileGroup, "QGroupBox", ":: KVL == Library File ::", 374, 267, 128, 77},
    {names::OpenButton, "QPushButton", "Open Library", 381, 283, 112, 15},
    {names::SaveButton, "QPushButton", "Save Library", 381, 299, 112, 15},
    {names::CodeButton, "QPushButton", "View Library (CODE)", 381, 315, 112, 15},
    {names::AboutButton, "QPushButton", "ABOUT", 382, 354, 112, 15},
};
}  // namespace library_layout

// The entry of the control of that name; every name the window uses has one.
constexpr const LibraryControl& libraryControl(std::string_view name) {
    for (const LibraryControl& control : library_layout::Controls) {
        if (name == control.name) return control;
    }
    return library_layout::Controls[0];  // not reached for a name of the table
}

}  // namespace kvl
