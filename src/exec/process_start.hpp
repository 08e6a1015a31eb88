#pragma once
// Starts a program in a process of its own, as a child command is started: it leads a new
// session whose controlling terminal is the named one, which is also its standard input,
// output and error; it gets no other descriptor of the program, every signal at its default
// and none blocked.

#include <sys/types.h>

namespace doomtools::picbatch {

struct ProcessStart {
    const char* program;       // a path; no search is made for it
    char* const* arguments;    // ends with a null pointer
    char* const* environment;  // the same
    const char* terminal;      // the terminal's name
};

// Returns once the program runs (its exec succeeded). Throws StartFailure with the reason
// when the process could not be made or the program not started, with nothing left behind.
pid_t startProcess(const ProcessStart& start);

}  // namespace doomtools::picbatch
