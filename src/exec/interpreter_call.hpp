#pragma once
// How a command text becomes a program started with its arguments: through the program
// named by COMSPEC when the environment has it, otherwise the command's first word itself.

#include <string>
#include <string_view>
#include <vector>

namespace doomtools::picbatch {

struct InterpreterCall {
    std::string program;                 // the file to start
    std::vector<std::string> arguments;  // the argument vector, the program's own name first
    bool searchPath = false;             // whether the program is a word to find on PATH
    bool operator==(const InterpreterCall&) const = default;
};

// The words of a DOS-form line: split at spaces and tabs, runs of them giving no empty words.
std::vector<std::string> wordsOf(std::string_view line);

// The value of the first entry that begins with exactly "COMSPEC=", or null.
const char* comspecIn(const char* const* environment);

// With COMSPEC: {COMSPEC, "/C", command}. Without: the words of the command as the argument
// vector, the first one the program to find on PATH; no shell comes in between, so every
// character of a word reaches the program as it is. Bytes 0 cannot travel in an argument
// and are left out.
InterpreterCall interpreterCallFor(std::string_view command, const char* const* environment);

}  // namespace doomtools::picbatch
