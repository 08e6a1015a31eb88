/*
 * Plays whole runs of the batch program against a scripted machine and checks what it left behind:
 * the tool's command lines, the screen at the final pause and the run log. A test writes its list
 * file, queues the answers in the order the dialogue asks for them, sets hooks for what happens
 * during a tool or a pause, and then calls runMainFlow. The flow comes back by exception:
 * ScriptExhausted when a key is wanted that the script lacks, ProgramExit when the program ends
 * itself. As a finished run restarts the dialogue, one script can hold several runs, and each
 * leaves a screen of its own.
 */
#include "picbatch/batch_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "picbatch/dialogue.hpp"
#include "picbatch/main_flow.hpp"
#include "tests/support/extraction_log.hpp"
#include "tests/support/raised_error.hpp"
#include "tests/support/run_log_middle.hpp"
#include "tests/support/screen_helpers.hpp"
#include "tests/support/scripted_machine.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

// The command line is a plain join, with no tidying of empty parts. An empty flag leaves the blank
// before it at the end of the line, an empty entry leaves two blanks after "dmgraph", and the
// directory has to bring its own backslash: "" with "C:\\P\\" and GIF gives "dmgraph  -e
// C:\\P\\.GIF ".
TEST(CommandLineTest, JoinsTheNinePieces) {
    struct Case {
        const char* entry;
        BatchMode mode;
        const char* dir;
        const char* format;
        const char* flag;
        const char* expected;
    };
    const Case cases[] = {
        {"PIC1", BatchMode::extract, "C:\\DOOM\\DOOMPIC\\", "GIF", "-b",
         "dmgraph PIC1 -e C:\\DOOM\\DOOMPIC\\PIC1.GIF -b"},
        {"PIC1", BatchMode::extract, "", "PPM", "", "dmgraph PIC1 -e PIC1.PPM "},
        {"", BatchMode::extract, "C:\\P\\", "GIF", "", "dmgraph  -e C:\\P\\.GIF "},
        {"TITLE", BatchMode::insert, "D\\", "GIF", "", "dmgraph TITLE -s D\\TITLE.GIF "},
    };
    for (const Case& c : cases) {
        BatchState state;
        state.imageName = c.entry;
        state.mode = c.mode;
        state.imageDir = c.dir;
        state.imageFormat = c.format;
        state.backgroundFlag = c.flag;
        EXPECT_EQ(buildCommandLine(state), c.expected);
    }
}

// The answers of the shared extraction run, with another list if one is given.
void answerExtraction(ScriptedMachine& machine,
                      std::optional<std::string_view> list = std::nullopt) {
    // An empty list is not the same as no list: nullopt types the shared run's list, while "" is
    // typed as it stands, an answer with nothing in it. The order of the four calls is the order
    // of the questions, so a question added to the dialogue needs its answer here at the same
    // place.
    const ExtractionRun run;
    machine.thenType(typed(run.mode));
    machine.thenType(line(run.directory));
    machine.thenType(line(list.value_or(run.list)));
    machine.thenType(typed(run.format + run.background));
}

// Runs the whole program in a temporary working directory until it waits for a key that
// the script does not have, and keeps the screen as it stood at each final pause.
class BatchRunTest : public ::testing::Test {
  protected:
    // The working directory moves into the test's own tree, as the lists are named without a path.
    // The hook compares the newest entry of pauses, so it relies on the machine recording a pause
    // before it calls onPause. Pauses of another length than 1500 ms leave no screen. A test that
    // sets onPause itself replaces this hook, and pauseScreens then stays empty.
    void SetUp() override {
        ASSERT_EQ(chdir(directory.root().c_str()), 0);
        machine.onPause = [this] {
            if (machine.pauses.back() != std::chrono::milliseconds(1500)) return;
            std::vector<std::string> rows;
            for (int row = 1; row <= 25; ++row) rows.push_back(trimmedRow(machine.console(), row));
            pauseScreens.push_back(rows);
            pauseAttributes.push_back(machine.console().cells());
        };
    }
    // A run that ends normally goes back to the first question and waits there, which is where a
    // script with no keys left throws. A script one key short stops at an earlier question
    // instead, so the tests also check how many final pauses were seen.
    void runUntilScriptEnds() { EXPECT_THROW(runMainFlow(machine), ScriptExhausted); }
    void extractWithBlackBackground(std::optional<std::string_view> list = std::nullopt) {
        answerExtraction(machine, list);
    }
    // Row r of the screen at the first final pause.
    const std::string& at(int row) { return pauseScreens.at(0).at(row - 1); }
    // Rows and columns count from 1 here, as on the screen, and from 0 in the grid. With no final
    // pause seen, at(0) throws instead of reading a screen that is not there.
    int attributeAt(int row, int column) {
        return pauseAttributes.at(0)[row - 1][column - 1].attribute;
    }

