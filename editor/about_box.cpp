#include "editor/about_box.h"

#include "editor/format_text.h"
#include "files/texture_file.h"
#include "generated/version.h"

namespace kvl {

std::string programVersionText() { return std::string("Version: ") + ProgramVersion; }

// Both versions are read and written: 15 for every file that needs nothing more.
std::string kvtVersionText() {
    return formatText("KVT file versions: %d (base) and %d", BaseFormatVersion,
                      ExtendedFormatVersion);
}

std::string kvlVersionText() {
    return formatText("KVL file versions: %d (base) and %d", BaseFormatVersion,
                      ExtendedFormatVersion);
}

}  // namespace kvl
