#include "picbatch/program.hpp"

namespace picbatch {

void busyPause(Program& program, std::chrono::milliseconds length) {
    program.machine.pauseFor(length);
}

}  // namespace picbatch
