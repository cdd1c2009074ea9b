#pragma once
// How long work takes on the threads it may use: the numbers behind the time a user is told
// before long work (the wording lives with the callers, in files/duration_text.h).

namespace kvl {

// The CPUs this process may run on (its affinity mask, which taskset, cgroups and containers
// narrow), at least 1; the machine's core count only where the mask cannot be read.
int usableCpus();

// How many times faster a batch of textures runs on `threads` threads than on one, as
// measured on the machine kind the costs were calibrated on (bench/estimate_bench prints the
// measured scaling beside this model): threads share memory bandwidth and wait for each other
// at the ends of passes, so 15 threads give about 9.5 times the speed of one, not 15.
double threadSpeedup(int threads);

// The wall time of work that takes `oneCoreSeconds` on one core when it is shared among
// `threads` threads; 0 or less means every CPU this process may use. More threads than CPUs
// run no faster than the CPUs.
double expectedWallSeconds(double oneCoreSeconds, int threads);

}  // namespace kvl
