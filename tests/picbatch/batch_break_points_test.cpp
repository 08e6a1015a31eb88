// A break pressed at each statement check of the batch run acts there: the screen stops where
// the check stands, the counts in the run's line are those of that moment, and no tool starts
// after it. A check that went missing would let the run write on (or start the tool) before
// the next one acted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "picbatch/main_flow.hpp"
#include "tests/support/run_log_middle.hpp"
#include "tests/support/screen_helpers.hpp"
#include "tests/support/scripted_machine.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

// Counts the looks at the keyboard (each statement check is one, and so is each poll) from
// the moment the last answer of the dialogue was typed, and presses the break key at look n.
// The key that "Hit any key to return to system" waits for is given when it is asked for.
class BreakAtLook : public ScriptedMachine {
  public:
    explicit BreakAtLook(int n) : breakAt_(n) {}
    void takeInput() override {
        if (scriptDone() && ++looks_ == breakAt_) typeAhead({breakKey});
    }
    void waitForInput() override {
        if (scriptDone() && looks_ >= breakAt_) {
            typeAhead({key('k')});
            return;
        }
        ScriptedMachine::waitForInput();
    }

  private:
    int breakAt_;
    int looks_ = 0;
};

// The last line of the run log without its time and seconds, if there is one.
std::optional<std::string> runLine(const ScriptedMachine& machine) {
    if (machine.runLog.empty()) return std::nullopt;
    return logLineMiddle(machine.runLog.back());
}

enum class Road { twoEntries, firstToolFails, haltAfterFirst, missingList };

struct BreakPoint {
    const char* name;
    Road road;
    int look;
    const char* above;     // the row above the one where "*Break*" stands; {dir}: the list's
    const char* breakRow;  // the row of "*Break*", with what stood before it on that row
    std::size_t toolRuns;
    std::optional<std::string> runLine;
};

const std::string sep(79, '-');

const BreakPoint breakPoints[] = {
    // After the last answer: the run's statement checks follow the background answer.
    {"before the run", Road::twoEntries, 5, "Do you want a black backround (Y/N)? N", "*Break*", 0,
     std::nullopt},
    {"set-up, before the run is on record", Road::twoEntries, 7,
     "Do you want a black backround (Y/N)? N", "*Break*", 0, std::nullopt},
    {"set-up, once the run is on record", Road::twoEntries, 8,
     "Do you want a black backround (Y/N)? N", "*Break*", 0,
     "run\tWAD.DIR\t0 worked, 0 created, 0 failed\tbreak"},
    {"set-up, after its empty rows", Road::twoEntries, 9, "", "*Break*", 0,
     "run\tWAD.DIR\t0 worked, 0 created, 0 failed\tbreak"},
    {"entry, before it is counted", Road::twoEntries, 13, "", "*Break*", 0,
     "run\tWAD.DIR\t0 worked, 0 created, 0 failed\tbreak"},
    {"entry, once it is counted", Road::twoEntries, 14, "", "*Break*", 0,
     "run\tWAD.DIR\t1 worked, 0 created, 0 failed\tbreak"},
    {"entry, after the separator", Road::twoEntries, 15, sep.c_str(), "*Break*", 0,
     "run\tWAD.DIR\t1 worked, 0 created, 0 failed\tbreak"},
    {"entry, before the tool", Road::twoEntries, 16, "Extracting ONE.....................",
     "*Break*", 0, "run\tWAD.DIR\t1 worked, 0 created, 0 failed\tbreak"},
    {"entry, after the tool", Road::twoEntries, 17, "Extracting ONE.....................",
     "*Break*", 1, "run\tWAD.DIR\t1 worked, 0 created, 0 failed\tbreak"},
    {"entry, after the result line", Road::twoEntries, 18, "Extracting ONE.....................",
     "Writing P\\ONE.GIF!*Break*", 1, "run\tWAD.DIR\t1 worked, 0 created, 0 failed\tbreak"},
    {"halt check, after the entry is done", Road::twoEntries, 19,
     "Extracting ONE.....................", "Writing P\\ONE.GIF!*Break*", 1,
     "run\tWAD.DIR\t1 worked, 1 created, 0 failed\tbreak"},
    {"second entry, once it is counted", Road::twoEntries, 22,
     "Extracting ONE.....................", "Writing P\\ONE.GIF!*Break*", 1,
     "run\tWAD.DIR\t2 worked, 1 created, 0 failed\tbreak"},
    {"end of list, after the separator", Road::twoEntries, 31, sep.c_str(), "*Break*", 2,
     "run\tWAD.DIR\t2 worked, 2 created, 0 failed\tbreak"},
    {"summary, before its first empty row", Road::twoEntries, 32, "End of WAD.DIR encountered.",
     "*Break*", 2, "run\tWAD.DIR\t2 worked, 2 created, 0 failed\tbreak"},
    {"summary, after its first empty row", Road::twoEntries, 33, "", "*Break*", 2,
     "run\tWAD.DIR\t2 worked, 2 created, 0 failed\tbreak"},
    {"summary, after the worked count", Road::twoEntries, 34, " 2  images worked with.", "*Break*",
     2, "run\tWAD.DIR\t2 worked, 2 created, 0 failed\tbreak"},
    {"summary, after its second empty row", Road::twoEntries, 35, "", "*Break*", 2,
     "run\tWAD.DIR\t2 worked, 2 created, 0 failed\tbreak"},
    {"final pause, before it", Road::twoEntries, 36, " 2  GIF images created.", "*Break*", 2,
     "run\tWAD.DIR\t2 worked, 2 created, 0 failed\tend of list"},
    {"final pause, after it", Road::twoEntries, 38, " 2  GIF images created.", "*Break*", 2,
     "run\tWAD.DIR\t2 worked, 2 created, 0 failed\tend of list"},

    {"failure line, before it is counted", Road::firstToolFails, 18,
     "dmgraph failed (exit status 1).", "*Break*", 1,
     "run\tWAD.DIR\t1 worked, 0 created, 0 failed\tbreak"},
    {"failure line, once it is counted", Road::firstToolFails, 19,
     "dmgraph failed (exit status 1).", "*Break*", 1,
     "run\tWAD.DIR\t1 worked, 0 created, 1 failed\tbreak"},
    {"summary, before the failed count", Road::firstToolFails, 36, " 1  GIF images created.",
     "*Break*", 2, "run\tWAD.DIR\t2 worked, 1 created, 1 failed\tbreak"},
    {"summary, after the failed count", Road::firstToolFails, 37, " 1  failed.", "*Break*", 2,
     "run\tWAD.DIR\t2 worked, 1 created, 1 failed\tend of list"},

    {"pause prompt, before it", Road::haltAfterFirst, 21, "Extracting ONE.....................",
     "Writing P\\ONE.GIF!*Break*", 1, "run\tWAD.DIR\t1 worked, 1 created, 0 failed\tbreak"},
    {"pause prompt, once it is shown", Road::haltAfterFirst, 22, "",
     "Operation halted by user...........Continue(Y/N)? *Break*", 1,
     "run\tWAD.DIR\t1 worked, 1 created, 0 failed\tbreak"},

    {"file error, before its message", Road::missingList, 11, "", "*Break*", 0,
     "run\tNOSUCH.DIR\t0 worked, 0 created, 0 failed\tbreak"},
    {"file error, after its message", Road::missingList, 12, "{dir}/NOSUCH.DIR: no such file",
     "*Break*", 0, "run\tNOSUCH.DIR\t0 worked, 0 created, 0 failed\tfile error"},
};

