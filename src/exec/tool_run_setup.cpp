#include "exec/tool_run_setup.hpp"

#include <dirent.h>
#include <sys/resource.h>

#include <cstring>

#include "exec/descendants.hpp"

namespace doomtools::picbatch {
namespace {

// Open at once during a run besides those already open at start: the signal pipe (2), the
// list file, the printer, the tool's terminal (2), the descriptor that tells the tool's end,
// and a look at /proc for what the tool left (2).
constexpr long descriptorsForARun = 9;

long openDescriptors() {
    DIR* listing = ::opendir("/proc/self/fd");
    // Without /proc, the standard three.
    if (listing == nullptr) return 3;
    long count = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(listing);
    // The directory being read is one of them.
    return count == 0 ? 3 : count - 1;
}

}  // namespace

std::optional<std::string> prepareToolRuns() {
    if (const int error = becomeReaperOfDescendants(); error != 0) {
        return "picbatch: cannot become the reaper of what its tools start: " +
               std::string(std::strerror(error));
    }
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    const long needed = openDescriptors() + descriptorsForARun;
    if (static_cast<rlim_t>(needed) > files.rlim_cur) {
        return "picbatch: too few file descriptors: it needs " + std::to_string(needed) +
               " and may open " + std::to_string(files.rlim_cur) + " (ulimit -n)";
    }
    return std::nullopt;
}

}  // namespace doomtools::picbatch
