/*
 * Takes the recovery copies claimed from the store through one pass: read each, choose which come
 * back here, ask, merge, then settle the files. Copies that fail to read are set aside first and
 * only reported, while the readable ones stay in one list whose positions the later steps share. A
 * question answered with no discards the whole list and ends there. Otherwise the merged copy is
 * written before any source file is discarded, and the library editor receives it last. The text
 * functions above build the question and messages from the same lists.
 */
#include "editor/restore_offer.h"

#include <optional>
#include <utility>

#include "editor/library_editor.h"

namespace kvl {

namespace {

// A copy claimed and read, with what it holds.
struct Claimed {
    LeftCopy left;
    OfferedCopy offered;
};

// Gives local time, or an empty text when the time cannot be converted, because the buffer starts
// empty.
std::string whenStopped(std::time_t stopped) {
    std::tm local{};
    char text[64] = "";
    if (localtime_r(&stopped, &local) != nullptr) {
        std::strftime(text, sizeof text, "%a %d %b %H:%M", &local);
    }
    return text;
}

// Only NotOpened uses the error text. Read and NotTheUsers give an empty reason, and the caller
// filters both out before it asks for one.
std::string reasonOf(CopyReading reading, const std::string& error) {
    switch (reading) {
        case CopyReading::NotOpened:
            return "it could not be read: " + error;
        case CopyReading::TooLong:
            return "it is longer than any recovery copy can be";
        case CopyReading::NotACopy:
            return "it is cut short or damaged";
        case CopyReading::Read:
        case CopyReading::NotTheUsers:
            break;
    }
    return {};
}

std::string keptAsideLine(const KeptAsideCopy& kept) {
    return "A recovery copy could not be read (" + kept.reason + "); it was kept as " +
           kept.path.string() + ".";
}

}  // namespace

// There are at most two parts, so " and " is the only separator needed. A copy with neither a
// changed library nor editors reads "nothing".
std::string copySummary(const RecoveryCopy& copy) {
    std::vector<std::string> parts;
    if (copy.libraryChanged) parts.emplace_back("the library");
    const std::size_t n = copy.editors.size();
    if (n == 1) parts.emplace_back("1 texture editor");
    if (n > 1) parts.push_back(std::to_string(n) + " texture editors");
    if (parts.empty()) parts.emplace_back("nothing");
    std::string summary;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) summary += " and ";
        summary += parts[i];
    }
    return summary;
}

std::string restoreQuestion(const std::vector<OfferedCopy>& copies,
                            const std::vector<KeptAsideCopy>& keptAside, std::size_t waiting) {
    std::string question = "The editor stopped with changes that were not saved:";
    if (copies.size() == 1) {
        question += ' ';
        question += copySummary(copies.front().copy);
        question += '.';
    } else {
        for (const OfferedCopy& copy : copies) {
            question +=
                "\n  - stopped " + whenStopped(copy.stopped) + ": " + copySummary(copy.copy);
        }
    }
    if (waiting == 1) {
        question +=
            "\n1 of them comes back in another editor window: one window holds one "
            "library.";
    } else if (waiting > 1) {
        question += '\n';
        question += std::to_string(waiting) +
                    " of them come back in other editor windows: one window holds one library.";
    }
    for (const KeptAsideCopy& kept : keptAside) {
        question += '\n';
        question += keptAsideLine(kept);
    }
    // The closing words stay on the same line only for a single copy with nothing else to report;
    // one copy plus one kept aside puts "Restore them?" on a new line.
    return question + (copies.size() == 1 && keptAside.empty() && waiting == 0 ? " " : "\n") +
           (copies.size() == 1 ? "Restore them?" : "Restore them all?");
}

std::string keptAsideMessage(const std::vector<KeptAsideCopy>& keptAside) {
    std::string message;
    for (const KeptAsideCopy& kept : keptAside) {
        if (!message.empty()) message += '\n';
        message += keptAsideLine(kept);
    }
    return message;
}

