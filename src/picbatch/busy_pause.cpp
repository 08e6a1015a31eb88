#include "picbatch/program.hpp"

namespace doomtools::picbatch {

void busyPause(Program& program, std::chrono::milliseconds length) {
    program.machine.pauseFor(length);
}

}  // namespace doomtools::picbatch
