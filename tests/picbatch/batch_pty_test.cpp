// Whole batch runs of the built program on a pseudo-terminal, with a stand-in tool first on
// PATH that records its arguments.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/extraction_log.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Runs the program in a temporary directory. A test writes its list file, calls start, types
// through the dialogue with answer, and then waits for text on the screen before it reads rows,
// colours or the record. The program runs on its own meanwhile, so reading without such a wait
// could come too early.
class BatchPtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tool writes each argument on its own line and ends the call with ---, so the record
        // shows where arguments begin and end. It records before it prints, so once its text is on
        // the screen the record is complete for that call. TOOL_SLEEP makes it linger afterwards,
        // for every entry if SLEEP_FOR is empty, or else only for the entry named there.
        directory.writeFile("bin/dmgraph",
                            "#!/bin/sh\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD\"; done\n"
                            "echo --- >> \"$RECORD\"\n"
                            "echo \"tool ran for $1\"\n"
                            "case \"$SLEEP_FOR\" in ''|\"$1\") ;; *) exit 0;; esac\n"
                            "if [ -n \"$TOOL_SLEEP\" ]; then sleep \"$TOOL_SLEEP\"; fi\n",
                            true);
    }

    // Starts a fresh program and returns when it asks for the mode, ready for answer. Each extra
    // entry has the form NAME=value. A second call replaces the program of the first.
    PtyProgram& start(std::vector<std::string> extra = {}) {
        PtyProgram::Options options = programOptions();
        options.environment.push_back("RECORD=" + directory.file("record"));
        options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
        for (std::string& entry : extra) options.environment.push_back(std::move(entry));
        options.workingDirectory = directory.root().string();
        program = std::make_unique<PtyProgram>(options);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. A failure
        // is reported and the test goes on.
        EXPECT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
        return *program;
    }
    // Types through the dialogue; `background` empty for insertion.
    void answer(std::string_view mode, std::string_view dir, std::string_view list,
                std::string_view format, std::string_view background) {
        // Each answer is sent only after its question is on the screen. The ASSERTs leave just
        // this helper, not the test that called it. Mode, format and background are single keys,
        // while directory and list end in Enter, so an empty string for either sends Enter alone.
        PtyProgram& p = *program;
        p.send(mode);
        ASSERT_TRUE(p.waitForText(9, "directory (EX: C:\\DOOM\\DOOMPIC)?"));
        p.send(std::string(dir) + "\r");
        ASSERT_TRUE(p.waitForText(11, "Location and name of .DIR file (EX: C:\\DOOM\\WAD)?"));
        p.send(std::string(list) + "\r");
        ASSERT_TRUE(p.waitForText(13, "file format? _"));
        p.send(format);
        // The background question belongs to extraction; waiting for it during an insertion would
        // fail.
        if (!background.empty()) {
            ASSERT_TRUE(p.waitForText(15, "Do you want a black backround (Y/N)?"));
            p.send(background);
        }
    }
    // Looks at the whole screen, since scrolling moves the run's output. Text that is already
    // there satisfies it at once, so wait for something the earlier output does not contain.
    bool screenHas(std::string_view text) {
        return program->waitFor(
            [&] { return program->screenText().find(text) != std::string::npos; });
    }
    // Gives the topmost row from 1 to 25 that contains the text, or 0 if none does. It looks once
    // and does not wait, so the text must have been waited for already.
    int rowOf(std::string_view text) {
        for (int row = 1; row <= 25; ++row) {
            if (program->rowText(row).find(text) != std::string::npos) return row;
        }
        return 0;
    }
    // Tells a new message from an equal one that is still on the screen. The search moves on by
    // one character after each match, so overlapping matches count as well.
    int occurrences(std::string_view text) {
        const std::string screen = program->screenText();
        int count = 0;
        for (auto at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    // Holds the calls of the whole test, as the tool appends to the file, even across several runs
    // of the batch.
    std::string record() { return directory.readFile("record"); }

    // Declared before the program so that it is destroyed after it: the program goes first, then
    // the directory it works in.
    TempTree directory;
    std::unique_ptr<PtyProgram> program;
};

// Compares a whole extraction with the expected log, row by row, in text and colour.
TEST_F(BatchPtyTest, ExtractionRoadScreenByScreen) {
    const ExtractionRun run;
    directory.writeFile(run.listName, run.listContents);
    start();
    answer(run.mode, run.directory, run.list, run.format, run.background);
    const std::vector<LogRow> expected = extractionLog([](const std::string& entry) {
        return std::optional<std::string>("tool ran for " + entry);
    });
    ASSERT_TRUE(screenHas(expected.back().text)) << program->screenText();
    // Scrolling decides where the log stands, so its first row is counted back from its last: with
    // 12 rows ending on row 20, it is 20 - 12 + 1 = 9.
    const int first = rowOf(expected.back().text) - static_cast<int>(expected.size()) + 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int row = first + static_cast<int>(i);
        EXPECT_EQ(program->rowText(row), expected[i].text) << program->screenText();
        if (expected[i].colour != LogRow::unchecked) {
            const auto shown = program->cell(row, firstShownColumn(expected[i].text));
            // PC colours count blue as 1 and red as 4, terminals the other way round, so the
            // expected number has to be translated before it is compared.
            EXPECT_EQ(shown.foreground, VtermScreen::colourOfPc(expected[i].colour)) << row;
            EXPECT_EQ(shown.background, VtermScreen::colourOfPc(0)) << row;
        }
    }
    EXPECT_EQ(record(),
              "TITLEPIC\n-e\nC:\\DOOM\\DOOMPIC\\TITLEPIC.GIF\n-b\n---\n"
              "PIC2\n-e\nC:\\DOOM\\DOOMPIC\\PIC2.GIF\n-b\n---\n");
    // After the final pause the program starts over.
    ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
    EXPECT_EQ(program->rowText(3),
              "This program acts like a bath file for multiple image extraction/insertion.");
}

