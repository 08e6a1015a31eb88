#pragma once
// What the program needs of the system before it can run tools, settled once at start: it
// becomes the reaper of everything its tools start, and it makes sure that it may open the
// descriptors a run takes.

#include <optional>
#include <string>

namespace doomtools::picbatch {

// Nothing when all is ready; otherwise why not, as one line naming the program.
std::optional<std::string> prepareToolRuns();

}  // namespace doomtools::picbatch
