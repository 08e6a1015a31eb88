#pragma once
// One run of the tool, from its arguments to its exit status.

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "dmgraph/show_terminal.hpp"

namespace doomtools::dmgraph {

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;  // bad input or a failed operation
inline constexpr int exitUsage = 2;    // a wrong command line

// The environment variables that name the WADs; null when unset.
struct WadVariables {
    // Implicit, so that a run that names no IWAD reads as the WAD alone.
    WadVariables(const char* wadValue = nullptr, const char* iwadValue = nullptr)
        : wad(wadValue), iwad(iwadValue) {}
    const char* wad;   // DMGRAPH_WAD: the WAD worked on
    const char* iwad;  // DMGRAPH_IWAD: the IWAD it is played with
};

// Writes the problem as the tool's one line: "dmgraph: " and the problem, escaped.
void tell(std::ostream& err, std::string_view problem);

struct InsertReport;
// What updates of the WAD have to tell, once it is updated: each warning told on `err`, each
// note a line of its own on `out`, escaped; `out` flushed, for its caller to check.
void tellReport(const InsertReport& report, std::ostream& out, std::ostream& err);

// The arguments after the program's name. Help, version, a list and an insert's note of a lump
// it added go to `out`; every problem and warning is one line on `err`. Silent otherwise.
// `terminal` tells --show what it draws on, asked only by --show: the process's own unless a
// test gives others.
int runDmgraph(std::span<const std::string> arguments, WadVariables variables, std::ostream& out,
               std::ostream& err,
               const std::function<TerminalFacts()>& terminal = processTerminalFacts);

}  // namespace doomtools::dmgraph