// The second run follows in the same program, without another start, so counts or answers left
// over from the first would show.
TEST_F(BatchPtyTest, InsertionRunAndASecondRunThatStartsClean) {
    // The file name is in lower case while the first run asks for PICS, so the list must be found
    // whatever the case of the typed name.
    directory.writeFile("pics.dir", "ONE\r\nTWO");  // the last line has no line end
    start();
    answer("i", "", "PICS", "p", "");
    ASSERT_TRUE(screenHas(" 2  PPM images inserted.")) << program->screenText();
    EXPECT_NE(rowOf("Image TWO.PPM inserted into DOOM.WAD."), 0);
    EXPECT_NE(rowOf("End of PICS.DIR encountered."), 0);
    ASSERT_TRUE(program->waitForText(9, modePrompt));
    answer("e", "out", "pics", "g", "n");
    ASSERT_TRUE(screenHas(" 2  GIF images created.")) << program->screenText();
    EXPECT_NE(rowOf(" 2  images worked with."), 0);
    const std::string firstRun = "ONE\n-s\nONE.PPM\n---\nTWO\n-s\nTWO.PPM\n---\n";
    // This must be an ASSERT: if the record were shorter than the first run, the substr that
    // follows would throw.
    ASSERT_EQ(record().substr(0, firstRun.size()), firstRun);
    EXPECT_EQ(record().substr(firstRun.size()),
              "ONE\n-e\nout\\ONE.GIF\n---\nTWO\n-e\nout\\TWO.GIF\n---\n");
}

TEST_F(BatchPtyTest, ListThatCannotBeOpenedGivesFileError) {
    // Adding .DIR to the typed wad.lst would find this file. The test expects File error all the
    // same, so a name that has its own extension must be taken as it is.
    directory.writeFile("WAD.LST.DIR", "X\r\n");
    for (std::string_view name : {"missing", "wad.lst"}) {
        SCOPED_TRACE(name);
        start();
        answer("E", "", name, "g", "n");
        ASSERT_TRUE(program->waitForText(20, "File error.")) << program->screenText();
        EXPECT_EQ(program->rowText(19), "");
        // Compared directly with the terminal's own colour number, without translation from a PC
        // colour.
        EXPECT_EQ(program->cell(20, 1).foreground, 11);
        EXPECT_TRUE(program->waitForText(9, modePrompt));
    }
    EXPECT_EQ(directory.readFile("record"), "");
}

