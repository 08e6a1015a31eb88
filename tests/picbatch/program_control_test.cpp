/*
 * Checks, with a scripted machine in place of a terminal, how an error is routed to a trap, how
 * the reports are worded, and what the control keys and the program's endings do. Keys given with
 * typeAhead are there before the call under test; those given with thenType arrive as the code
 * waits, so the count of waits tells whether it stopped for a key. An ending arrives as a thrown
 * ProgramExit, which the tests catch before they look at what the machine recorded. The last tests
 * drive the whole dialogue through runMainFlow.
 */
#include "picbatch/program_control.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "picbatch/error_report.hpp"
#include "picbatch/main_flow.hpp"
#include "tests/support/screen_helpers.hpp"
#include "tests/support/scripted_machine.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using ::testing::MatchesRegex;

// One row of the decision table: the trap before the error, the error's number, the target
// trapError must return and the handler flag it must leave behind.
struct TrapCase {
    TrapTarget armed;
    bool inHandler;
    ErrorNumber number;
    TrapTarget result;
    bool inHandlerAfter;
};

TEST(TrapTest, DecisionFollowsArmedHandlerAndNumber) {
    // An error goes to the armed target unless a handler is already running; then the result is
    // none and inHandler is cleared. 255 is still trapped and 256 is not, and the last two rows
    // are conditions that pass an armed trap by.
    const TrapCase cases[] = {
        {TrapTarget::none, false, inputPastEndOfFile, TrapTarget::none, false},
        {TrapTarget::fileError, false, fileNotFound, TrapTarget::fileError, true},
        {TrapTarget::endOfList, false, inputPastEndOfFile, TrapTarget::endOfList, true},
        {TrapTarget::endOfList, false, 255, TrapTarget::endOfList, true},
        {TrapTarget::endOfList, true, inputPastEndOfFile, TrapTarget::none, false},
        {TrapTarget::endOfList, false, 256, TrapTarget::none, false},
        {TrapTarget::endOfList, false, outOfStackSpace, TrapTarget::none, false},
        {TrapTarget::fileError, false, startupOutOfMemory, TrapTarget::none, false},
    };
    for (const TrapCase& c : cases) {
        SCOPED_TRACE(c.number);
        // Built anew for every row, because trapError changes the state it is given.
        TrapState trap{c.armed, c.inHandler};
        EXPECT_EQ(trapError(trap, c.number), c.result);
        EXPECT_EQ(trap.inHandler, c.inHandlerAfter);
        EXPECT_EQ(trap.armed, c.armed);  // a trap never disarms
    }
}

TEST(TrapTest, ArmingReplacesAndRestartResets) {
    TrapState trap;
    armTrap(trap, TrapTarget::fileError);
    armTrap(trap, TrapTarget::endOfList);
    EXPECT_EQ(trap.armed, TrapTarget::endOfList);
    // Puts the trap in its handler, so that the restart has both fields to reset.
    trapError(trap, inputPastEndOfFile);
    bool cleared = false;
    ScriptedMachine machine;
    // The callback is the caller's part of the restart; the flag shows that it was run.
    restartProgram(machine, trap, [&] { cleared = true; });
    EXPECT_TRUE(cleared);
    EXPECT_EQ(trap.armed, TrapTarget::none);
    EXPECT_FALSE(trap.inHandler);
}

TEST(ErrorReportTest, FormsOfTheReport) {
    // Taken once and used for every report below: the address is worked out from the source
    // position, so the expected text is built from it and not written out.
    const auto here = std::source_location::current();
    const std::string location = locationCode(here);
    EXPECT_THAT(location, MatchesRegex("[0-9A-F]{4}:[0-9A-F]{4}"));
    EXPECT_EQ(
        errorReport(inputPastEndOfFile, 40, here),
        "\r\nInput past end of file in line 40 of module PICBATCH at address " + location + "\r\n");
    // 99 has no message of its own and gets the general one.
    EXPECT_EQ(
        errorReport(99, 10, here),
        "\r\nUnprintable error in line 10 of module PICBATCH at address " + location + "\r\n");
    // Without a line number the words "in line" go as well, while module and address stay.
    EXPECT_EQ(errorReport(stringSpaceCorrupt, std::nullopt, here),
              "\r\nString space corrupt in module PICBATCH at address " + location + "\r\n");
    // The line number 5 is passed but left out: these two conditions print their message alone.
    EXPECT_EQ(errorReport(startupOutOfMemory, 5, here), "\r\nOut of memory\r\n");
    EXPECT_EQ(errorReport(requiresDos210, 5, here), "\r\nRequires DOS 2.10 or later\r\n");
}

