// The pause the farewell and the end of a run wait in: one wait of its length on the
// machine, with the keys and the screen left alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "picbatch/program.hpp"
#include "tests/support/screen_text.hpp"
#include "tests/support/scripted_machine.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

TEST(SleepForTest, WaitsItsLengthReadingNoKeyAndShowingNothing) {
    ScriptedMachine machine;
    Program program{machine};
    Console& console = machine.console();
    console.selectTextMode();
    console.write("before the pause");
    machine.typeAhead({key('z')});
    const std::vector<std::string> before = screenOf(console);

    program.sleepFor(std::chrono::milliseconds(1500));

    EXPECT_THAT(machine.pauses, ::testing::ElementsAre(std::chrono::milliseconds(1500)));
    EXPECT_EQ(machine.waits, 0) << "the pause waited for input";
    EXPECT_FALSE(machine.keys().empty()) << "the key typed ahead was taken";
    EXPECT_EQ(screenOf(console), before);
    EXPECT_EQ(console.row(), 1);
    EXPECT_EQ(console.column(), 17);
    EXPECT_FALSE(console.cursorVisible());
}

}  // namespace
}  // namespace doomtools::picbatch