    // The guard is built before SetUp changes the directory. Members go in reverse order, so the
    // machine is gone before the tree its lists lie in, and the guard goes last.
    WorkingDirectoryGuard workingDirectory;
    TempTree directory;
    ScriptedMachine machine;
    // One element for each final pause, in order: index 1 is the second run. Inside a screen,
    // index 22 is row 23.
    std::vector<std::vector<std::string>> pauseScreens;
    std::vector<CellGrid> pauseAttributes;
};

TEST_F(BatchRunTest, ExtractionRunLogsEveryEntryAndSumsUp) {
    const ExtractionRun run;
    directory.writeFile(run.listName, run.listContents);
    extractWithBlackBackground();
    runUntilScriptEnds();
    EXPECT_THAT(machine.commands,
                ::testing::ElementsAre("dmgraph TITLEPIC -e C:\\DOOM\\DOOMPIC\\TITLEPIC.GIF -b",
                                       "dmgraph PIC2 -e C:\\DOOM\\DOOMPIC\\PIC2.GIF -b"));
    ASSERT_EQ(pauseScreens.size(), 1u);
    // The scripted tool writes nothing; the log has scrolled up to row 7.
    const std::vector<LogRow> expected =
        extractionLog([](const std::string&) { return std::nullopt; });
    const int first = 7;
    // Row by row with EXPECT, so that one wrong line still shows how the rest compare. Rows marked
    // unchecked have their text compared but not their colour.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int row = first + static_cast<int>(i);
        EXPECT_EQ(at(row), expected[i].text) << row;
        if (expected[i].colour != LogRow::unchecked) {
            // The colour is read at the first visible character, since a row such as " 2  images
            // worked with." starts with a blank.
            EXPECT_EQ(attributeAt(row, firstShownColumn(expected[i].text)), expected[i].colour)
                << row;
        }
    }
    // The row below the log must be empty, or the run has written more than expected.
    EXPECT_EQ(at(first + static_cast<int>(expected.size())), "");
    // After the restart the start screen is back and the first question waits.
    EXPECT_EQ(machine.console().rowText(1), bannerLine(bannerTitle));
    EXPECT_EQ(trimmedRow(machine.console(), 9), "Are you (E)xtracting or (I)nserting? _");
}

// An insertion asks no background question, so the script ends with the format key and the
// commands end in the blank before an empty flag. The list shows two more rules: a comma parts
// entries as a line end does, and "pics" finds PICS.DIR on disk while the end line keeps the name
// as typed.
TEST_F(BatchRunTest, InsertionRunSaysInsertedAndEndsItsLines) {
    directory.writeFile("PICS.DIR", "A,B");
    machine.thenType({key('i')});
    machine.thenType(line("D"));
    machine.thenType(line("pics"));
    machine.thenType({key('g')});
    runUntilScriptEnds();
    EXPECT_THAT(machine.commands,
                ::testing::ElementsAre("dmgraph A -s D\\A.GIF ", "dmgraph B -s D\\B.GIF "));
    ASSERT_EQ(pauseScreens.size(), 1u);
    EXPECT_EQ(at(24), "");
    EXPECT_EQ(at(23), " 2  GIF images inserted.");
    EXPECT_EQ(at(21), " 2  images worked with.");
    EXPECT_EQ(at(19), "End of pics.DIR encountered.");
    EXPECT_EQ(at(17), std::string(79, '-'));
    EXPECT_EQ(at(16), "Image B.GIF inserted into DOOM.WAD.");
}

