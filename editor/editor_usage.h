#pragma once
// What the kvl-editor command line takes (editor/qt/main.cpp hands its arguments to
// CLibraryApp, which opens them once the window shows), in plain C++ so that the manual page
// is made without linking Qt, and `kvl-editor --help` prints the same. Keep it in step with
// editor/qt/library_app.cpp, LibraryEditor::openFiles and editor/recovery_store.h.

#include <string>

namespace kvl {

struct EditorArgument {
    const char* name;         // "FILE..." or an option as typed
    const char* description;  // one paragraph
};

inline constexpr const char* EditorSummary = "the texture library editor";

inline constexpr const char* EditorSynopsis = "kvl-editor [QT-OPTION...] [FILE...]";

inline constexpr const char* EditorDescription =
    "kvl-editor keeps procedurally described textures in an ordered library, edits each "
    "texture's stack of layers with a live preview, saves the library as one KVL file and shows "
    "it as the C array a program embeds. The window opens at once; every file named on the "
    "command line is opened once it shows, so that its messages appear over it.";

inline constexpr EditorArgument EditorArguments[] = {
    {"FILE...",
     "Opened in order, as the window opens: a name ending in .kvl (in any letter case) is "
     "opened as the library, as Open Library does; any other file is added as a texture "
     "description (KVT), as Add Texture does, with the same messages."},
    {"-platform NAME",
     "The Qt platform plugin to draw with (xcb, wayland, offscreen, ...), as the "
     "QT_QPA_PLATFORM variable chooses it."},
    {"-style NAME", "The Qt widget style (Fusion, Windows, ...)."},
    {"-reverse", "Lays the window out from right to left."},
    {"--help, -h",
     "Prints this usage text and ends, without opening a window (as the only argument)."},
    {"--version", "Prints the program's version and ends (as the only argument)."},
};

inline constexpr EditorArgument EditorEnvironment[] = {
    {"QT_QPA_PLATFORM", "The platform plugin, as -platform chooses it."},
    {"QT_SCALE_FACTOR",
     "Scales the window and its text; a window that would not fit the screen at that scale "
     "is made smaller, its text with it."},
    {"KVL_VECTOR_UNITS",
     "sse2, avx2 or avx512: lowers the vector units the inner loops use to that level, for "
     "diagnosis; the pictures are the same at every level. A level the processor lacks, or "
     "any other value, is refused and the editor does not start."},
    {"XDG_STATE_HOME",
     "Where the recovery copies are kept: $XDG_STATE_HOME/kvl, or ~/.local/state/kvl when it "
     "is unset. While anything is unsaved, each running editor keeps a copy of it there; the "
     "copies left by editors that stopped (a signal, a logout, a crash) are offered at the next "
     "start, in one question, to restore or discard. A copy that cannot be read is kept aside "
     "there as PROCESS.recovery.unreadable, never removed."},
};

// "kvl-editor --help": the synopsis, the arguments and the environment as plain text.
std::string editorHelpText();

// Whether the command line asks for the help or the version rather than the window: only as
// its one argument, so that a file of either name can still be opened ("./--help").
enum class EditorRequest { Window, Help, Version };
EditorRequest editorRequest(int argc, const char* const* argv);

}  // namespace kvl
