#include <cstdlib>
#include <iostream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/kvl_command.h"
#include "engine/vector_units.h"
#include "files/stop_signals.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
#if defined(__GLIBC__)
    // The images and work buffers of a render are a few hundred kilobytes each, made and
    // dropped texture after texture. Left to the defaults, the largest are mapped from the
    // system one by one and what is freed at the top of a heap goes back to it, so later ones
    // take fresh pages, which the kernel must zero on first touch; kept in the heap, a buffer
    // given back is the next one's memory. A command ends soon, so nothing is lost by not
    // returning memory meanwhile.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    // A level lowered from outside holds for the whole run; one that cannot be had is refused
    // before anything is read or written.
    const std::string problem =
        kvl::applyVectorUnitsVariable(std::getenv(kvl::VectorUnitsVariable));
    if (!problem.empty()) {
        std::cerr << "kvl: " << problem << '\n';
        return kvl::ExitUsage;
    }
    kvl::removeTemporaryFilesWhenStopped();
    return kvl::runKvl(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr,
                       kvl::realSystem());
}