// Each cause of a list that cannot be opened: "File error." as ever, and below it one row of
// what was tried and why, so that the rest of the screen moves down by that row only. {dir}
// stands for the working directory.
TEST_F(BatchRunTest, ListThatCannotBeOpenedGivesFileErrorAndWhy) {
    // Sixty letters make the path too long for a row of 80 columns, whatever the temporary
    // directory is called.
    const std::string deep(60, 'd');
    struct Case {
        std::string typed;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", "{dir}/missing.DIR: no such file"},
        {"lists", "{dir}/LISTS.DIR: a directory, not a list"},
        {"nodir\\wad", "{dir}/nodir: no such directory"},
        {"two.dots", "two.dots.DIR: a DOS name has one dot at most"},
        {"ninechars", "ninechars.DIR: more than 8 characters before the dot; type ninechar"},
        {"d:\\wad", "d:\\wad.DIR: no drive D:, only C:"},
        {"wa*", "wa*.DIR: a DOS name cannot hold *"},
        // A path too long for the row loses its start; the reason stays whole.
        {deep + "\\missing", "...{tail}/missing.DIR: no such file"},
    };
    // These exist so that each case fails for its own reason: the nine-letter name is refused
    // although such a file is there, LISTS.DIR is found but is a directory, and in the long path
    // it is the file that is missing and not its directory.
    directory.writeFile("NINECHARS.DIR", "X");
    directory.makeDirectory("LISTS.DIR");
    directory.makeDirectory(deep);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedMachine scripted;
        std::vector<std::string> screen;
        // Every pause adds 25 rows here, whatever its length. The check for exactly 25 rows below
        // therefore also proves that the run paused once.
        scripted.onPause = [&] {
            for (int row = 1; row <= 25; ++row)
                screen.push_back(trimmedRow(scripted.console(), row));
        };
        // Enter takes the default directory, then comes the list's name; the second Enter takes
        // the default format and n declines the black background.
        scripted.thenType({key('E'), enterKey});
        scripted.thenType(line(c.typed));
        scripted.thenType({enterKey, key('n')});
        EXPECT_THROW(runMainFlow(scripted), ScriptExhausted);
        EXPECT_TRUE(scripted.commands.empty());
        ASSERT_EQ(screen.size(), 25u);
        std::string reason = c.reason;
        if (auto at = reason.find("{dir}"); at != std::string::npos)
            reason.replace(at, 5, directory.root().string());
        if (auto at = reason.find("{tail}"); at != std::string::npos) {
            const std::string path = directory.root().string() + "/" + deep;
            // The path keeps as many of its last characters as fill the row. Here the reason with
            // its placeholder has 35 characters, 6 of them "{tail}", so 80 - 35 + 6 = 51
            // characters of path remain, and 3 + 51 + 26 is 80 again.
            reason.replace(at, 6, path.substr(path.size() - (80 - reason.size() + 6)));
            EXPECT_EQ(reason.size(), 80u);
        }
        // Three empty rows from the set-up, one more, then the message in yellow.
        EXPECT_EQ(screen[15], "");
        // Indices are one less than rows: 15 and 18 are rows 16 and 19, the first and last of the
        // four empty ones, and the message stands in row 20.
        EXPECT_EQ(screen[18], "");
        EXPECT_EQ(screen[19], "File error.");
        EXPECT_EQ(screen[20], reason);
        EXPECT_EQ(screen[21], "");
        // No entry was reached, so the run's own line is the whole log.
        ASSERT_EQ(scripted.runLog.size(), 1u);
        EXPECT_THAT(scripted.runLog[0], ::testing::HasSubstr("\tfile error\t"));
    }
}

// A host path may hold a line end; on the reason row it shows as "?" and moves nothing.
TEST_F(BatchRunTest, AControlCharacterInTheReasonMovesNothing) {
    const std::filesystem::path odd = directory.makeDirectory("line\nend");
    // This second change of directory puts the line end into the path that the reason shows. The
    // list's own name stays plain, so the name check has nothing to refuse.
    ASSERT_EQ(chdir(odd.c_str()), 0);
    machine.thenType({key('E'), enterKey});
    machine.thenType(line("missing"));
    machine.thenType({enterKey, key('n')});
    runUntilScriptEnds();
    ASSERT_EQ(pauseScreens.size(), 1u);
    EXPECT_EQ(at(20), "File error.");
    // The row is compared whole, so the path must fit: the part after the root takes 35 columns,
    // which leaves 45 for the root before its start would be cut off.
    EXPECT_EQ(at(21), directory.root().string() + "/line?end/missing.DIR: no such file");
    EXPECT_EQ(at(22), "");
}

// A list that fails while it is read ends the run as its end does, with the reason below the
// end line; the run log tells it apart. /proc/self/mem fails its first read with EIO.
TEST_F(BatchRunTest, ListThatFailsWhileReadEndsTheRunAndSaysWhy) {
    // The link gives the file a valid DOS name in the working directory, so it is opened like any
    // other list and fails at the read, not at the open.
    std::filesystem::create_symlink("/proc/self/mem", directory.root() / "WAD.DIR");
    {
        // The probe has its own scope, so it is gone before the run opens the same list. Where the
        // system refuses even to open the file, the read failure cannot be brought about and the
        // test is skipped, not failed.
        ListFile probe;
        if (raisedBy([&] { probe.open("WAD.DIR"); }) != noError) {
            GTEST_SKIP() << "/proc/self/mem cannot be opened here";
        }
    }
    extractWithBlackBackground();
    runUntilScriptEnds();
    ASSERT_EQ(pauseScreens.size(), 1u);
    const std::string reason =
        directory.root().string() + "/WAD.DIR: read failure: input/output error";
    EXPECT_EQ(at(16), std::string(79, '-'));
    EXPECT_EQ(at(17), "");
    // One row higher than after a plain end of list, where this line stands in row 19. The screen
    // has scrolled by the reason row, while the counts stay in rows 21 and 23.
    EXPECT_EQ(at(18), "End of WAD.DIR encountered.");
    EXPECT_EQ(at(19), reason);
    EXPECT_EQ(at(20), "");
    EXPECT_EQ(at(21), " 0  images worked with.");
    EXPECT_EQ(at(23), " 0  GIF images created.");
    EXPECT_EQ(at(24), "");
    ASSERT_EQ(machine.runLog.size(), 1u);
    // The middle of the log line holds the short cause; the message checked next holds the full
    // text of the screen, with the path.
    EXPECT_EQ(logLineMiddle(machine.runLog[0]),
              "run\tWAD.DIR\t0 worked, 0 created, 0 failed\tread failure: input/output error");
    EXPECT_EQ(logLineMessage(machine.runLog[0]), reason);
}