// The report made without allocating, for a start-up out of memory, and what a short buffer
// keeps of it.
TEST(ErrorReportTest, MessageOnlyReportIntoABuffer) {
    struct Case {
        ErrorNumber number;
        std::size_t room;
        std::string report;
    };
    // In the last row 8 characters hold CR, LF and the six of "Out of"; the report is cut there,
    // and no terminating null takes up room.
    const Case cases[] = {
        {startupOutOfMemory, 64, "\r\nOut of memory\r\n"},
        {requiresDos210, 64, "\r\nRequires DOS 2.10 or later\r\n"},
        {startupOutOfMemory, 8, "\r\nOut of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        std::vector<char> buffer(c.room);
        EXPECT_EQ(messageOnlyReport(c.number, buffer), c.report);
    }
}

TEST(ErrorReportTest, DifferentCallSitesGetDifferentCodes) {
    // Both positions lie in the same file and function, so the code has to depend on the place
    // within them.
    const auto first = std::source_location::current();
    const auto second = std::source_location::current();
    EXPECT_NE(locationCode(first), locationCode(second));
}

class StatementCheckTest : public ::testing::Test {
  protected:
    // Runs the call and hands back the ProgramExit it throws. A call that returns is recorded as a
    // failure and yields an empty exit, so the calling test still goes on to its other checks.
    ProgramExit expectExit(const std::function<void()>& call) {
        try {
            call();
        } catch (const ProgramExit& exit) {
            return exit;
        }
        // Not a fatal assertion, since those need a function that returns void.
        ADD_FAILURE() << "the program did not end";
        return {};
    }
    ScriptedMachine machine;
};

TEST_F(StatementCheckTest, ReturnsAtOnceWithNothingPending) {
    machine.typeAhead({key('a')});
    statementCheck(machine);
    EXPECT_EQ(machine.waits, 0);
    EXPECT_EQ(pollKeyboard(machine), "a");  // ordinary keys are left for the program
}

TEST_F(StatementCheckTest, PauseWaitsUntilAKeyThatIsNotPassedOn) {
    machine.typeAhead({control(ControlKey::pauseKey)});
    // A second pause key and an extended key leave the pause standing and 'z' ends it, which makes
    // three waits. The empty poll afterwards shows that 'z' was swallowed.
    machine.thenType({control(ControlKey::pauseKey), extended(82), key('z')});
    statementCheck(machine);
    EXPECT_EQ(machine.waits, 3);
    EXPECT_EQ(pollKeyboard(machine), "");
}

TEST_F(StatementCheckTest, BreakWhilePausedOnlyEndsThePause) {
    machine.typeAhead({control(ControlKey::pauseKey)});
    // Here the break key counts as the key that ends the pause. A ProgramExit would leave the test
    // uncaught and fail it.
    machine.thenType({control(ControlKey::breakKey)});
    statementCheck(machine);
    EXPECT_TRUE(machine.standardOutput.empty());
}

TEST_F(StatementCheckTest, BreakWritesBreakThenWaitsForOneKey) {
    machine.console().selectTextMode();
    // The break is found behind the waiting 'q', and 'w' does not serve as the last key: typed too
    // early, it is dropped, and 'k' has to be waited for.
    machine.typeAhead({key('q'), control(ControlKey::breakKey), key('w')});
    machine.thenType({key('k')});
    ProgramExit exit = expectExit([&] { statementCheck(machine); });
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(machine.standardOutput, "*Break*\r\nHit any key to return to system\r\n");
    EXPECT_TRUE(machine.scriptDone());  // the one key was waited for
    EXPECT_EQ(trimmedRow(machine.console(), 1), "*Break*");
    EXPECT_EQ(trimmedRow(machine.console(), 2), "Hit any key to return to system");
}

TEST_F(StatementCheckTest, RedirectedStreamsEndWithoutKeyWait) {
    // With the streams redirected the prompt, its line ends and the wait all fall away.
    machine.streamsAreConsole = false;
    machine.typeAhead({control(ControlKey::breakKey)});
    expectExit([&] { statementCheck(machine); });
    EXPECT_EQ(machine.standardOutput, "*Break*");
    EXPECT_EQ(machine.waits, 0);
}

TEST_F(StatementCheckTest, PrinterEchoKeyTurnsTheEchoOnAndOff) {
    machine.typeAhead({control(ControlKey::printerEchoKey)});
    statementCheck(machine);
    EXPECT_TRUE(machine.console().printerEcho());
    // The key is also passed on, as a NUL and a second character. The length is given because the
    // literal would otherwise end at its NUL.
    EXPECT_EQ(pollKeyboard(machine), std::string("\0\x72", 2));
    machine.typeAhead({control(ControlKey::printerEchoKey)});
    statementCheck(machine);
    EXPECT_FALSE(machine.console().printerEcho());
}

TEST_F(StatementCheckTest, UntrappedErrorReportsThenWaitsForAKey) {
    machine.console().selectTextMode();
    machine.thenType({key('x')});
    // The error carries its own source position, and the expected report is built from that same
    // position.
    const RunError error(inputPastEndOfFile, std::source_location::current());
    ProgramExit exit = expectExit([&] { fatalError(machine, error, 40); });
    const std::string report = errorReport(inputPastEndOfFile, 40, error.where());
    // Only the report is kept for after the screen; the prompt is not part of it.
    EXPECT_EQ(exit.afterScreen, report);
    EXPECT_EQ(machine.standardOutput, report + "\r\nHit any key to return to system\r\n");
    // The cursor stood at column 1: one blank line, the report, a blank line, the prompt.
    EXPECT_EQ(trimmedRow(machine.console(), 1), "");
    // Only the start is compared, as the row ends in an address that moves with this source file.
    EXPECT_THAT(trimmedRow(machine.console(), 2),
                ::testing::StartsWith("Input past end of file in line 40"));
    EXPECT_EQ(trimmedRow(machine.console(), 3), "");
    EXPECT_EQ(trimmedRow(machine.console(), 4), "Hit any key to return to system");
}

TEST_F(StatementCheckTest, MessageOnlyConditionEndsWithoutKeyWait) {
    // No key is scripted, so nothing is there to answer a wait.
    const RunError error(startupOutOfMemory, std::source_location::current());
    expectExit([&] { fatalError(machine, error, std::nullopt); });
    EXPECT_EQ(machine.standardOutput, "\r\nOut of memory\r\n");
    EXPECT_EQ(machine.waits, 0);
}

// Whichever way the program ends or starts over, the list file is closed.
TEST(ProgramEndTest, EveryEndAndTheRestartCloseTheFiles) {
    const RunError untrapped(inputPastEndOfFile, std::source_location::current());
    const RunError messageOnly(startupOutOfMemory, std::source_location::current());
    struct Case {
        const char* name;
        std::function<void(ScriptedMachine&)> end;
    };
    const Case cases[] = {
        {"restart",
         [](ScriptedMachine& m) {
             TrapState trap;
             restartProgram(m, trap, [] {});
         }},
        {"normal end", [](ScriptedMachine& m) { endProgram(m); }},
        {"break", [](ScriptedMachine& m) { breakProgram(m); }},
        {"untrapped error", [&](ScriptedMachine& m) { fatalError(m, untrapped, 40); }},
        {"message only", [&](ScriptedMachine& m) { fatalError(m, messageOnly, std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine machine;
        machine.thenType({key('k')});  // for the key wait after a break or an error
        // The list has to be open beforehand, or the check below would pass with nothing closed.
        machine.listFile().open("KYBD:");
        // The restart returns and an ending throws; both come to the same check.
        try {
            c.end(machine);
        } catch (const ProgramExit&) {
        }
        EXPECT_FALSE(machine.listFile().isOpen());
    }
}

// The break key at each question of the dialogue ends the program there.
TEST_F(StatementCheckTest, BreakAtEveryQuestionEndsTheProgram) {
    const Key enter = key('\r');
    // Each road goes one key further into the dialogue than the one before, and the break follows
    // it.
    const std::vector<std::vector<Key>> roads = {
        {},
        {key('E')},
        {key('E'), enter},
        {key('E'), enter, enter},
        {key('E'), enter, enter, enter},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.size());
        // A machine for each road, as the script and the recorded output must start empty.
        ScriptedMachine scripted;
        scripted.thenType(road);
        scripted.thenType({control(ControlKey::breakKey), key('k')});
        ProgramExit exit = expectExit([&] { runMainFlow(scripted); });
        EXPECT_EQ(exit.status, 0);
        EXPECT_EQ(scripted.standardOutput, "*Break*\r\nHit any key to return to system\r\n");
        EXPECT_TRUE(scripted.scriptDone());
    }
}

TEST_F(StatementCheckTest, CtrlCInATypedLineIsABreak) {
    // Here the break comes as the character 3 in the middle of a line being typed, not as a
    // control key; 'k' answers the wait that follows.
    machine.thenType({key('E'), key('a'), key('\x03'), key('k')});
    expectExit([&] { runMainFlow(machine); });
    EXPECT_THAT(machine.standardOutput, ::testing::StartsWith("*Break*"));
}

}  // namespace
}  // namespace doomtools::picbatch
