#pragma once
// Finding the font file that stands for a typeface name, through fontconfig. A machine that
// has the named face uses it; otherwise a metric-compatible substitute serves:
//   "Arial" -> Liberation Sans, "Courier" -> Liberation Mono, "Verdana" -> DejaVu Sans.
// The answer for each name is looked up once per process and kept.

#include <string>

namespace kvl {

struct FontFace {
    std::string file;  // empty when no face was found
    int index = 0;     // the face within the file (font collections hold several)
};

// The regular upright face for a typeface name. Thread-safe.
FontFace resolveFontFace(const std::string& typeface);

// The font file resolveFontFace finds, or an empty string when there is none.
std::string resolveFontFile(const std::string& typeface);

// The family that stands in for a typeface when the machine lacks it, or nullptr when there
// is no agreed substitute for that name.
const char* substituteFamily(const std::string& typeface);

}  // namespace kvl