RestoreOutcome offerLeftCopies(const RecoveryStore& store, LibraryEditor& library, EditorHost& host,
                               bool restoreWithoutAsking, const RecoveryWrite& write) {
    RestoreOutcome outcome;
    std::vector<Claimed> readable;
    std::vector<KeptAsideCopy> keptAside;
    for (LeftCopy& left : store.claimLeftCopies()) {
        Claimed claimed;
        std::string error;
        const CopyReading reading = left.read(claimed.offered.copy, &error);
        if (reading == CopyReading::NotTheUsers) continue;  // let go, untouched
        if (reading != CopyReading::Read) {
            // Held as the fallback for an empty result from keepAside, so the message still names
            // where the file is.
            const std::filesystem::path original = left.path();
            std::filesystem::path aside = left.keepAside();
            keptAside.push_back({aside.empty() ? original : aside, reasonOf(reading, error)});
            continue;
        }
        // Read from the copy before it is moved into the list on the next line.
        claimed.offered.stopped = left.stopped();
        claimed.left = std::move(left);
        readable.push_back(std::move(claimed));
    }
    // Past this point the list has at least one entry, which indexing it with base relies on.
    if (readable.empty()) {
        if (!keptAside.empty()) {
            host.showMessage(keptAsideMessage(keptAside), RestoreCaption, MessageIcon::Warning,
                             true);
        }
        return outcome;
    }

    // Newest first: the newest changed library comes back here, with the copies that changed
    // no library, as far as their editors fit.
    std::size_t base = 0;
    for (std::size_t i = 0; i < readable.size(); ++i) {
        if (readable[i].offered.copy.libraryChanged) {
            base = i;
            break;
        }
    }
    std::vector<bool> here(readable.size(), false);
    here[base] = true;
    std::size_t editors = readable[base].offered.copy.editors.size();
    for (std::size_t i = 0; i < readable.size(); ++i) {
        const RecoveryCopy& copy = readable[i].offered.copy;
        if (i == base || copy.libraryChanged) continue;
        // A copy that does not fit is passed over without ending the loop, so an older, smaller
        // one may still fit. With 20, 40 and 40 editors, the first two make 60; if 100 is over the
        // limit, the last one waits.
        if (editors + copy.editors.size() > MaxRecoveredEditors) continue;
        here[i] = true;
        editors += copy.editors.size();
    }
    std::vector<OfferedCopy> offered;
    // Copied, not moved: the merge below still reads the list. Copies that will wait are in the
    // question too.
    for (const Claimed& claimed : readable) offered.push_back(claimed.offered);
    for (std::size_t i = 0; i < readable.size(); ++i) outcome.waiting += here[i] ? 0 : 1;

    // A no covers the waiting copies as well, so the count goes back to 0 and the caller has no
    // reason to start another editor.
    if (!restoreWithoutAsking &&
        !host.askRestore(restoreQuestion(offered, keptAside, outcome.waiting), RestoreCaption)) {
        for (Claimed& claimed : readable) claimed.left.discard();
        outcome.waiting = 0;
        return outcome;
    }
    // When the question was asked, it already listed these.
    if (restoreWithoutAsking && !keptAside.empty()) {
        host.showMessage(keptAsideMessage(keptAside), RestoreCaption, MessageIcon::Warning, true);
    }

    const RecoveryCopy& first = readable[base].offered.copy;
    RecoveryCopy merged;
    merged.libraryChanged = first.libraryChanged;
    merged.library = first.library;
    for (std::size_t i = 0; i < readable.size(); ++i) {
        // The base first: its editors are the ones linked to the library that comes back.
        const std::size_t at = i == 0 ? base : (i <= base ? i - 1 : i);
        if (!here[at]) continue;
        const RecoveryCopy& copy = readable[at].offered.copy;
        for (RecoveredEditor editor : copy.editors) {
            // A position only means something in the library it was taken from, so it is kept when
            // the two libraries are equal and otherwise becomes -1, no link.
            if (at != base && copy.library != first.library) editor.libraryPosition = -1;
            merged.editors.push_back(std::move(editor));
        }
    }
    // This process's own copy holds them all before their files go.
    if (write(store.copyPath(), encodeRecovery(merged))) {
        for (std::size_t i = 0; i < readable.size(); ++i) {
            if (here[i]) readable[i].left.discard();
        }
    } else {
        readable[base].left.adopt(store.copyPath());
    }
    // Let go undeleted, so that another editor can claim them.
    for (std::size_t i = 0; i < readable.size(); ++i) {
        if (!here[i]) readable[i].left.release();
    }
    library.restoreRecovered(merged);
    outcome.restored = true;
    return outcome;
}

}  // namespace kvl
