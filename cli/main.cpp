#include <iostream>

#include "cli/kvl_command.h"
#include "files/whole_file.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    kvl::removeTemporaryFilesWhenStopped();
    return kvl::runKvl(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr,
                       kvl::realSystem());
}
