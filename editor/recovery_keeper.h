#pragma once
// What goes into the recovery copy, and when. While anything is unsaved, the editor keeps a copy
// of it on the disk (recovery_file.h): the library as it stands and the description of every
// texture editor with unsaved changes, with its file name. The copy follows every change within
// a second; it is removed once nothing is unsaved any more, and when the program ends by its
// own way out (every change saved or discarded by then).

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/recovery_file.h"

namespace kvl {

class LibraryEditor;

// What a look finds to do with the copy on the disk.
struct RecoveryLook {
    enum Action { Keep, Write, Remove };
    Action action = Keep;
    std::vector<std::uint8_t> bytes;  // Write: the copy's new bytes
    std::size_t editors = 0;          // Write: the texture editors with unsaved changes
};

// What the library editor and its texture editors hold that is in no file.
class RecoveryKeeper {
  public:
    explicit RecoveryKeeper(LibraryEditor& library) : library_(library) {}

    // One look, as the program takes one every RecoveryLookIntervalMs: nothing changed, the
    // copy to write, or nothing unsaved any more. While long work runs (a restore generating
    // its library) the copy may hold what the work has not committed yet: it is then replaced
    // but never removed; the end of the work is a change the next look sees.
    RecoveryLook look();

    // The copy of everything unsaved now; nullopt when nothing is.
    std::optional<RecoveryCopy> snapshot() const;
    // True when something may have changed since the last call that returned true (the first
    // call returns true). Cheap: it compares counters, never bytes.
    bool changedSinceLastLook();
    // True while long work runs that may replace the library: a copy on the disk stays.
    bool busy() const;

  private:
    LibraryEditor& library_;
    std::optional<std::vector<std::uint64_t>> lastStamp_;
};

// How often the program looks for changes to copy: a change is on the disk within a second.
inline constexpr int RecoveryLookIntervalMs = 250;

}  // namespace kvl
