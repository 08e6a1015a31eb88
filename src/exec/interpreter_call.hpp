#pragma once
// How a command text becomes a program started with its arguments: through the program
// named by COMSPEC when the environment has it, otherwise through /bin/sh.

#include <string>
#include <string_view>
#include <vector>

namespace picbatch {

struct InterpreterCall {
    std::string program;                 // the file to start
    std::vector<std::string> arguments;  // the argument vector, the program's own name first
    bool operator==(const InterpreterCall&) const = default;
};

// The words of a DOS-form line: split at spaces and tabs, runs of them giving no empty words.
std::vector<std::string> wordsOf(std::string_view line);

// The word in single quotes for /bin/sh, so that the shell takes every character literally.
std::string quotedForShell(std::string_view word);

// The value of the first entry that begins with exactly "COMSPEC=", or null.
const char* comspecIn(const char* const* environment);

// With COMSPEC: {COMSPEC, "/C", command}. Without: /bin/sh -c with each word of the command
// quoted, behind an exec so that only an outside program can run, never a shell builtin.
// Bytes 0 cannot travel in an argument and are left out.
InterpreterCall interpreterCallFor(std::string_view command, const char* const* environment);

}  // namespace picbatch
