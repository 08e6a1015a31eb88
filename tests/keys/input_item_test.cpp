// The typed answer: prompt, line, one item, and "Redo from start" until the line holds one.

#include <gtest/gtest.h>

#include "keys/line_editor.hpp"
#include "tests/keys/scripted_keys.hpp"
#include "tests/support/screen_text.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

const std::string listPrompt = "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? ";
// 49 characters; with the "? " that dirOptions adds, the line is 51 long, so an empty answer
// leaves the cursor in column 52.
const std::string dirPrompt = "Image destination directory (EX: C:\\DOOM\\DOOMPIC)";
constexpr InputOptions listOptions{false, false};
// The first flag adds "? " after the prompt; the second keeps the cursor behind the typed text
// when Enter is pressed. Without the second, Enter moves down a row, and the redo message then
// leaves one more row empty: asked in row 11, refused in row 13.
constexpr InputOptions dirOptions{true, true};

struct InputCase {
    const char* name;
    int row;
    int column;
    std::string before;  // printed by the caller just before, as the directory question does
    std::string prompt;
    InputOptions options;
    std::vector<std::string> lines;  // each typed and ended with Enter
    std::string value;
    // Row, column and text of everything expected on the screen; text that passes column 80 goes
    // on in the next row.
    std::vector<Placement> screen;
    // Where the cursor rests after the accepted line. A prompt of eight characters from column 75
    // puts six in row 1 and two in row 2, so "ab" takes columns 3 and 4 and the cursor ends in
    // column 5.
    int endRow;
    int endColumn;
};

void typeLines(ScriptedKeys& keys, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        keys.add(slowly(line));
        keys.add(enterKey);
    }
}

// GoogleTest finds this by argument type and prints the name in place of the bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.name;
}

class InputItemTest : public testing::TestWithParam<InputCase> {};

TEST_P(InputItemTest, AsksUntilOneItem) {
    const InputCase& c = GetParam();
    Console console;
    console.selectTextMode();
    console.positionCursor(c.row, c.column);
    // This text is not part of the prompt handed to inputItem, so a redo repeats only the "? " in
    // the directory case.
    console.write(c.before);
    ScriptedKeys keys;
    typeLines(keys, c.lines);
    EXPECT_EQ(inputItem(console, keys, c.prompt, c.options), c.value);
    // Keys left over would mean that a line meant to be refused was accepted.
    EXPECT_TRUE(keys.finished());
    EXPECT_EQ(screenOf(console), screenWith(c.screen));
    EXPECT_EQ(console.row(), c.endRow);
    EXPECT_EQ(console.column(), c.endColumn);
}

// clang-format off
const InputCase inputCases[] = {
    {"listRedoLeavesEmptyLine", 11, 1, "", listPrompt, listOptions, {"A,B", "WAD"}, "WAD",
     {{11, 1, listPrompt + "A,B"}, {13, 1, "Redo from start"}, {14, 1, listPrompt + "WAD"}},
     15, 1},
    {"directoryRedoDirectlyBelow", 9, 1, dirPrompt, "", dirOptions, {"A,B", "C:\\X"}, "C:\\X",
     {{9, 1, dirPrompt + "? A,B"}, {10, 1, "Redo from start"}, {11, 1, "? C:\\X"}}, 11, 7},
    {"directoryEmptyStaysOnLine", 9, 1, dirPrompt, "", dirOptions, {""}, "",
     {{9, 1, dirPrompt + "? "}}, 9, 52},
    {"blanksOnlyAreEmpty", 11, 1, "", listPrompt, listOptions, {"   "}, "",
     {{11, 1, listPrompt}}, 12, 1},
    {"blanksAroundTrimmed", 11, 1, "", listPrompt, listOptions, {"  C:\\DOOM\\DOOMPIC   "},
     "C:\\DOOM\\DOOMPIC", {{11, 1, listPrompt + "  C:\\DOOM\\DOOMPIC"}}, 12, 1},
    {"quotedCommaKept", 11, 1, "", listPrompt, listOptions, {"\"A,B\""}, "A,B",
     {{11, 1, listPrompt + "\"A,B\""}}, 12, 1},
    {"textAfterQuoteRefused", 1, 1, "", "? ", listOptions, {"\"AB\" CD", "x"}, "x",
     {{1, 1, "? \"AB\" CD"}, {3, 1, "Redo from start"}, {4, 1, "? x"}}, 5, 1},
    {"unclosedQuoteAccepted", 1, 1, "", "? ", listOptions, {"\"AB"}, "AB",
     {{1, 1, "? \"AB"}}, 2, 1},
    {"promptEndingInColumn80", 1, 1, "", std::string(80, '>'), listOptions, {"ab"}, "ab",
     {{1, 1, std::string(80, '>') + "ab"}}, 3, 1},
    {"questionMarkEndingInColumn80", 1, 1, "", std::string(78, '>'), dirOptions, {"ab"}, "ab",
     {{1, 1, std::string(78, '>') + "? ab"}}, 2, 3},
    {"promptWrapsWithoutMovingFirst", 1, 75, "", "12345678", {false, true}, {"ab"}, "ab",
     {{1, 75, "12345678ab"}}, 2, 5},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Answers, InputItemTest, testing::ValuesIn(inputCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(InputItemPrinterTest, PrinterGetsPromptLineAndRedo) {
    Console console;
    console.selectTextMode();
    std::string printed;
    console.setPrinter([&](std::string_view text) { printed += text; });
    console.setPrinterEcho(true);
    ScriptedKeys keys;
    typeLines(keys, {"a,b", "c"});
    EXPECT_EQ(inputItem(console, keys, "Name? ", listOptions), "c");
    // The refused line ends with one line break and the redo message starts with another, which
    // gives the printer the same empty line as the screen.
    EXPECT_EQ(printed, "Name? a,b\r\n\r\nRedo from start\r\nName? c\r\n");
}

}  // namespace
}  // namespace doomtools::picbatch