// The end of the list has no reason to give: no row is added and the log says so.
TEST_F(BatchRunTest, TheEndOfTheListAddsNoReasonRow) {
    // An empty file is a valid list with no entries: it opens, ends at once, and gives counts of 0
    // without a file error.
    directory.writeFile("WAD.DIR", "");
    extractWithBlackBackground();
    runUntilScriptEnds();
    ASSERT_EQ(pauseScreens.size(), 1u);
    EXPECT_EQ(at(19), "End of WAD.DIR encountered.");
    EXPECT_EQ(at(20), "");
    EXPECT_EQ(at(21), " 0  images worked with.");
    ASSERT_EQ(machine.runLog.size(), 1u);
    EXPECT_THAT(logLineMiddle(machine.runLog[0]), ::testing::EndsWith("\tend of list"));
    EXPECT_EQ(logLineMessage(machine.runLog[0]), "");
}

// With --png, N makes the run's files PNG in the command, the result lines, the summary and
// the log, and the option outlives the restart.
TEST_F(BatchRunTest, PngRunNamesItsFilesAndCountsPngImages) {
    directory.writeFile("WAD.DIR", "TROOA1\r\nTROOB1\r\n");
    machine.thenType({key('E')});
    machine.thenType(line("pics"));
    machine.thenType(line(""));
    machine.thenType({key('N'), key('n')});
    // These answers belong to the dialogue after the restart and stop at its format question. That
    // leaves the question on the screen for the last check, which shows that PNG is still offered.
    machine.thenType({key('E'), enterKey, enterKey});
    // Called directly, as runUntilScriptEnds passes no options.
    EXPECT_THROW(runMainFlow(machine, {.offersPng = true}), ScriptExhausted);
    EXPECT_THAT(machine.commands, ::testing::ElementsAre("dmgraph TROOA1 -e pics\\TROOA1.PNG ",
                                                         "dmgraph TROOB1 -e pics\\TROOB1.PNG "));
    ASSERT_EQ(pauseScreens.size(), 1u);
    EXPECT_EQ(at(16), "Writing pics\\TROOB1.PNG!");
    EXPECT_EQ(at(21), " 2  images worked with.");
    EXPECT_EQ(at(23), " 2  PNG images created.");
    ASSERT_EQ(machine.runLog.size(), 3u);
    // The logged command has no blank at its end, though the command handed to the machine has one
    // for its empty flag.
    EXPECT_EQ(logLineMiddle(machine.runLog[0]),
              "extract\tTROOA1\tdmgraph TROOA1 -e pics\\TROOA1.PNG\tcreated");
    EXPECT_EQ(trimmedRow(machine.console(), 13), "(P)PM, (G)IF or P(N)G file format? _");
}

// The key typed during the tool is not the answer to the prompt. The blank brings the prompt up
// once the entry is finished, and n, which comes when the prompt waits, ends the run. ONE is
// therefore counted as worked and created, and TWO is not started.
TEST_F(BatchRunTest, KeyDuringToolBringsUpThePausePrompt) {
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\nTHREE\r\n");
    extractWithBlackBackground();
    machine.onCommand = [this](const Text&) {
        if (machine.commands.size() == 1) machine.typeAhead({key(' ')});
    };
    machine.thenType({key('n')});
    runUntilScriptEnds();
    ASSERT_EQ(machine.commands.size(), 1u);
    ASSERT_EQ(pauseScreens.size(), 1u);
    // After an extraction one empty row stands between the result line and the prompt.
    EXPECT_EQ(at(17), "Writing C:\\DOOM\\DOOMPIC\\ONE.GIF!");
    EXPECT_EQ(at(18), "");
    EXPECT_EQ(at(19), "Operation halted by user...........Continue(Y/N)?");
    EXPECT_EQ(at(21), " 1  images worked with.");
    EXPECT_EQ(at(23), " 1  GIF images created.");
}

// Gives the first row from the top that holds the text anywhere in it, or 0, which is no row of
// the screen. Callers must rule out 0 before they look at the rows below it.
int rowWith(const Console& console, std::string_view text) {
    for (int row = 1; row <= screenRows; ++row) {
        if (console.rowText(row).find(text) != std::string::npos) return row;
    }
    return 0;
}

