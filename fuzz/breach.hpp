#pragma once
// What every fuzz target does when a property fails: say which and abort, so that libFuzzer
// keeps the input as a crash.

#include <cstdio>
#include <cstdlib>

namespace doomtools::picbatch::fuzz {

[[noreturn]] inline void breach(const char* what) {
    std::fprintf(stderr, "breach: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) breach(what);
}

}  // namespace doomtools::picbatch::fuzz