TEST_F(BatchPtyTest, KeyDuringASlowToolHaltsAfterIt) {
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\nTHREE\r\n");
    // SLEEP_FOR is not set, so every call sleeps for a second after printing its line. That leaves
    // time to press a key while the tool is still at work.
    start({"TOOL_SLEEP=1"});
    answer("E", "", "", "g", "n");
    ASSERT_TRUE(screenHas("tool ran for ONE"));
    program->send("q");
    ASSERT_TRUE(screenHas("Operation halted by user...........Continue(Y/N)?"))
        << program->screenText();
    const int prompt = rowOf("Operation halted by user");
    EXPECT_NE(program->rowText(prompt - 2).find("Writing ONE.GIF!"), std::string::npos);
    EXPECT_EQ(program->rowText(prompt - 1), "");
    // Any key but N goes on with the next entry; N at the next halt stops.
    program->send("y");
    ASSERT_TRUE(screenHas("tool ran for TWO"));
    program->send(" ");
    // The first halt message may still be on the screen and would satisfy screenHas at once, so
    // the second is recognised by the count.
    ASSERT_TRUE(program->waitFor([&] { return occurrences("Operation halted by user") == 2; }))
        << program->screenText();
    program->send("N");
    ASSERT_TRUE(screenHas(" 2  GIF images created.")) << program->screenText();
    EXPECT_NE(rowOf(" 2  images worked with."), 0);
    // N at the second halt must stop the run before the third entry reaches the tool.
    EXPECT_EQ(record().find("THREE"), std::string::npos);
}

// Quick entries are shown a frame at a time, and the last frame is not held back while a
// tool works quietly after them.
TEST_F(BatchPtyTest, WhatAToolWroteIsShownWhileItWorksQuietlyAfterQuickEntries) {
    directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\nTHREE\r\n");
    // ONE and TWO finish at once; only THREE stays silent for five seconds after its line.
    start({"TOOL_SLEEP=5", "SLEEP_FOR=THREE"});
    answer("E", "", "", "g", "n");
    const auto shown = [&] {
        return program->screenText().find("tool ran for THREE") != std::string::npos;
    };
    // The limit of two seconds lies well below the tool's five, so output held back until the tool
    // ends fails here.
    EXPECT_TRUE(program->waitFor(shown, 2s)) << program->screenText();
    EXPECT_NE(rowOf("Writing TWO.GIF!"), 0);
}

// The real terminal doubles a typed FF byte for the key decoder; the tool gets it once.
TEST_F(BatchPtyTest, KeysReachTheToolAsTheyWereTyped) {
    // Raw mode lets the bytes through unchanged and without waiting for Enter. The ready line
    // comes after stty, so the test types only once the mode is set. od takes exactly four bytes:
    // a doubled FF would give ff ff 41 42 and push out the C.
    directory.writeFile("bin/dmgraph",
                        "#!/bin/sh\n"
                        "stty raw -echo\n"
                        "echo tool ready\n"
                        "od -An -tx1 -N4 > \"$RECORD\"\n",
                        true);
    directory.writeFile("WAD.DIR", "ONE\r\n");
    start();
    answer("E", "", "", "g", "n");
    ASSERT_TRUE(screenHas("tool ready")) << program->screenText();
    // The literal is split because a hex escape takes in every hex digit after it, and A, B and C
    // are hex digits.
    program->send(
        "\xff"
        "ABC");
    ASSERT_TRUE(screenHas(" 1  GIF images created.")) << program->screenText();
    EXPECT_EQ(record(), " ff 41 42 43\n");
}

