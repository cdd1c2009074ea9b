#include "engine/work_time.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvl {
namespace {

TEST(ThreadSpeedup, GrowsWithTheThreadsButSlowerThanThem) {
    EXPECT_DOUBLE_EQ(threadSpeedup(1), 1.0);
    EXPECT_DOUBLE_EQ(threadSpeedup(0), 1.0);
    for (int n = 2; n <= 1024; n *= 2) {
        EXPECT_GT(threadSpeedup(n), threadSpeedup(n / 2)) << n;
        EXPECT_LT(threadSpeedup(n), n) << n;
    }
    // The scaling measured on the machine the costs come from: fifteen threads, 9 to 10 times.
    EXPECT_GT(threadSpeedup(15), 9.0);
    EXPECT_LT(threadSpeedup(15), 10.0);
}

// The CPUs counted are those the process may use: a process narrowed to two CPUs expects
// the speed of two threads whatever the machine has, and more threads than that are no faster.
TEST(ExpectedWallSeconds, SharesTheWorkAmongTheCpusTheProcessMayUse) {
    EXPECT_DOUBLE_EQ(expectedWallSeconds(30, 1), 30);
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t all;
        CPU_ZERO(&all);
        if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2) _exit(0);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
            if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two), ++kept;
        }
        if (sched_setaffinity(0, sizeof two, &two) != 0) _exit(3);
        const bool ok = usableCpus() == 2 && expectedWallSeconds(30, 0) == 30 / threadSpeedup(2) &&
                        expectedWallSeconds(30, -2) == 30 / threadSpeedup(2) &&
                        expectedWallSeconds(30, 8) == 30 / threadSpeedup(2) &&
                        expectedWallSeconds(30, 2) == 30 / threadSpeedup(2);
        _exit(ok ? 0 : 4);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_DOUBLE_EQ(expectedWallSeconds(30, 0), 30 / threadSpeedup(usableCpus()));
}

}  // namespace
}  // namespace kvl
