#include <iostream>

#include "cli/kvl_command.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return kvl::runKvl(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr,
                       kvl::realSystem());
}
