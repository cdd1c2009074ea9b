#include "engine/work_time.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kvl {

namespace {

// The share of a thread's time lost to the others as each further thread joins: speedup(n) =
// n / (1 + Contention * (n - 1)). Fitted to bench/estimate_bench's batches on a 15-core AMD
// EPYC, where one core against fifteen measured 9.3 to 10.2 times.
constexpr double Contention = 0.042;

}  // namespace

int usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

double threadSpeedup(int threads) {
    const double n = std::max(1, threads);
    return n / (1.0 + Contention * (n - 1.0));
}

double expectedWallSeconds(double oneCoreSeconds, int threads) {
    const int cpus = usableCpus();
    if (threads <= 0 || threads > cpus) threads = cpus;
    return oneCoreSeconds / threadSpeedup(threads);
}

}  // namespace kvl