class BatchBreakPointsTest : public ::testing::TestWithParam<BreakPoint> {
  protected:
    void SetUp() override {
        ASSERT_EQ(chdir(directory.root().c_str()), 0);
        directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
    }
    WorkingDirectoryGuard workingDirectory;
    TempTree directory;
};

TEST_P(BatchBreakPointsTest, ABreakActsAtItsCheck) {
    const BreakPoint& point = GetParam();
    BreakAtLook machine(point.look);
    machine.thenType({key('E')});
    machine.thenType(line("P"));
    machine.thenType(line(point.road == Road::missingList ? "NOSUCH" : ""));
    machine.thenType({enterKey});
    if (point.road == Road::firstToolFails) machine.endings = {{.exitStatus = 1}};
    if (point.road == Road::haltAfterFirst) {
        machine.onCommand = [&machine](const Text&) {
            if (machine.commands.size() == 1) machine.typeAhead({key('x')});
        };
    }
    machine.thenType({key('n')});
    EXPECT_THROW(runMainFlow(machine), ProgramExit);
    int row = 0;
    for (int r = 2; r <= screenRows; ++r) {
        if (trimmedRow(machine.console(), r).find("*Break*") != std::string::npos) row = r;
    }
    ASSERT_NE(row, 0);
    // The list's directory is the test's own.
    std::string above = point.above;
    if (auto at = above.find("{dir}"); at != std::string::npos)
        above.replace(at, 5, directory.root().string());
    EXPECT_EQ(trimmedRow(machine.console(), row - 1), above);
    EXPECT_EQ(trimmedRow(machine.console(), row), point.breakRow);
    EXPECT_EQ(trimmedRow(machine.console(), row + 1), "Hit any key to return to system");
    EXPECT_EQ(machine.commands.size(), point.toolRuns);
    EXPECT_EQ(runLine(machine), point.runLine);
}

std::string pointName(const testing::TestParamInfo<BreakPoint>& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name + "_" + std::to_string(info.index);
}

void PrintTo(const BreakPoint& point, std::ostream* os) {
    *os << point.name;
}

INSTANTIATE_TEST_SUITE_P(Points, BatchBreakPointsTest, testing::ValuesIn(breakPoints), pointName);

}  // namespace
}  // namespace doomtools::picbatch
