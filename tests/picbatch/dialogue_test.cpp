/*
 * Runs the question dialogue against a scripted machine and checks three results of each run: the
 * outcome, the answers left in the program's state, and the text and attributes on the console. A
 * test queues its keys first and then starts the dialogue, which takes them in question order:
 * mode, directory, list, format and, for extraction, background. A script that stops short ends in
 * ScriptExhausted, which leaves the screen and state as they stood at the open question. Two tests
 * go through the main flow instead, where the end arrives as a ProgramExit exception.
 */
#include "picbatch/dialogue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "picbatch/main_flow.hpp"
#include "tests/support/screen_helpers.hpp"
#include "tests/support/screen_text.hpp"
#include "tests/support/scripted_machine.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

class DialogueTest : public ::testing::Test {
  protected:
    DialogueOutcome run() { return runDialogue(program); }
    // The main flow reports its end by throwing ProgramExit, which is handed back here so that a
    // test can read its status. It is given only the machine, so after such a run look at the
    // console and not at the fixture's program.state.
    ProgramExit runToExit() {
        try {
            runMainFlow(machine);
        } catch (const ProgramExit& exit) {
            return exit;
        }
    }
    std::string row(int number) { return trimmedRow(machine.console(), number); }
    int attributeAt(int rowNumber, int column) {
        return machine.console().cell(rowNumber, column).attribute;
    }

    // Must stay declared before program: members are initialised in declaration order, and program
    // is built from this machine.
    ScriptedMachine machine;
    Program program{machine};
};

TEST_F(DialogueTest, StartScreenAndModeQuestionStandWhereAndAsTheyShould) {
    // Esc is what brings the main flow to an end. Its farewell goes to row 11, so the rows checked
    // below still show the start screen and the question.
    machine.thenType({escKey});
    runToExit();
    const Console& console = machine.console();
    EXPECT_EQ(console.rowText(1), bannerLine(bannerTitle));
    EXPECT_EQ(bannerLine(bannerTitle).size(), 80u);
    // 9 spaces, 7 characters of stars and 1 space make the 17 characters compared.
    EXPECT_EQ(bannerLine(bannerTitle).substr(0, 17), Text(9, ' ') + "* * * *" + " ");
    EXPECT_TRUE(attributeRun(console, 1, 1, 80, 0x1E));
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3),
              "This program acts like a bath file for multiple image extraction/insertion.");
    EXPECT_EQ(row(4), "DMGRAPH.EXE V1.0 by Harwoodsley does the actual extraction/insertion.");
    EXPECT_EQ(row(5), "A .DIR file tells the program which images to work with.");
    EXPECT_TRUE(attributeRun(console, 3, 1, 10, 0x0F));
    EXPECT_EQ(row(6), "");
    EXPECT_EQ(row(7), std::string(80, '-'));
    EXPECT_TRUE(attributeRun(console, 7, 1, 80, 0x0C));
    EXPECT_EQ(row(9), "Are you (E)xtracting or (I)nserting? _");
    // The colour runs join without a gap: 8 columns from 1, 12 from 9, 4 from 21, 11 from 25 and 2
    // from 36, which puts the mark in column 38. Its attribute is that of the plain text, 0x0E,
    // with the top bit set as well. Rewording the question shifts all the later columns.
    EXPECT_TRUE(attributeRun(console, 9, 1, 8, 0x0E));
    EXPECT_TRUE(attributeRun(console, 9, 9, 12, 0x0C));
    EXPECT_TRUE(attributeRun(console, 9, 21, 4, 0x0E));
    EXPECT_TRUE(attributeRun(console, 9, 25, 11, 0x0D));
    EXPECT_TRUE(attributeRun(console, 9, 36, 2, 0x0E));
    EXPECT_EQ(attributeAt(9, 38), 0x8E);
}

TEST_F(DialogueTest, EscAtFirstQuestionSaysGoodbyeAndEnds) {
    machine.thenType({escKey});
    ProgramExit exit = runToExit();
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(row(11), "Goodbye!");
    EXPECT_EQ(attributeAt(11, 1), 0x0F);
    ASSERT_EQ(machine.pauses.size(), 1u);
    EXPECT_TRUE(machine.standardOutput.empty());
}