// The statement check right after the tool returns: a control key typed during the tool acts
// before the result line is written.
TEST_F(BatchRunTest, BreakTypedDuringTheToolEndsBeforeTheResultLine) {
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
    extractWithBlackBackground();
    machine.onCommand = [this](const Text&) { machine.typeAhead({control(ControlKey::breakKey)}); };
    machine.thenType({key('k')});  // for "Hit any key to return to system"
    EXPECT_THROW(runMainFlow(machine), ProgramExit);
    EXPECT_EQ(machine.commands.size(), 1u);
    // Searched for, as a program that ends has no final pause and the fixture keeps no screen for
    // it. The break must stand directly below this row; a result line in between would mean that
    // the check came too late.
    const int row = rowWith(machine.console(), "Extracting ONE.....");
    ASSERT_NE(row, 0);
    EXPECT_EQ(trimmedRow(machine.console(), row + 1), "*Break*");
    EXPECT_EQ(trimmedRow(machine.console(), row + 2), "Hit any key to return to system");
}

TEST_F(BatchRunTest, EchoAndPauseKeysTypedDuringTheToolActBeforeTheResultLine) {
    struct Case {
        const char* name;
        std::vector<Key> duringTool;
        std::vector<Key> thenTyped;
    };
    const Case cases[] = {
        {"printer echo", {control(ControlKey::printerEchoKey)}, {}},
        // The pause holds the run until the echo key ends it and turns the echo on.
        {"pause", {control(ControlKey::pauseKey)}, {control(ControlKey::printerEchoKey)}},
    };
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine scripted;
        std::string printed;
        scripted.console().setPrinter([&](std::string_view text) { printed += text; });
        answerExtraction(scripted);
        scripted.onCommand = [&](const Text&) {
            if (scripted.commands.size() == 1) scripted.typeAhead(c.duringTool);
        };
        scripted.thenType(c.thenTyped);
        EXPECT_THROW(runMainFlow(scripted), ScriptExhausted);
        // The echo is off until the key acts, so the printer's text starts with whatever is
        // written next. If the key acted after the result line, the text would start further on.
        EXPECT_THAT(printed, ::testing::StartsWith("Writing C:\\DOOM\\DOOMPIC\\ONE.GIF!"));
    }
}

TEST_F(BatchRunTest, AnyOtherKeyAtThePausePromptGoesOn) {
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
    extractWithBlackBackground();
    machine.onCommand = [this](const Text&) {
        // The first tool alone gets the key. Another one during the second tool would halt the run
        // again, with no answer left in the script and no final pause reached.
        if (machine.commands.size() == 1) machine.typeAhead({key('q')});
    };
    machine.thenType({key('y')});
    runUntilScriptEnds();
    EXPECT_EQ(machine.commands.size(), 2u);
    ASSERT_EQ(pauseScreens.size(), 1u);
    EXPECT_EQ(at(23), " 2  GIF images created.");
}

// The key is looked for before an entry is counted, so a halt here leaves 0 worked as well as 0
// created, and the tool does not start. The keys go in at once because x has to be waiting when
// the background answer is taken; N then answers the pause prompt.
TEST_F(BatchRunTest, KeyWaitingBeforeTheRunStopsBeforeTheFirstEntry) {
    directory.writeFile("WAD.DIR", "ONE\r\n");
    machine.thenType({key('E')});
    machine.thenType(line(""));
    machine.thenType(line(""));
    machine.thenTypeAtOnce({enterKey, key('n'), key('x')});  // x is still waiting
    machine.thenType({key('N')});
    runUntilScriptEnds();
    EXPECT_TRUE(machine.commands.empty());
    ASSERT_EQ(pauseScreens.size(), 1u);
    EXPECT_EQ(at(23), " 0  GIF images created.");
    EXPECT_EQ(at(21), " 0  images worked with.");
}

// An error raised by the command itself is not a failed tool. A bad exit status lets the run go on
// to the next entry, whereas this error jumps to the end of the list: ONE is already counted as
// worked, is not counted as created, and TWO is not tried.
TEST_F(BatchRunTest, FailingCommandEndsTheRunLikeTheEndOfTheList) {
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
    extractWithBlackBackground();
    machine.onCommand = [](const Text&) { raiseError(illegalFunctionCall); };
    runUntilScriptEnds();
    ASSERT_EQ(pauseScreens.size(), 1u);
    EXPECT_EQ(at(23), " 0  GIF images created.");
    EXPECT_EQ(at(21), " 1  images worked with.");
    EXPECT_EQ(at(19), "End of WAD.DIR encountered.");
}

