#pragma once
// What the user is told before long work: how long it is expected to take, in words. The
// editor's progress dialog and kvl render's progress line say it the same way.

#include <string>

namespace kvl {

// From this expected wall time on (in seconds), the user is told how long the work will take.
inline constexpr double TellExpectedTimeFrom = 10.0;

// The wall time of work that takes `oneCoreSeconds` on one core (estimateSeconds) when it is
// shared among `threads` threads; 0 or less means every core of this machine.
double expectedWallSeconds(double oneCoreSeconds, int threads);

// "about 40 seconds", "about 1 minute", "about 64 minutes", "about 3 hours": rounded to the
// nearest whole unit, seconds below a minute, minutes below two hours.
std::string aboutDuration(double seconds);

}  // namespace kvl
