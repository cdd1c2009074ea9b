#include "files/duration_text.h"

#include <algorithm>
#include <cmath>

namespace kvl {

std::string aboutDuration(double seconds) {
    if (!(seconds > 0)) seconds = 0;  // also a NaN
    const auto about = [](double amount, const char* unit) {
        const long whole = std::max(1L, std::lround(amount));
        std::string text = "about " + std::to_string(whole) + ' ' + unit;
        if (whole != 1) text += 's';
        return text;
    };
    if (seconds < 59.5) return about(seconds, "second");
    if (seconds < 119.5 * 60) return about(seconds / 60, "minute");
    return about(std::min(seconds / 3600, 1e6), "hour");
}

}  // namespace kvl
