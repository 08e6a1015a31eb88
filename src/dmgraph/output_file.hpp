#pragma once
// Writing a picture file so that it is never seen half written.

#include <cstdint>
#include <span>
#include <string>

#include "base/beside_file.hpp"

namespace doomtools::dmgraph {

// Writes the bytes to a new temporary file in the target's directory, which then takes the
// name `hostPath` in one step (swapped with the file there, which is then removed, or renamed):
// the target holds either what it held before or all the bytes, even when the process is
// killed. A killed run leaves at most a leftover, which the next run's first write into the
// directory removes. A target that exists keeps its permission bits; a new one gets
// 0666 less the umask. On failure the temporary file is removed and std::system_error says
// which step failed. `calls` are replaceable for tests.
void writeFileReplacing(const std::string& hostPath, std::span<const std::uint8_t> bytes,
                        const BesideCalls& calls = {});

}  // namespace doomtools::dmgraph
