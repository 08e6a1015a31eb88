// What --show learns of its terminal: the width of the first descriptor that is a terminal,
// else COLUMNS, else 80; and the locale's character set from the environment.

#include "dmgraph/show_terminal.hpp"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/unique_fd.hpp"

namespace doomtools::dmgraph {
namespace {

// A pseudo-terminal of `columns` columns. Its controlling side is kept open too: without it,
// the terminal side is hung up and tells no size.
struct Pty {
    UniqueFd controller;
    UniqueFd terminal;
    int get() const { return terminal.get(); }
};
Pty terminalOfWidth(int columns) {
    int controller = -1;
    int terminal = -1;
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    EXPECT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, &size), 0);
    return {UniqueFd(controller), UniqueFd(terminal)};
}

TEST(TerminalColumns, FirstTerminalThenColumnsThenEighty) {
    Pty wide = terminalOfWidth(123);
    Pty narrow = terminalOfWidth(40);
    Pty unsized = terminalOfWidth(0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    UniqueFd reading(pipeEnds[0]);
    UniqueFd writing(pipeEnds[1]);
    const int pipe = writing.get();

    const struct {
        const char* label;
        std::initializer_list<int> descriptors;
        const char* columns;
        int expected;
    } cases[] = {
        {"a terminal", {wide.get()}, "97", 123},
        {"the first terminal", {narrow.get(), wide.get()}, nullptr, 40},
        {"past a pipe", {pipe, wide.get()}, nullptr, 123},
        {"past a closed descriptor", {-1, narrow.get()}, nullptr, 40},
        {"past a terminal nobody sized", {unsized.get(), narrow.get()}, nullptr, 40},
        {"COLUMNS without a terminal", {pipe, -1}, "97", 97},
        {"COLUMNS past an unsized terminal", {unsized.get()}, "132", 132},
        {"no terminal, no COLUMNS", {pipe}, nullptr, 80},
        {"COLUMNS not a number", {pipe}, "wide", 80},
        {"COLUMNS with more after the number", {pipe}, "97x", 80},
        {"COLUMNS zero", {pipe}, "0", 80},
        {"COLUMNS negative", {pipe}, "-5", 80},
        {"COLUMNS empty", {}, "", 80},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalColumns(c.descriptors, c.columns), c.expected) << c.label;
    }
}

// The environment's locale is read without changing the process's own.
TEST(TerminalFacts, CodesetOfTheEnvironmentsLocale) {
    const char* saved = std::getenv("LC_ALL");
    std::string kept = saved != nullptr ? saved : "";
    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_TRUE(isUtf8(processTerminalFacts().codeset)) << processTerminalFacts().codeset;
    ::setenv("LC_ALL", "C", 1);
    EXPECT_FALSE(isUtf8(processTerminalFacts().codeset)) << processTerminalFacts().codeset;
    if (saved != nullptr) {
        ::setenv("LC_ALL", kept.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
