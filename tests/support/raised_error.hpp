#pragma once
// The number of the run-time error a call raises, or noError when it returns; or the reason
// it gave, as one line.

#include <functional>
#include <string>

#include "base/run_error.hpp"

namespace doomtools::picbatch::test {

inline ErrorNumber raisedBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunError& error) {
        return error.number();
    }
    return noError;
}

// The reason's line ("subject: why"), empty when the call returns or says no reason.
inline std::string reasonRaisedBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunError& error) {
        return error.reason().line();
    }
    return {};
}

}  // namespace doomtools::picbatch::test
