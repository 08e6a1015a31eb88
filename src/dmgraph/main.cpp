// The picture tool: extracts lumps of a WAD as PPM, GIF or PNG files and puts such files back.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/signal_dispositions.hpp"
#include "dmgraph/run.hpp"

int main(int argc, char** argv) {
    doomtools::ignoreFileSizeSignal();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return doomtools::dmgraph::runDmgraph(
        arguments, {std::getenv("DMGRAPH_WAD"), std::getenv("DMGRAPH_IWAD")}, std::cout, std::cerr);
}
