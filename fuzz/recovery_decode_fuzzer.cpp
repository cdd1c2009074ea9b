// Any bytes through the recovery file reader: a failure leaves the copy untouched; a copy that
// was read holds at most what one editor holds, writes back to the bytes it was read from (a
// position with no library block to name comes back as none) and reads back the same.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/recovery_file.h"
#include "fuzz/fuzz_check.h"

using namespace kvl;
using kvl::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecoveryCopy held;
    held.libraryChanged = true;
    held.library = {1, 2, 3};
    held.editors.push_back({"held", 7, {4, 5}});
    RecoveryCopy copy = held;
    if (!decodeRecovery({data, size}, copy)) {
        check(copy == held, "a failed read leaves the copy");
        return 0;
    }
    check(copy.editors.size() <= MaxRecoveredEditors, "at most the editors one process holds");
    bool positionWithoutLibrary = false;
    for (const RecoveredEditor& editor : copy.editors) {
        check(editor.libraryPosition >= -1 &&
                  editor.libraryPosition < static_cast<int>(MaxRecoveredPosition),
              "a position a library can have");
        positionWithoutLibrary |= copy.library.empty() && editor.libraryPosition >= 0;
    }
    const std::vector<std::uint8_t> written = encodeRecovery(copy);
    if (!positionWithoutLibrary) {
        check(written == std::vector<std::uint8_t>(data, data + size), "writes the bytes read");
    }
    RecoveryCopy again;
    check(decodeRecovery(written, again), "what is written reads back");
    for (RecoveredEditor& editor : copy.editors) {
        if (copy.library.empty()) editor.libraryPosition = -1;
    }
    check(again == copy, "the same copy");
    return 0;
}