// Each way the tool can end, for the first of two entries in either direction: a failure
// takes the result line's place in light red, is left out of the created or inserted count
// and is counted on a line of its own.
TEST_F(BatchRunTest, AFailedToolIsReportedAndNotCountedAsDone) {
    constexpr std::uint8_t lightRedOnBlackCell = makeAttribute(colours::lightRed, colours::black);
    struct Case {
        const char* name;
        // The exit status, then the signal that killed the tool, then the reason if it could not
        // be started. The failure line names the one that applies.
        CommandEnding ending;
        const char* failureLine;  // null: the tool succeeded
    };
    const Case cases[] = {
        {"exit 0", {0, 0}, nullptr},
        {"exit 1", {1, 0}, "dmgraph failed (exit status 1)."},
        {"not found", {127, 0}, "dmgraph failed (exit status 127)."},
        {"not executable", {126, 0}, "dmgraph failed (exit status 126)."},
        {"killed", {0, SIGKILL}, "dmgraph failed (killed by signal SIGKILL)."},
        {"cannot start",
         {0, 0, "Resource temporarily unavailable"},
         "dmgraph failed (cannot start: Resource temporarily unavailable)."},
    };
    struct Direction {
        char mode;
        const char* firstResult;
        const char* countLine;  // with one entry done and with both
        const char* bothCountLine;
    };
    const Direction directions[] = {
        {'E', "Writing P\\ONE.GIF!", " 1  GIF images created.", " 2  GIF images created."},
        {'I', "Image ONE.GIF inserted into DOOM.WAD.", " 1  GIF images inserted.",
         " 2  GIF images inserted."},
    };
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
    for (const Direction& direction : directions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(1, direction.mode) + " " + c.name);
            // A new machine for each case, since commands, screen and endings would otherwise
            // carry over from the one before.
            ScriptedMachine scripted;
            std::vector<std::string> screen;
            CellGrid cells{};
            scripted.onPause = [&] {
                if (scripted.pauses.back() != std::chrono::milliseconds(1500)) return;
                for (int row = 1; row <= 25; ++row) {
                    screen.push_back(trimmedRow(scripted.console(), row));
                }
                cells = scripted.console().cells();
            };
            // This ending is for the first command alone. The second has none set and succeeds, so
            // a failing case expects one image done and one failed.
            scripted.endings = {c.ending};
            scripted.thenType({key(direction.mode)});
            scripted.thenType(line("P"));
            scripted.thenType(line(""));
            scripted.thenType({enterKey});
            // The background question comes up for an extraction and not for an insertion; an n
            // too many would be typed into the next dialogue.
            if (direction.mode == 'E') scripted.thenType({key('n')});
            EXPECT_THROW(runMainFlow(scripted), ScriptExhausted);
            // Both commands must have run: a failed tool does not stop the list.
            ASSERT_EQ(scripted.commands.size(), 2u);
            ASSERT_EQ(screen.size(), 25u);
            // Compares whole rows and gives a row counted from 1, or 0 if the text is nowhere.
            // Used as an index into screen, which counts from 0, the result points at the row
            // below: if the worked count stands in row 21, screen[21] is row 22 and screen[22],
            // the created count, is row 23.
            const auto rowOf = [&](std::string_view text) {
                auto found = std::find(screen.begin(), screen.end(), text);
                return found == screen.end() ? 0 : static_cast<int>(found - screen.begin()) + 1;
            };
            const int entryRow =
                rowOf(direction.mode == 'E' ? "Extracting ONE....................."
                                            : "Inserting ONE.....................");
            ASSERT_NE(entryRow, 0);
            const int worked = rowOf(" 2  images worked with.");
            ASSERT_NE(worked, 0);
            if (c.failureLine == nullptr) {
                EXPECT_EQ(screen[entryRow], direction.firstResult);
                EXPECT_EQ(screen[worked + 1], direction.bothCountLine);
                EXPECT_EQ(screen[worked + 2], "");
                // With nothing failed the line is left out, not shown with a count of 0.
                EXPECT_EQ(rowOf(" 1  failed."), 0);
                continue;
            }
            EXPECT_EQ(screen[entryRow], c.failureLine);
            EXPECT_EQ(cells[entryRow][0].attribute, lightRedOnBlackCell);
            // The failure line replaces the result line, so the success text must be nowhere on
            // the screen.
            EXPECT_EQ(rowOf(direction.firstResult), 0);
            EXPECT_EQ(screen[worked + 1], direction.countLine);
            EXPECT_EQ(screen[worked + 2], "");
            EXPECT_EQ(screen[worked + 3], " 1  failed.");
            // Column 2, as the count line starts with a blank.
            EXPECT_EQ(cells[worked + 3][1].attribute, lightRedOnBlackCell);
        }
    }
}

