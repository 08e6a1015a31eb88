// Extracts every picture, flat and raw screen of a WAD, one after another in one process, the
// way one tool run does it each time (open the WAD, find the lump, decode, write the file),
// and reports pictures per second and the process's peak memory.
//
//   build-bench/extract_all_bench [WAD] [gif|ppm]
//
// WAD defaults to Debian's freedoom2.wad. The files go to a temporary directory that is
// removed afterwards.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "dmgraph/run.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "wad/wad_file.hpp"

int main(int argc, char** argv) {
    const std::string wadPath = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
    const std::string format = argc > 2 ? argv[2] : "gif";

    std::vector<std::string> names;
    {
        const doomtools::dmgraph::WadFile wad = doomtools::dmgraph::WadFile::open(wadPath, false);
        std::set<std::string> seen;
        for (std::size_t index = 0; index < wad.entries().size(); ++index) {
            // Upper case, as the game looks lumps up: a name is extracted once, as its last entry.
            const std::string name = doomtools::upperCase(wad.entries()[index].name);
            // A `\` in a name is a directory to the file system: such lumps need a directory
            // of their own and are left out here.
            if (name.find('\\') != std::string::npos || !seen.insert(name).second) continue;
            if (wad.find(name) != index) continue;
            const std::vector<std::uint8_t> data = wad.read(index);
            if (doomtools::dmgraph::lumpKindAt(wad, index, data)) names.push_back(name);
        }
    }

    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("extract_all_bench." + std::to_string(getpid()));
    std::filesystem::create_directory(directory);
    std::ostringstream out;
    std::ostringstream err;
    int failures = 0;
    const auto started = std::chrono::steady_clock::now();
    for (const std::string& name : names) {
        const std::vector<std::string> arguments = {name, "-e",
                                                    (directory / (name + "." + format)).string()};
        if (doomtools::dmgraph::runDmgraph(arguments, wadPath.c_str(), out, err) != 0) ++failures;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    std::filesystem::remove_all(directory);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%zu pictures to %s in %.3f s: %.0f pictures per second, %.3f ms each\n",
                names.size(), format.c_str(), elapsed.count(),
                static_cast<double>(names.size()) / elapsed.count(),
                1000 * elapsed.count() / static_cast<double>(names.size()));
    std::printf("peak memory %.1f MiB; %d failed\n", static_cast<double>(usage.ru_maxrss) / 1024,
                failures);
    if (failures != 0) std::fputs(err.str().c_str(), stderr);
    return failures == 0 ? 0 : 1;
}
