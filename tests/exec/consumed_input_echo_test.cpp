#include "exec/consumed_input_echo.hpp"

#include <termios.h>

#include <gtest/gtest.h>

#include <string>

namespace doomtools::picbatch {
namespace {

termios usualModes() {
    termios modes{};
    modes.c_iflag = ICRNL;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_lflag = ICANON | ISIG | ECHOCTL | ECHOE;
    modes.c_cc[VERASE] = 0x7f;
    modes.c_cc[VEOF] = 4;
    modes.c_cc[VINTR] = 3;
    modes.c_cc[VQUIT] = 0x1c;
    modes.c_cc[VSUSP] = 0x1a;
    return modes;
}

TEST(ConsumedInputEchoTest, ReadKeysAreEchoedAsTheTerminalWould) {
    struct Case {
        const char* name;
        tcflag_t dropLocal;
        tcflag_t dropOutput;
        std::string keys;
        std::string echo;
    };
    const Case cases[] = {
        {"printable", 0, 0, "abc", "abc"},
        {"return as a line end", 0, 0, "ab\r", "ab\r\n"},
        {"line end without output processing", 0, OPOST, "a\r", "a\n"},
        {"control keys as carets", 0, 0, "\x1b[A\x01", "^[[A^A"},
        {"an erase rubs out", 0, 0,
         "ab\x7f\x7f\x7f"
         "c\r",
         "ab\b \b\b \bc\r\n"},
        {"an erase as a key without ECHOE", ECHOE, 0, "a\x7f", "a^?"},
        {"tab as it is", 0, 0, "\t", "\t"},
        {"control keys raw without ECHOCTL", ECHOCTL, 0, "\x1b", "\x1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        termios modes = usualModes();
        modes.c_lflag &= ~c.dropLocal;
        modes.c_oflag &= ~c.dropOutput;
        EXPECT_EQ(echoOf(c.keys, modes), c.echo);
    }
}

TEST(ConsumedInputEchoTest, OnlyFinishedLinesCountAsReadable) {
    struct Case {
        const char* name;
        std::string keys;
        std::size_t unfinished;
    };
    const Case cases[] = {
        {"a halt key", "x", 1},
        {"an arrow key", "\x1b[A", 3},
        {"a finished line", "hello\r", 0},
        {"a line and a half", "ab\rcd", 2},
        {"end of file ends a line", "ab\x04", 0},
        {"a signal key is taken at once", "ab\x03", 0},
        {"nothing", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unfinishedLineLength(c.keys, usualModes()), c.unfinished);
    }
}

TEST(ConsumedInputEchoTest, ASignalKeyTakesWhatStoodBeforeItUnread) {
    struct Case {
        const char* name;
        tcflag_t addLocal;
        tcflag_t dropLocal;
        std::string taken;
        std::size_t read;
    };
    const Case cases[] = {
        {"Ctrl-Alt-C", 0, 0, "\x1b\x03", 1},
        {"keys after the break", 0, 0,
         "ab\x03"
         "cd",
         3},
        {"the last of two signal keys", 0, 0, "a\x03b\x1c", 1},
        {"no signal key", 0, 0, "abc", 3},
        {"a queue kept by NOFLSH", NOFLSH, 0, "\x1b\x03", 2},
        {"no signals without ISIG", 0, ISIG, "\x1b\x03", 2},
        {"nothing", 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        termios modes = usualModes();
        modes.c_lflag |= c.addLocal;
        modes.c_lflag &= ~c.dropLocal;
        EXPECT_EQ(readPastSignalKeys(c.taken, modes), c.read);
    }
}

}  // namespace
}  // namespace doomtools::picbatch