// The tool's endings through the built program: a run of entries that exit 0, exit 1 and
// are killed, then a tool that cannot be run, then none at all.
TEST_F(BatchPtyTest, FailedToolRunsAreShownAndCountedApart) {
    // KILL makes the script's shell kill itself, so that call ends by a signal and has no exit
    // status of its own.
    directory.writeFile("bin/dmgraph",
                        "#!/bin/sh\n"
                        "echo \"tool ran for $1\"\n"
                        "case $1 in FAIL) exit 1 ;; KILL) kill -KILL $$ ;; esac\n",
                        true);
    directory.writeFile("WAD.DIR", "OK\r\nFAIL\r\nKILL\r\n");
    start();
    answer("e", "", "", "g", "y");
    ASSERT_TRUE(screenHas(" 2  failed.")) << program->screenText();
    EXPECT_EQ(program->rowText(rowOf(" 1  GIF images created.") + 1), "");
    EXPECT_NE(rowOf(" 3  images worked with."), 0);
    const int failedRow = rowOf(" 2  failed.");
    // The row begins with a blank, so the colour is read from column 2, where the count stands.
    EXPECT_EQ(program->cell(failedRow, 2).foreground, VtermScreen::colourOfPc(12));
    const struct {
        const char* entry;
        const char* result;
    } results[] = {
        {"OK", "Writing OK.GIF!"},
        {"FAIL", "dmgraph failed (exit status 1)."},
        {"KILL", "dmgraph failed (killed by signal SIGKILL)."},
    };
    for (const auto& r : results) {
        const int row = rowOf("tool ran for " + std::string(r.entry));
        ASSERT_NE(row, 0) << program->screenText();
        EXPECT_EQ(program->rowText(row + 1), r.result) << program->screenText();
        // One side is made a std::string so that the characters are compared and not two pointers.
        // PC colour 9 marks a written image, 12 a failure.
        EXPECT_EQ(program->cell(row + 1, 1).foreground,
                  VtermScreen::colourOfPc(r.entry == std::string("OK") ? 9 : 12));
    }

    // The order matters: the first case needs the file in place to take its permission away, and
    // the second removes it. 126 and 127 are the shell's usual statuses for a command that cannot
    // be executed and one that is not found.
    const struct {
        bool removed;  // else left in place without execute permission
        const char* why;
        const char* result;
    } unstartable[] = {
        {false, "dmgraph: permission denied", "dmgraph failed (exit status 126)."},
        {true, "dmgraph: not found", "dmgraph failed (exit status 127)."},
    };
    for (const auto& u : unstartable) {
        if (u.removed) {
            std::filesystem::remove(directory.file("bin/dmgraph"));
        } else {
            std::filesystem::permissions(directory.file("bin/dmgraph"),
                                         std::filesystem::perms::owner_read);
        }
        // The same program goes on to its next run, so the changed tool must be noticed without a
        // restart.
        directory.writeFile("WAD.DIR", "ONE\r\n");
        ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
        answer("e", "", "", "g", "y");
        ASSERT_TRUE(screenHas(" 1  failed.")) << program->screenText();
        const int row = rowOf(u.why);
        ASSERT_NE(row, 0) << program->screenText();
        EXPECT_EQ(program->rowText(row + 1), u.result) << program->screenText();
        EXPECT_NE(rowOf(" 0  GIF images created."), 0);
    }
}

TEST_F(BatchPtyTest, CommandLineOverTheLimitEndsTheRun) {
    directory.writeFile("WAD.DIR", "PIC\r\n");
    start();
    // "dmgraph PIC -e " + dir + "\PIC.GIF " = 24 + dir: 101 characters make 125.
    answer("E", std::string(101, 'D'), "", "g", "n");
    // At 125 characters the command is too long: the entry counts as worked with, but no image is
    // created and the empty record shows that the tool was not started.
    ASSERT_TRUE(screenHas(" 0  GIF images created.")) << program->screenText();
    EXPECT_NE(rowOf(" 1  images worked with."), 0);
    EXPECT_NE(rowOf("End of WAD.DIR encountered."), 0);
    EXPECT_EQ(directory.readFile("record"), "");
}

}  // namespace
}  // namespace doomtools::picbatch