TEST_F(DialogueTest, FarewellPausesASecondWithoutTakingAKey) {
    // Both keys are there together, so a farewell that waited for a key or emptied the queue would
    // take the z.
    machine.thenTypeAtOnce({escKey, key('z')});
    std::vector<std::string> atPause;
    // The screen is copied during the pause and compared after the run, which shows that nothing
    // is drawn once the pause has begun.
    machine.onPause = [&] { atPause = screenOf(machine.console()); };
    EXPECT_EQ(run(), DialogueOutcome::quit);
    EXPECT_THAT(machine.pauses, ::testing::ElementsAre(std::chrono::milliseconds(1000)));
    EXPECT_EQ(screenOf(machine.console()), atPause);
    EXPECT_FALSE(machine.keys().empty()) << "the key typed after Esc was taken";
}

TEST_F(DialogueTest, ExtractionRoadFillsEveryAnswerInPlace) {
    machine.thenType({key('e')});
    machine.thenType(line("C:\\DOOM\\DOOMPIC"));
    // The first Enter takes the default list name, the second the default format, and y answers
    // the background question.
    machine.thenType({enterKey, enterKey, key('y')});
    ASSERT_EQ(run(), DialogueOutcome::startRun);
    const BatchState& state = program.state;
    EXPECT_EQ(state.mode, BatchMode::extract);
    // The state gets a closing backslash that the screen does not show: row 9 keeps the directory
    // as typed.
    EXPECT_EQ(state.imageDir, "C:\\DOOM\\DOOMPIC\\");
    EXPECT_EQ(state.listName, "WAD.DIR");
    EXPECT_EQ(state.imageFormat, "GIF");
    EXPECT_EQ(state.backgroundFlag, "-b");
    EXPECT_EQ(row(9), "Image destination directory (EX: C:\\DOOM\\DOOMPIC)? C:\\DOOM\\DOOMPIC");
    // The question and its space fill 51 columns, so the answer starts in column 52. The insertion
    // wording is 5 letters shorter and puts it in column 47.
    EXPECT_EQ(textAt(machine.console(), 9, 52, 15), "C:\\DOOM\\DOOMPIC");
    EXPECT_EQ(row(10), "");
    EXPECT_EQ(row(11), "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? WAD.DIR");
    EXPECT_EQ(row(13), "(P)PM or (G)IF file format? GIF");
    EXPECT_EQ(attributeAt(13, 1), 0x0C);
    EXPECT_EQ(attributeAt(13, 10), 0x0D);
    // The answer starts in the mark's own column, 29, but without the top bit in its attribute.
    EXPECT_EQ(attributeAt(13, 29), 0x0E);
    EXPECT_EQ(row(15), "Do you want a black backround (Y/N)? Y");
    EXPECT_EQ(machine.console().row(), 16);
    EXPECT_EQ(machine.console().column(), 1);
}

TEST_F(DialogueTest, InsertionSkipsTheBackgroundQuestion) {
    // Enter alone at the directory question leaves imageDir empty, with no backslash added, and
    // the screen names the current directory instead.
    machine.thenType({key('I'), enterKey});
    machine.thenType(line("pics"));
    machine.thenType({key('p')});
    ASSERT_EQ(run(), DialogueOutcome::startRun);
    EXPECT_EQ(program.state.mode, BatchMode::insert);
    EXPECT_EQ(program.state.imageDir, "");
    EXPECT_EQ(program.state.listName, "pics.DIR");
    EXPECT_EQ(program.state.imageFormat, "PPM");
    EXPECT_EQ(program.state.backgroundFlag, "");
    EXPECT_EQ(row(9), "Image source directory (EX: C:\\DOOM\\DOOMPIC)? (CURRENT DIRECTORY)");
    EXPECT_EQ(textAt(machine.console(), 9, 47, 19), "(CURRENT DIRECTORY)");
    EXPECT_EQ(row(11), "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? pics.DIR");
    EXPECT_EQ(row(15), "");
    EXPECT_EQ(machine.console().row(), 15);
}

TEST_F(DialogueTest, KeysThatAnswerNothingAreDropped) {
    // Enter and extended keys at the mode question; extended keys at the format question.
    machine.thenType({enterKey, extended(72), key('x'), extended(59), key('E')});
    machine.thenType(line("d"));
    machine.thenType(line("l"));
    // The format question drops the first two keys and takes Enter as GIF. The last extended key
    // is not dropped, because the background question counts it as a no.
    machine.thenType({extended(80), key('q'), enterKey, extended(72)});
    ASSERT_EQ(run(), DialogueOutcome::startRun);
    EXPECT_EQ(program.state.imageFormat, "GIF");
    EXPECT_EQ(program.state.backgroundFlag, "");
    EXPECT_EQ(row(15), "Do you want a black backround (Y/N)? N");
}