// The error is raised in the final pause, where the run is already being wound up, so it is not
// turned into another end of list: the program ends and its message is found in afterScreen. The k
// is for the key the program waits for before it leaves. The match stops before the address, which
// the test does not fix.
TEST_F(BatchRunTest, ErrorInsideAHandlerIsReported) {
    directory.writeFile("WAD.DIR", "");
    extractWithBlackBackground();
    machine.onPause = [this] {
        if (machine.pauses.back() == std::chrono::milliseconds(1500)) raiseError(deviceFault);
    };
    machine.thenType({key('k')});
    try {
        runMainFlow(machine);
        FAIL() << "the program went on";
    } catch (const ProgramExit& exit) {
        EXPECT_THAT(exit.afterScreen,
                    ::testing::HasSubstr("Device fault in line 70 of module PICBATCH at address "));
    }
}

// Nothing the first run was told may reach the second. The second command has no directory and no
// -b, its format is PPM, and its counts start again, so the summary says 1 and not 2.
TEST_F(BatchRunTest, SecondRunStartsClean) {
    directory.writeFile("WAD.DIR", "ONE\r\n");
    directory.writeFile("INS.DIR", "TWO\r\n");
    extractWithBlackBackground();
    machine.thenType({key('I')});
    machine.thenType(line(""));
    machine.thenType(line("ins"));
    machine.thenType({key('P')});
    runUntilScriptEnds();
    EXPECT_THAT(machine.commands,
                ::testing::ElementsAre("dmgraph ONE -e C:\\DOOM\\DOOMPIC\\ONE.GIF -b",
                                       "dmgraph TWO -s TWO.PPM "));
    ASSERT_EQ(pauseScreens.size(), 2u);
    EXPECT_EQ(pauseScreens[1][22], " 1  PPM images inserted.");
    EXPECT_EQ(pauseScreens[1][20], " 1  images worked with.");
}

// Listing the directory opens a descriptor too, and it is counted. That does no harm as long as
// two results of this function are compared, since both include it.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST_F(BatchRunTest, RunsAndRestartsLeaveNoFileOpen) {
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
    const int before = openDescriptors();
    for (int run = 0; run < 3; ++run) {
        // The middle run takes the other way out, a list that cannot be opened. It starts no tool
        // and shows no pause prompt, so its N reaches the first question of the next dialogue and
        // must change nothing there.
        extractWithBlackBackground(run == 1 ? "missing" : "");
        // A halt after the first entry leaves the list open until the restart.
        machine.onCommand = [this](const Text&) { machine.typeAhead({key('x')}); };
        machine.thenType({key('N')});
    }
    // One answer more carries the program past the first question after the third restart, so the
    // descriptors are counted with that restart behind it.
    machine.thenType({key('E')});
    runUntilScriptEnds();
    EXPECT_EQ(pauseScreens.size(), 3u);
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace doomtools::picbatch

