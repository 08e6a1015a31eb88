#include "picbatch/program.hpp"

namespace picbatch {

void busyPause(Program& program, float limit, std::chrono::milliseconds length) {
    program.state.delayCounter = 1;
    program.machine.pauseFor(length);
    // The counter ends one above the limit, as a count through every value would leave it.
    program.state.delayCounter = limit + 1;
}

}  // namespace picbatch
