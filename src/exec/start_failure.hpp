#pragma once
// A child command could not be set up, started or followed; carries the system's error code.
// Only the command runner sees it: it turns it into a numbered run-time error once the
// console is back.

namespace doomtools::picbatch {

struct StartFailure {
    int systemError;
};

}  // namespace doomtools::picbatch
