#pragma once
// Starting the built program on a pseudo-terminal, for the tests of the whole program.

#include <chrono>
#include <optional>

#include "tests/support/pty_program.hpp"

namespace doomtools::picbatch::test {

inline constexpr const char* modePrompt = "Are you (E)xtracting or (I)nserting? _";

inline PtyProgram::Options programOptions(int rows = 25, int columns = 80) {
    PtyProgram::Options options;
    options.arguments = {PICBATCH_BINARY};
    options.environment = {"TERM=xterm-256color"};
    options.unset = {"COMSPEC"};
    options.rows = rows;
    options.columns = columns;
    return options;
}

// The answers of an extraction to GIF with the suggested directory and list, no black
// background.
inline void answerExtractionToGif(PtyProgram& program) {
    for (const char* key : {"E", "\r", "\r", "g", "n"}) program.send(key);
}

// Keys typed before the program waits for its last key are thrown away, so keep pressing one
// until it has ended.
inline std::optional<int> pressKeysUntilExit(PtyProgram& program) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        program.send(" ");
        if (std::optional<int> status = program.waitForExit(100ms)) return status;
    }
    return std::nullopt;
}

}  // namespace doomtools::picbatch::test
