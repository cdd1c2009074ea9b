#include "editor/long_work.h"

#include "editor/format_text.h"
#include "files/duration_text.h"

namespace kvl {

std::string progressText(const LongWork& work, int done) {
    if (work.textures <= 0) return work.writes ? "Writing..." : "Reading...";
    std::string text =
        formatText(work.textures == 1 ? "%d of %d texture done" : "%d of %d textures done", done,
                   work.textures);
    if (work.expectedSeconds > TellExpectedTimeFrom) {
        text += "\nExpected time: ";
        text += aboutDuration(work.expectedSeconds);
        text += " in all";
    }
    return text;
}

}  // namespace kvl
