#pragma once
// One run of the tool, from its arguments to its exit status.

#include <iosfwd>
#include <span>
#include <string>

namespace doomtools::dmgraph {

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;  // bad input or a failed operation
inline constexpr int exitUsage = 2;    // a wrong command line

// The arguments after the program's name; `wadVariable` is DMGRAPH_WAD's value, null when
// unset. Help and version go to `out`; every problem is one line on `err`. Silent on success
// otherwise.
int runDmgraph(std::span<const std::string> arguments, const char* wadVariable, std::ostream& out,
               std::ostream& err);

}  // namespace doomtools::dmgraph
