#pragma once
// The number of the run-time error a call raises, or noError when it returns.

#include <functional>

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

}  // namespace doomtools::picbatch::test
