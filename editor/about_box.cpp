#include "editor/about_box.h"

#include "editor/format_text.h"
#include "files/texture_file.h"
#include "generated/version.h"

namespace kvl {

std::string programVersionText() { return std::string("Version: ") + ProgramVersion; }

std::string kvtVersionText() { return formatText("KVT file version: %d", FormatVersion); }

std::string kvlVersionText() { return formatText("KVL file version: %d", FormatVersion); }

}  // namespace kvl
