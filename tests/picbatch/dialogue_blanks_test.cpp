// The blanks the dialogue writes to wipe what an answer left on its row. Each case types an
// answer that leaves more on the screen than the answer itself, and checks the whole row,
// its trailing blanks included, against a literal.

#include <gtest/gtest.h>

#include <string>

#include "picbatch/main_flow.hpp"
#include "tests/support/scripted_machine.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

// An 80-column row: the text, then blanks.
std::string fullRow(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
}

// The list name is written over the typed answer, followed by three blanks: blanks typed
// before the name are dropped from it, so the typed answer reached further than the name.
TEST(DialogueBlanksTest, TheListNameWipesAnAnswerUpToThreeColumnsLonger) {
    struct Case {
        const char* typed;
        const char* row11;
    };
    const Case cases[] = {
        {"A", "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? A.DIR"},
        // Seven blanks: the A stood in column 58, the last of the three blanks.
        {"       A", "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? A.DIR"},
        // Eight blanks: the A in column 59 is beyond them.
        {"        A", "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? A.DIR   A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        ScriptedMachine machine;
        Program program{machine};
        machine.thenType({key('E')});
        machine.thenType(line(""));
        machine.thenType(line(c.typed));
        EXPECT_THROW(runDialogue(program), ScriptExhausted);
        EXPECT_EQ(program.state.listName, "A.DIR");
        EXPECT_EQ(machine.console().rowText(11), fullRow(c.row11));
        EXPECT_EQ(machine.console().rowText(12), fullRow(""));
        EXPECT_EQ(machine.console().rowText(13), fullRow("(P)PM or (G)IF file format? _"));
    }
}

// Back at the first question, its two rows are blanked: what the directory question left
// there ("Redo from start" below a refused answer) is gone while the question waits.
TEST(DialogueBlanksTest, TheModeQuestionBlanksItsTwoRows) {
    ScriptedMachine machine;
    Program program{machine};
    machine.thenType({key('E')});
    machine.thenType(line("A,B"));
    machine.thenType(line("X"));
    EXPECT_THROW(runDialogue(program), ScriptExhausted);
    EXPECT_EQ(machine.console().rowText(9), fullRow("Are you (E)xtracting or (I)nserting? _"));
    EXPECT_EQ(machine.console().rowText(10), fullRow(""));
}

}  // namespace
}  // namespace doomtools::picbatch
