#pragma once
// What writing output files costs, for the estimates shown before long work.

#include <cstddef>

namespace kvl {

// The cost model of writing files through temporary files: per file (create, sync, rename)
// and per byte, on one core, as measured into a memory file system (bench/estimate_bench).
// A disk that syncs slowly takes longer; the estimate is of the work, not of the device.
inline constexpr double WriteNanosecondsPerFile = 40000;
inline constexpr double WriteNanosecondsPerByte = 0.8;

inline double estimateWriteSeconds(std::size_t files, double bytes) {
    return (WriteNanosecondsPerFile * static_cast<double>(files) +
            WriteNanosecondsPerByte * bytes) *
           1e-9;
}

}  // namespace kvl