TEST_F(DialogueTest, BackgroundQuestionTakesEveryOtherKeyAsNo) {
    for (const Key& answer : {escKey, enterKey, extended(72), key('n'), key('\x03')}) {
        SCOPED_TRACE(testing::PrintToString(answer));
        // Each key gets a machine and program of its own, so that no screen text, state or unread
        // key carries over from the one before.
        ScriptedMachine scripted;
        Program fresh(scripted);
        scripted.thenType({key('E'), enterKey, enterKey, enterKey, answer});
        ASSERT_EQ(runDialogue(fresh), DialogueOutcome::startRun);
        EXPECT_EQ(fresh.state.backgroundFlag, "");
        EXPECT_EQ(trimmedRow(scripted.console(), 15), "Do you want a black backround (Y/N)? N");
    }
}

TEST_F(DialogueTest, BackStepsBlankWhatTheyShould) {
    machine.thenType({key('E')});
    machine.thenType(line("dir1"));
    machine.thenType(line("x"));  // list question: back to the directory question
    // The keys run out at the directory question, and the exception leaves it open for the checks
    // that follow.
    EXPECT_THROW(run(), ScriptExhausted);
    EXPECT_EQ(row(9), "Image destination directory (EX: C:\\DOOM\\DOOMPIC)?");
    EXPECT_EQ(row(11), "");
    EXPECT_EQ(program.state.imageDir, "");
    EXPECT_EQ(program.state.listName, "x");  // kept until its question is asked again
}

TEST_F(DialogueTest, DirectoryXGoesBackToTheModeQuestion) {
    machine.thenType({key('I')});
    // A capital X steps back just as the small one does at the list question.
    machine.thenType(line("X"));
    machine.thenType({key('E')});
    machine.thenType(line("C:\\PICS\\"));
    machine.thenType(line("list"));
    machine.thenType({escKey});  // format question: back to the list question
    EXPECT_THROW(run(), ScriptExhausted);
    EXPECT_EQ(program.state.mode, BatchMode::extract);
    // The backslash is added whatever the answer ends in, so an answer typed with one is stored
    // with two.
    EXPECT_EQ(program.state.imageDir, "C:\\PICS\\\\");
    EXPECT_EQ(row(9), "Image destination directory (EX: C:\\DOOM\\DOOMPIC)? C:\\PICS\\");
    EXPECT_EQ(row(11), "Location and name of .DIR file (EX: C:\\DOOM\\WAD)?");
    EXPECT_EQ(row(12), "");
    EXPECT_EQ(row(13), "");
    // Asking the list question again clears the name. Stepping back past it, as in the test
    // before, does not.
    EXPECT_EQ(program.state.listName, "");
}

TEST_F(DialogueTest, LongListNameMovesToTheNextRow) {
    // The question takes 50 columns. 28 letters end in column 78 and still fit, but with .DIR
    // added the name would end in column 82, so the completed name goes whole to row 12.
    const std::string name(28, 'L');
    machine.thenType({key('E'), enterKey});
    machine.thenType(line(name));
    machine.thenType({key('G'), key('Y')});
    ASSERT_EQ(run(), DialogueOutcome::startRun);
    EXPECT_EQ(row(11), "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? " + name);
    EXPECT_EQ(row(12), name + ".DIR");
    EXPECT_EQ(row(13), "(P)PM or (G)IF file format? GIF");
}

TEST_F(DialogueTest, RefusedDirectoryAnswerIsAskedAgainBelow) {
    machine.thenType({key('E')});
    machine.thenType(line("A,B"));
    // Quotes make the comma part of the answer, and they are not stored themselves.
    machine.thenType(line("\"A,B\""));
    machine.thenType(line(""));
    machine.thenType({key('g'), key('N')});
    ASSERT_EQ(run(), DialogueOutcome::startRun);
    EXPECT_EQ(program.state.imageDir, "A,B\\");
    EXPECT_EQ(row(9), "Image destination directory (EX: C:\\DOOM\\DOOMPIC)? A,B");
    EXPECT_EQ(row(10), "Redo from start");
    // The list question still stands in its usual row, although the repeated directory question
    // had moved down.
    EXPECT_EQ(row(11), "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? WAD.DIR");
}

