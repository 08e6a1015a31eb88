#pragma once
// Which handler takes over when a service fails.

#include "base/run_error.hpp"

namespace doomtools::picbatch {

enum class TrapTarget { none, fileError, endOfList };

struct TrapState {
    TrapTarget armed = TrapTarget::none;
    bool inHandler = false;
    // Why the error the running handler took was raised, when the failing service said: the
    // handler shows it below its own text.
    FailureReason reason = {};
};

// Arming replaces whatever handler was armed before.
inline void armTrap(TrapState& trap, TrapTarget target) {
    trap.armed = target;
}

bool isMessageOnlyCondition(ErrorNumber number);

// Applies the trap decision to a raised error. Returns the handler that takes over (and marks
// it running), or none when the error ends the program.
TrapTarget trapError(TrapState& trap, ErrorNumber number);

}  // namespace doomtools::picbatch
