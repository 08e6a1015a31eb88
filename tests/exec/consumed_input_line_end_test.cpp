// Which keys end a line in the child's terminal: each of the terminal's line-end keys lets
// the tool read what stands before it, so only what follows the last one is unread.

#include <termios.h>

#include <gtest/gtest.h>

#include <string>

#include "exec/consumed_input_echo.hpp"

namespace doomtools::picbatch {
namespace {

TEST(ConsumedInputLineEndTest, EachLineEndKeyEndsALine) {
    termios modes{};
    modes.c_lflag = ICANON;
    modes.c_cc[VEOF] = 0x04;
    modes.c_cc[VEOL] = 0x0f;
    modes.c_cc[VEOL2] = 0x17;
    struct Case {
        const char* name;
        std::string keys;
        std::size_t unfinished;
    };
    const Case cases[] = {
        {"line feed", "ab\ncd", 2},
        {"end of file",
         "ab\x04"
         "cd",
         2},
        {"end of line",
         "ab\x0f"
         "cd",
         2},
        {"second end of line",
         "ab\x17"
         "cd",
         2},
        // Without ICRNL a return is an ordinary key.
        {"return", "ab\rcd", 5},
        {"no line end", "abcd", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unfinishedLineLength(c.keys, modes), c.unfinished);
    }
}

// A slot switched off is no key at all, not the byte that marks it off.
TEST(ConsumedInputLineEndTest, ADisabledSlotEndsNothing) {
    termios modes{};
    modes.c_lflag = ICANON;
    modes.c_cc[VEOF] = _POSIX_VDISABLE;
    modes.c_cc[VEOL] = _POSIX_VDISABLE;
    modes.c_cc[VEOL2] = _POSIX_VDISABLE;
    const std::string keys("ab\0cd", 5);
    EXPECT_EQ(unfinishedLineLength(keys, modes), 5u);
}

}  // namespace
}  // namespace doomtools::picbatch