// With --png the format question offers PNG on the same row, in colours of its own, the mark
// in column 36; without the option it is the row it always was.
TEST(FormatQuestionTest, ShowsPngOnlyWithTheOption) {
    // One stretch of equal colour, with columns counted from 1. The runs of a case cover its row
    // without a gap: with PNG 5+2+5+4+5+14 is 35, so the mark is in column 36, and without it
    // 5+4+5+14 is 28, so it is in column 29.
    struct Run {
        int column;
        int length;
        int attribute;
    };
    struct Case {
        bool offersPng;
        const char* row;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {true,
         "(P)PM, (G)IF or P(N)G file format? _",
         {{1, 5, 0x0C},
          {6, 2, 0x0E},
          {8, 5, 0x0D},
          {13, 4, 0x0E},
          {17, 5, 0x0B},
          {22, 14, 0x0E},
          {36, 1, 0x8E}}},
        {false,
         "(P)PM or (G)IF file format? _",
         {{1, 5, 0x0C}, {6, 4, 0x0E}, {10, 5, 0x0D}, {15, 14, 0x0E}, {29, 1, 0x8E}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offersPng ? "with --png" : "without");
        ScriptedMachine machine;
        Program program(machine, {.offersPng = c.offersPng});
        machine.thenType({key('E'), enterKey, enterKey});
        EXPECT_THROW(runDialogue(program), ScriptExhausted);  // waiting at the format question
        EXPECT_EQ(trimmedRow(machine.console(), 13), c.row);
        for (const Run& run : c.runs) {
            EXPECT_TRUE(attributeRun(machine.console(), 13, run.column, run.length, run.attribute))
                << "column " << run.column;
        }
    }
}

// The keys of the format question with and without --png: N chooses PNG only with it, and the
// answer is written over the mark.
TEST(FormatQuestionTest, EachKeyGivesItsFormat) {
    struct Case {
        const char* name;
        bool offersPng;
        std::vector<Key> keys;
        const char* format;  // null: Esc went back to the list question
        const char* answered;
    };
    const Case cases[] = {
        {"P", true, {key('p')}, "PPM", "(P)PM, (G)IF or P(N)G file format? PPM"},
        {"G", true, {key('G')}, "GIF", "(P)PM, (G)IF or P(N)G file format? GIF"},
        {"N", true, {key('N')}, "PNG", "(P)PM, (G)IF or P(N)G file format? PNG"},
        {"n", true, {key('n')}, "PNG", "(P)PM, (G)IF or P(N)G file format? PNG"},
        {"Enter", true, {enterKey}, "GIF", "(P)PM, (G)IF or P(N)G file format? GIF"},
        {"Esc", true, {escKey}, nullptr, ""},
        {"N without the option is dropped",
         false,
         {key('N'), key('p')},
         "PPM",
         "(P)PM or (G)IF file format? PPM"},
        {"Enter without the option", false, {enterKey}, "GIF", "(P)PM or (G)IF file format? GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine machine;
        Program program(machine, {.offersPng = c.offersPng});
        // Insertion has no background question, so the format key is the last one a finished run
        // needs.
        machine.thenType({key('I'), enterKey, enterKey});
        // Typed together, so that the case with a dropped N also shows that the p behind it is not
        // lost.
        machine.thenTypeAtOnce(c.keys);
        if (c.format == nullptr) {
            EXPECT_THROW(runDialogue(program), ScriptExhausted);  // the list is asked again
            EXPECT_EQ(trimmedRow(machine.console(), 11),
                      "Location and name of .DIR file (EX: C:\\DOOM\\WAD)?");
            EXPECT_EQ(program.state.imageFormat, "");
        } else {
            ASSERT_EQ(runDialogue(program), DialogueOutcome::startRun);
            EXPECT_EQ(program.state.imageFormat, c.format);
            EXPECT_TRUE(machine.keys().empty());
        }
        // Holds for Esc too: going back blanks the format row, so the expected text is empty.
        EXPECT_EQ(trimmedRow(machine.console(), 13), c.answered);
    }
}

TEST_F(DialogueTest, KeyBehindADroppedCharacterIsSeenWithoutWaiting) {
    machine.typeAhead({unmappableKey, key('I'), enterKey, enterKey, key('G')});
    ASSERT_EQ(run(), DialogueOutcome::startRun);
    EXPECT_EQ(machine.waits, 0);
}

TEST_F(DialogueTest, KeyTypedAheadAnswersTheModeQuestionAtOnce) {
    // This key is there before the question is drawn, so a dialogue that emptied the queue before
    // asking would lose it and take Enter, which does not answer the mode question.
    machine.typeAhead({key('i')});
    machine.thenType({enterKey, enterKey, key('G')});
    ASSERT_EQ(run(), DialogueOutcome::startRun);
    EXPECT_EQ(program.state.mode, BatchMode::insert);
}

}  // namespace
}  // namespace doomtools::picbatch
