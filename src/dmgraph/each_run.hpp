#pragma once
// dmgraph --each LIST -e DIR and --each LIST -s DIR: every entry of a list extracted to, or
// inserted from, DIR/NAME.EXT in one run, with one read of the WAD's directory.

#include <iosfwd>

#include "dmgraph/command_line.hpp"
#include "dmgraph/run.hpp"

namespace doomtools::dmgraph {

// Each entry is extracted or inserted by the steps a single run takes, so that it fails,
// warns and notes as that run would; a failed entry is told in one line on `err`, its message
// after the entry's name, and the others go on. An insert of the whole list is one update of
// the WAD, made once every entry has been tried: a kill at any moment leaves the WAD as it
// was or with every entry that did not fail in (none of them with --all-or-nothing when one
// failed). The last line on `err` is the summary ("3,016 extracted, 0 failed"); with
// `progressShown`, a progress line on `err` is redrawn in place until then. exitSuccess when
// every entry went through; exitFailure when one failed, the list names none or the batch
// could not begin or end (told in one line, as a single run tells it).
int runEach(const Command& command, WadVariables variables, std::ostream& out, std::ostream& err,
            bool progressShown);

}  // namespace doomtools::dmgraph
