// The real terminal's marks taken off the keys that go to a child command, and put back on
// the keys it leaves unread.

#include "keys/break_marks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doomtools::picbatch {
namespace {

struct Case {
    const char* name;
    std::vector<std::string> pieces;  // as the terminal delivered them
    std::string typed;                // all that reaches the child
    std::string stillHeld;            // a mark not finished by the last piece
};

TEST(BreakMarksTest, MarksComeOffWhereverThePiecesEnd) {
    const Case cases[] = {
        {"plain bytes", {"abc"}, "abc", ""},
        {"a doubled FF",
         {"a\xff\xff"
          "b"},
         "a\xff"
         "b",
         ""},
        {"a break condition",
         {std::string("a\xff\0\0b", 5)},
         "a\x03"
         "b",
         ""},
        {"a byte received in error", {std::string("a\xff\0xb", 5)}, "ab", ""},
        {"a lone FF",
         {"\xff"
          "a"},
         "\xff"
         "a",
         ""},
        {"a doubled FF cut in two",
         {"a\xff",
          "\xff"
          "b"},
         "a\xff"
         "b",
         ""},
        {"a break cut after FF", {"\xff", std::string("\0\0", 2)}, "\x03", ""},
        {"a break cut after FF 00", {std::string("\xff\0", 2), std::string("\0", 1)}, "\x03", ""},
        {"a mark still open", {"a\xff"}, "a", "\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BreakMarkRemover remover;
        std::string typed;
        for (const std::string& piece : c.pieces) typed += remover.remove(piece);
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(remover.heldSize(), c.stillHeld.size());
        EXPECT_EQ(remover.takeHeld(), c.stillHeld);
        EXPECT_EQ(remover.heldSize(), 0u);
    }
}

TEST(BreakMarksTest, UnreadKeysGoBackMarkedAsTheTerminalMarksThem) {
    EXPECT_EQ(markLikeTheTerminal("a\xff"
                                  "b\xff"),
              "a\xff\xff"
              "b\xff\xff");
    EXPECT_EQ(markLikeTheTerminal("plain"), "plain");
}

}  // namespace
}  // namespace doomtools::picbatch
