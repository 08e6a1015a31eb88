// The line editor: key scripts and the line and screen they leave.

#include <gtest/gtest.h>

#include "keys/line_editor.hpp"
#include "tests/keys/scripted_keys.hpp"
#include "tests/support/screen_text.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

void append(std::vector<Burst>& script, const char* characters) {
    for (const Burst& burst : slowly(characters)) script.push_back(burst);
}
void append(std::vector<Burst>& script, const std::string& characters) {
    append(script, characters.c_str());
}
void append(std::vector<Burst>& script, Key pressed) {
    script.emplace_back(pressed);
}
void append(std::vector<Burst>& script, Burst burst) {
    script.push_back(std::move(burst));
}

template <class... Parts>
std::vector<Burst> script(const Parts&... parts) {
    std::vector<Burst> keys;
    (append(keys, parts), ...);
    return keys;
}

constexpr char ctrl(char letter) {
    return static_cast<char>(letter - '@');
}

struct EditCase {
    const char* name;
    std::vector<Burst> keys;  // Enter follows
    std::string text;
    int beeps = 0;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class EditTest : public testing::TestWithParam<EditCase> {};

// Every case runs on one row and across the right edge: the screen must show exactly the
// text wherever it wraps, with erased characters blanked.
TEST_P(EditTest, GivesLineAndShowsIt) {
    const EditCase& c = GetParam();
    for (int column : {10, 78}) {
        SCOPED_TRACE(testing::Message() << "start column " << column);
        Console console;
        console.selectTextMode();
        console.positionCursor(5, column);
        ScriptedKeys keys;
        keys.add(c.keys);
        keys.add(enterKey);
        EXPECT_EQ(readLine(console, keys), c.text);
        EXPECT_TRUE(keys.finished());
        EXPECT_EQ(console.takeBeeps(), c.beeps);
        EXPECT_EQ(screenOf(console), screenWith({{5, column, c.text}}));
        EXPECT_FALSE(console.cursorVisible());
    }
}

const EditCase editCases[] = {
    {"typed", script("C:\\DOOM\\DOOMPIC"), "C:\\DOOM\\DOOMPIC"},
    {"homeThenOverwrite", script("abc", homeKey, "X"), "Xbc"},
    {"insThenInsert", script("abc", homeKey, "X", insKey, "Y"), "XYbc"},
    {"backspaceAtStartDeletesUnderCursor", script("abc", homeKey, backspaceKey), "bc"},
    {"backspaceInside", script("abc", leftKey, backspaceKey), "ac"},
    {"backspaceOnEmptyLine", script(backspaceKey, "a"), "a"},
    {"rightAtEndAddsSpace", script("ab", rightKey), "ab "},
    {"rightInside", script("abc", homeKey, rightKey, "X"), "aXc"},
    {"leftAtStartDoesNothing", script(leftKey, "a"), "a"},
    {"escErasesShownText", script("abcdef", escKey, "d"), "d"},
    {"delUnderCursor", script("abc", homeKey, delKey), "bc"},
    {"delAtEndDoesNothing", script("abc", delKey), "abc"},
    {"ctrlEndErasesToEnd", script("abcdef", homeKey, rightKey, rightKey, ctrlEndKey), "ab"},
    {"wordLeftFromEnd", script("one two", ctrlLeftKey, "X"), "one Xwo"},
    {"wordLeftOverTrailingBlanks", script("one two  ", ctrlLeftKey, "X"), "one Xwo  "},
    {"wordLeftInsideWord", script("hello", leftKey, leftKey, ctrlLeftKey, "X"), "Xello"},
    {"wordRightToNextWord", script("one two", homeKey, ctrlRightKey, "X"), "one Xwo"},
    {"wordRightOverPunctuation", script("a--b", homeKey, ctrlRightKey, "X"), "a--X"},
    {"wordRightToEnd", script("one", homeKey, ctrlRightKey, "X"), "oneX"},
    {"endKey", script("abc", homeKey, endKey, "d"), "abcd"},
    {"tabToMultipleOfEight", script("ab", tabKey, "c"), "ab      c"},
    {"tabAtMultipleOfEight", script("abcdefgh", tabKey, "x"), "abcdefgh        x"},
    {"enterWhereverTheIndexIs", script("abc", homeKey), "abc"},
    {"deleteCode127Stored", script(key('\x7f')), "\x7f"},
    // The Ctrl equivalents.
    {"ctrlUErases", script("abc", key(ctrl('U')), "d"), "d"},
    {"ctrlRightBracketIsLeft", script("abc", key(ctrl(']')), "X"), "abX"},
    {"ctrlBackslashIsRight", script("abc", homeKey, key(ctrl('\\')), "X"), "aXc"},
    {"ctrlKIsHome", script("abc", key(ctrl('K')), "X"), "Xbc"},
    {"ctrlNIsEnd", script("abc", homeKey, key(ctrl('N')), "d"), "abcd"},
    {"ctrlEIsCtrlEnd", script("abc", homeKey, rightKey, key(ctrl('E'))), "a"},
    {"ctrlBIsWordLeft", script("one two", key(ctrl('B')), "X"), "one Xwo"},
    {"ctrlFIsWordRight", script("one two", homeKey, key(ctrl('F')), "X"), "one Xwo"},
    {"ctrlRIsIns", script("abc", homeKey, key(ctrl('R')), "Z"), "Zabc"},
    {"ctrlJDoesNothing", script("ab", key(ctrl('J')), "c"), "abc"},
    // Which keys switch insert mode off and which keep it.
    {"homeSwitchesInsertOff", script("abc", insKey, homeKey, "Z"), "Zbc"},
    {"rightSwitchesInsertOff", script("abc", homeKey, insKey, rightKey, "Z"), "aZc"},
    {"ctrlJSwitchesInsertOff", script("abc", homeKey, insKey, key(ctrl('J')), "Z"), "Zbc"},
    {"escSwitchesInsertOff", script("abc", insKey, escKey, "xy", homeKey, "Z"), "Zy"},
    {"backspaceKeepsInsert", script("abc", leftKey, insKey, backspaceKey, "Z"), "aZc"},
    {"delKeepsInsert", script("abc", homeKey, insKey, delKey, "Z"), "Zbc"},
    {"tabKeepsInsertAndInserts", script("abc", homeKey, insKey, tabKey), "        abc"},
    {"insTwiceIsOverwrite", script("abc", homeKey, insKey, insKey, "Z"), "Zbc"},
    {"refusedKeyKeepsInsert", script("abc", homeKey, insKey, extended(72), "Z"), "Zabc", 1},
    {"ignoredKeyKeepsInsert", script("abc", homeKey, insKey, extended(59), "Z"), "Zabc"},
    // Ctrl letters that are characters are stored and shown as glyphs.
    {"ctrlCharactersStored",
     script(key(ctrl('A')), key(ctrl('D')), key(ctrl('O')), key(ctrl('P')), key(ctrl('Q')),
            key(ctrl('S')), key(ctrl('V')), key(ctrl('W')), key(ctrl('X')), key(ctrl('Y')),
            key(ctrl('Z'))),
     "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
    {"refusedWithBeep",
     script("a", extended(72), extended(80), extended(73), extended(81), extended(119),
            extended(132), extended(118), extended(114), extended(15), extended(30), extended(120),
            extended(84), extended(138), extended(3), key(ctrl('G')), key(ctrl('L')), key('\x1e'),
            key('\x1f'), unmappableKey),
     "a", 19},
    {"ignoredSilently",
     script("a", extended(59), extended(68), extended(133), extended(134), extended(200),
            extended(1)),
     "a"},
};

INSTANTIATE_TEST_SUITE_P(Keys, EditTest, testing::ValuesIn(editCases),
                         [](const auto& row) { return std::string(row.param.name); });

class LineEditorTest : public testing::Test {
  protected:
    LineEditorTest() { console.selectTextMode(); }
    Text type(const std::vector<Burst>& bursts) {
        keys.add(bursts);
        keys.add(enterKey);
        return readLine(console, keys);
    }
    Console console;
    ScriptedKeys keys;
};

TEST_F(LineEditorTest, CursorShapeFollowsInsertFlag) {
    std::vector<CursorShape> shapes;
    keys.onWait = [&] {
        EXPECT_TRUE(console.cursorVisible());
        shapes.push_back(console.cursorShape());
    };
    type(script("a", insKey, "b", homeKey));
    using enum CursorShape;
    EXPECT_EQ(shapes, (std::vector{underline, underline, halfBlock, halfBlock, underline}));
    EXPECT_FALSE(console.cursorVisible());
}

TEST_F(LineEditorTest, LineHoldsAtMost255Characters) {
    EXPECT_EQ(type(script(std::string(256, 'a'))), std::string(255, 'a'));
    EXPECT_EQ(console.takeBeeps(), 1);

    console.positionCursor(10, 1);
    std::string full(255, 'a');
    full[0] = 'b';  // overwriting a full line is fine, inserting into it is not
    EXPECT_EQ(type(script(std::string(255, 'a'), homeKey, "b", insKey, "c", endKey, rightKey)),
              full);
    EXPECT_EQ(console.takeBeeps(), 2);
}

TEST_F(LineEditorTest, TypedAheadKeysGoInGroupsOfSixteen) {
    EXPECT_EQ(type({typedAhead("abcdefghijklmnopqrst")}), "abcdefghijklmnopqrst");
    EXPECT_EQ(console.takeBeeps(), 0);

    // At 240 the first group of 16 would overflow and goes whole; the next 4 fit.
    console.positionCursor(10, 1);
    EXPECT_EQ(type(script(std::string(240, 'a'), typedAhead("bcdefghijklmnopqrstu"))),
              std::string(240, 'a') + "rstu");
    EXPECT_EQ(console.takeBeeps(), 1);

    console.positionCursor(16, 1);
    EXPECT_EQ(type({Burst({key('a'), key('b'), leftKey, key('c'), key('d')})}), "acd");
}

TEST_F(LineEditorTest, PromptEndingInColumn80StartsOnNextRow) {
    console.writeRaw(std::string(80, '>'));
    EXPECT_EQ(console.column(), 81);
    std::vector<std::pair<int, int>> cursor;
    keys.onWait = [&] { cursor.emplace_back(console.row(), console.column()); };
    EXPECT_EQ(type(script("ab")), "ab");
    EXPECT_EQ(cursor.front(), std::pair(2, 1));
    EXPECT_EQ(screenOf(console), screenWith({{1, 1, std::string(80, '>') + "ab"}}));
    EXPECT_EQ(console.row(), 2);
    EXPECT_EQ(console.column(), 3);
}

TEST_F(LineEditorTest, PendingWrapOnRow24ScrollsBeforeTyping) {
    console.positionCursor(24, 1);
    console.writeRaw(std::string(80, '>'));
    type(script("ab"));
    EXPECT_EQ(screenOf(console), screenWith({{23, 1, std::string(80, '>') + "ab"}}));
    EXPECT_EQ(console.row(), 24);
    EXPECT_EQ(console.column(), 3);
}

TEST(LineScrollTest, LineScrollsWithTheWindow) {
    // Typed one by one the cursor scrolls the window; typed ahead, the echo of one group does.
    std::string typed = "abcdefghijklmnopqrst";
    for (const std::vector<Burst>& keys : {slowly(typed), std::vector<Burst>{typedAhead(typed)}}) {
        Console console;
        console.selectTextMode();
        console.positionCursor(24, 70);
        ScriptedKeys script;
        script.add(keys);
        script.add({homeKey, key('X'), enterKey});
        EXPECT_EQ(readLine(console, script), "X" + typed.substr(1));
        EXPECT_EQ(screenOf(console), screenWith({{23, 70, "X" + typed.substr(1)}}));
        EXPECT_EQ(console.row(), 23);
        EXPECT_EQ(console.column(), 71);
        EXPECT_EQ(console.takeScrollLog().events.at(0).count, 1);
    }
}

TEST_F(LineEditorTest, InsertPushesLineAcrossTheBottom) {
    console.positionCursor(24, 75);
    EXPECT_EQ(type(script("abcde", homeKey, insKey, "XY")), "XYabcde");
    EXPECT_EQ(screenOf(console), screenWith({{23, 75, "XYabcde"}}));
    EXPECT_EQ(console.row(), 23);
    EXPECT_EQ(console.column(), 77);
}

TEST_F(LineEditorTest, TextEndingInColumn80LeavesCursorOnNextRow) {
    console.positionCursor(24, 71);
    type(script("0123456789"));
    EXPECT_EQ(screenOf(console), screenWith({{23, 71, "0123456789"}}));
    EXPECT_EQ(console.row(), 24);
    EXPECT_EQ(console.column(), 1);
}

TEST_F(LineEditorTest, EnterLeavesPrintPositionAtTheCursor) {
    console.positionCursor(5, 78);
    EXPECT_EQ(type(script("abcd", leftKey, leftKey)), "abcd");
    EXPECT_EQ(console.row(), 5);
    EXPECT_EQ(console.column(), 80);
}

TEST_F(LineEditorTest, CtrlCGoesToTheEndThenBreaks) {
    console.positionCursor(3, 5);
    keys.add(script("abc", homeKey, key(ctrl('C'))));
    EXPECT_THROW(readLine(console, keys), BreakTaken);
    EXPECT_EQ(console.row(), 3);
    EXPECT_EQ(console.column(), 8);
}

TEST_F(LineEditorTest, CtrlTTogglesKeyLineAndKeepsInsert) {
    EXPECT_EQ(type(script("abc", homeKey, insKey, key(ctrl('T')), "Z")), "Zabc");
    EXPECT_TRUE(console.keyLineShown());
    EXPECT_EQ(console.rowText(25).substr(0, 10), "1       2 ");
    type(script(key(ctrl('T'))));
    EXPECT_FALSE(console.keyLineShown());
}

TEST_F(LineEditorTest, PrinterGetsOnlyTheAcceptedLine) {
    std::string printed;
    console.setPrinter([&](std::string_view text) { printed += text; });
    console.setPrinterEcho(true);
    type(script("ab", backspaceKey, "c", escKey, "xy"));
    EXPECT_EQ(printed, "xy");
}

}  // namespace
}  // namespace doomtools::picbatch
