#include "exec/unread_input.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "exec/pseudo_terminal.hpp"

namespace doomtools::picbatch {
namespace {

TEST(UnreadInputTest, LineDisciplineTranslationsAreUndone) {
    struct Case {
        const char* name;
        tcflag_t inputFlags;
        tcflag_t localFlags;
        std::string queued;
        std::string typed;
    };
    const Case cases[] = {
        {"cr to nl", ICRNL, ICANON, "ab\n", "ab\r"},
        {"nl to cr", INLCR, ICANON, "x\r", "x\n"},
        {"both ways", ICRNL | INLCR, ICANON, "\n\r", "\r\n"},
        {"cr dropped", ICRNL | IGNCR, ICANON, "\n", "\n"},
        {"canonical end of file", 0, ICANON, std::string("a\0", 2), "a\x04"},
        {"raw input", 0, 0, std::string("a\0\n", 3), std::string("a\0\n", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        termios modes{};
        modes.c_iflag = c.inputFlags;
        modes.c_lflag = c.localFlags;
        modes.c_cc[VEOF] = 4;
        EXPECT_EQ(undoInputTranslation(c.queued, modes), c.typed);
    }
}

// The terminal echoes what it has taken in: once the echo is back, the keys are queued.
std::string echoOf(int master, std::size_t length) {
    std::string echo;
    while (echo.size() < length) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0) break;
        char buffer[64];
        ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        echo.append(buffer, static_cast<std::size_t>(got));
    }
    return echo;
}

TEST(UnreadInputTest, AHalfTypedLineComesBackAsTyped) {
    PseudoTerminal terminal = openPseudoTerminal(25, 80, nullptr);
    // The terminal's echo tells when it has taken the keys; a child's terminal starts without.
    termios modes{};
    ASSERT_EQ(::tcgetattr(terminal.slave.get(), &modes), 0);
    modes.c_lflag |= ECHO;
    ASSERT_EQ(::tcsetattr(terminal.slave.get(), TCSANOW, &modes), 0);
    const std::string keys =
        "ab\x7f"
        "c\rde\x04"
        "f";
    ASSERT_EQ(::write(terminal.master.get(), keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
    // a, b, erasing b, c, the line end, d, e, f
    const std::string echo = "ab\b \bc\r\ndef";
    ASSERT_EQ(echoOf(terminal.master.get(), echo.size()), echo);
    EXPECT_EQ(takeUnreadInput(terminal.slave.get()),
              "ac\rde\x04"
              "f");
}

}  // namespace
}  // namespace doomtools::picbatch