namespace doomtools::picbatch {
namespace {

// Every way a run ends leaves its entries' lines and then one line of its own, with the
// counts the summary has at that moment.
TEST_F(BatchRunTest, EachRunEndingLeavesItsEntriesAndOneRunLine) {
    struct Case {
        const char* name;
        std::optional<std::string_view> list;
        std::function<void(ScriptedMachine&)> during;  // set up before the run
        std::vector<std::string> lines;
    };
    const std::string one = "dmgraph ONE -e C:\\DOOM\\DOOMPIC\\ONE.GIF -b";
    const std::string two = "dmgraph TWO -e C:\\DOOM\\DOOMPIC\\TWO.GIF -b";
    const Case cases[] = {
        {"end of list",
         std::nullopt,
         [](ScriptedMachine& m) { m.endings = {{.exitStatus = 1}}; },
         {"extract\tONE\t" + one + "\tfailed: exit status 1", "extract\tTWO\t" + two + "\tcreated",
          "run\tWAD.DIR\t2 worked, 1 created, 1 failed\tend of list"}},
        {"halted by user",
         std::nullopt,
         [](ScriptedMachine& m) {
             // Typed during each tool that runs, but the n at the prompt ends the run after the
             // first.
             m.onCommand = [&m](const Text&) { m.typeAhead({key('x')}); };
             m.thenType({key('n')});
         },
         {"extract\tONE\t" + one + "\tcreated",
          "run\tWAD.DIR\t1 worked, 1 created, 0 failed\thalted by user"}},
        {"file error",
         "missing",
         [](ScriptedMachine&) {},
         {"run\tmissing.DIR\t0 worked, 0 created, 0 failed\tfile error"}},
        {"break during the tool",
         std::nullopt,
         [](ScriptedMachine& m) {
             // The entry's line is logged as soon as the tool is back, and the break acts before
             // the image is counted. That is why the entry says created while the run's line says
             // 1 worked, 0 created.
             m.onCommand = [&m](const Text&) { m.typeAhead({control(ControlKey::breakKey)}); };
             m.thenType({key('k')});
         },
         {"extract\tONE\t" + one + "\tcreated",
          "run\tWAD.DIR\t1 worked, 0 created, 0 failed\tbreak"}},
        // The printer fails under the result line, and again under the end of list handler.
        {"error",
         std::nullopt,
         [](ScriptedMachine& m) {
             m.console().setPrinter([](std::string_view) { raiseError(deviceFault); });
             // The echo is turned on during the tool and not earlier, so that the dialogue and the
             // entry's first lines do not reach the failing printer. The result line is the first
             // to do so, and its error comes before the image is counted.
             m.onCommand = [&m](const Text&) {
                 m.typeAhead({control(ControlKey::printerEchoKey)});
             };
             m.thenType({key('k')});
         },
         {"extract\tONE\t" + one + "\tcreated",
          "run\tWAD.DIR\t1 worked, 0 created, 0 failed\terror: Device fault"}},
        {"signal during the tool",
         std::nullopt,
         [](ScriptedMachine& m) {
             // The command does not come back, so the entry has no line of its own, yet it was
             // counted as worked before the tool started.
             m.onCommand = [](const Text&) { exitProgramBySignal(SIGTERM); };
         },
         {"run\tWAD.DIR\t1 worked, 0 created, 0 failed\tended by signal SIGTERM"}},
    };
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine scripted;
        answerExtraction(scripted, c.list);
        // After the answers, so that the keys a case adds are typed once the dialogue is over.
        c.during(scripted);
        // Some cases end the program and others run out of script at the restart. Both are
        // expected here; the log tells them apart.
        try {
            runMainFlow(scripted);
        } catch (const ScriptExhausted&) {
        } catch (const ProgramExit&) {
        }
        std::vector<std::string> middles;
        for (const std::string& logged : scripted.runLog) middles.push_back(logLineMiddle(logged));
        EXPECT_EQ(middles, c.lines);
    }
}

// Without a log the machine is never handed a line, neither an entry's nor the run's, and
// the run is otherwise the same: the same commands and the same screen at the final pause.
TEST_F(BatchRunTest, WithoutALogNoLineIsHandedOverAndTheRunIsTheSame) {
    struct Case {
        bool keepsLog;
        std::size_t lines;
    };
    // Two entries and the run make three lines.
    const Case cases[] = {{true, 3}, {false, 0}};
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
    std::vector<std::vector<std::string>> screens;
    std::vector<std::vector<Text>> commands;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepsLog ? "with a log" : "without a log");
        ScriptedMachine scripted;
        scripted.keepsLog = c.keepsLog;
        // A failure in the first entry brings the failure line and the failed count into the
        // comparison too.
        scripted.endings = {{.exitStatus = 1}};
        std::vector<std::string> atPause;
        scripted.onPause = [&scripted, &atPause] {
            // The first pause is kept and later ones are passed over, so that each screen is from
            // the same moment of its run.
            if (!atPause.empty()) return;
            for (int row = 1; row <= 25; ++row)
                atPause.push_back(trimmedRow(scripted.console(), row));
        };
        answerExtraction(scripted, std::nullopt);
        try {
            runMainFlow(scripted);
        } catch (const ScriptExhausted&) {
        }
        EXPECT_EQ(scripted.runLog.size(), c.lines);
        // Shows that the screen was really taken at the summary. Without it, two empty screens
        // would pass as equal below.
        EXPECT_THAT(atPause, ::testing::Contains(" 1  failed."));
        screens.push_back(atPause);
        commands.push_back(scripted.commands);
    }
    EXPECT_EQ(screens[0], screens[1]);
    EXPECT_EQ(commands[0], commands[1]);
}

// The restart's dialogue and the final pause belong to no run: a break there adds nothing.
TEST_F(BatchRunTest, BreakAfterTheRunLineAddsNoLine) {
    directory.writeFile("WAD.DIR", "ONE\r\n");
    extractWithBlackBackground();
    // The key arrives during the final pause, when the run's line is already in the log. The next
    // check of the keyboard ends the program, and the log must still hold two lines: the entry's
    // and the run's, with its ending unchanged.
    machine.onPause = [this] {
        if (machine.pauses.back() == std::chrono::milliseconds(1500))
            machine.typeAhead({control(ControlKey::breakKey)});
    };
    machine.thenType({key('k')});
    EXPECT_THROW(runMainFlow(machine), ProgramExit);
    ASSERT_EQ(machine.runLog.size(), 2u);
    EXPECT_EQ(logLineMiddle(machine.runLog[1]),
              "run\tWAD.DIR\t1 worked, 1 created, 0 failed\tend of list");
}

}  // namespace
}  // namespace doomtools::picbatch
