#pragma once
// On start: the copies left by editors that stopped with unsaved changes are offered, all in
// one question that lists them. Restore puts them back, still unsaved, and Discard removes them;
// a copy that cannot be read is never removed: it is kept aside (recovery_store.h) and the
// question, or a message when nothing else waits, says where.
//
// One editor holds one library. The copies restored here are the newest one whose library had
// changes in no file (or the newest of all, when none had) with every copy whose library had
// none, as far as their texture editors fit (MaxRecoveredEditors): their editors open on this
// library, linked to its textures only when their copy is the one whose library comes back or
// held the same library. Each further copy with a changed library of its own waits: the caller
// starts another editor for them (restoreWithoutAsking), so that every library comes back in a
// window of its own.

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "editor/recovery_file.h"
#include "editor/recovery_store.h"
#include "editor/recovery_writer.h"

namespace kvl {

class LibraryEditor;

// One copy in the question.
struct OfferedCopy {
    std::time_t stopped = 0;
    RecoveryCopy copy;
};

// One copy that could not be read, kept aside.
struct KeptAsideCopy {
    std::filesystem::path path;  // where it is now (its old name when it could not be renamed)
    std::string reason;          // "is cut short or damaged", ...
};

// "The editor stopped with changes that were not saved:" and a line per copy, then a line per
// copy kept aside, then what waits for an editor of its own, then "Restore them?".
std::string restoreQuestion(const std::vector<OfferedCopy>& copies,
                            const std::vector<KeptAsideCopy>& keptAside, std::size_t waiting);
// The message when only copies that cannot be read were found.
std::string keptAsideMessage(const std::vector<KeptAsideCopy>& keptAside);
// "the library and 2 texture editors"
std::string copySummary(const RecoveryCopy& copy);

struct RestoreOutcome {
    bool restored = false;
    // Copies with a library of their own, released for another editor to restore.
    std::size_t waiting = 0;
};

// Claims every copy waiting in `store`'s folder and offers them (asks unless
// `restoreWithoutAsking`: an editor started to restore what another one could not hold).
// The copies restored are written as this process's own copy (through `write`) before their
// files go, so that a stop in between loses nothing; when that write fails, the copy whose
// library comes back becomes this process's own by a rename, and the others stay on the disk
// for a later start.
RestoreOutcome offerLeftCopies(const RecoveryStore& store, LibraryEditor& library, EditorHost& host,
                               bool restoreWithoutAsking = false,
                               const RecoveryWrite& write = writeRecoveryFile);

// The caption of the question and its messages.
inline constexpr const char* RestoreCaption = "Texture Generator Library (KVL)";

}  // namespace kvl
