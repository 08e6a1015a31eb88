#include "picbatch/trap.hpp"

namespace doomtools::picbatch {

bool isMessageOnlyCondition(ErrorNumber number) {
    return number >= requiresDos210 && number <= farHeapCorrupt;
}

TrapTarget trapError(TrapState& trap, ErrorNumber number) {
    // A handler already running, a fatal condition or nothing armed: the error is reported.
    if (isMessageOnlyCondition(number) || trap.inHandler || number > 255 ||
        trap.armed == TrapTarget::none) {
        trap.inHandler = false;
        return TrapTarget::none;
    }
    trap.inHandler = true;
    return trap.armed;
}

}  // namespace doomtools::picbatch
