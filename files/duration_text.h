#pragma once
// What the user is told before long work: how long it is expected to take, in words. The
// editor's progress dialog and kvl render's progress line say it the same way; the numbers
// come from engine/work_time.h.

#include <string>

namespace kvl {

// From this expected wall time on (in seconds), the user is told how long the work will take.
inline constexpr double TellExpectedTimeFrom = 10.0;

// "about 40 seconds", "about 1 minute", "about 64 minutes", "about 3 hours": rounded to the
// nearest whole unit, seconds below a minute, minutes below two hours.
std::string aboutDuration(double seconds);

}  // namespace kvl
