// How a tool's ending is read from its wait status and how its signal is named on the screen
// and in the run log.

#include "exec/command_ending.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace doomtools::picbatch {
namespace {

TEST(CommandEndingTest, TheWaitStatusGivesTheExitStatusOrTheSignal) {
    struct Case {
        const char* name;
        int waitStatus;
        CommandEnding ending;
    };
    const Case cases[] = {
        {"exit 0", 0x0000, {0, 0}},      {"exit 3", 0x0300, {3, 0}},
        {"exit 255", 0xff00, {255, 0}},  {"killed", 0x0009, {0, 9}},
        {"terminated", 0x000f, {0, 15}}, {"segmentation fault with a core dump", 0x008b, {0, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(endingFromWaitStatus(c.waitStatus), c.ending);
    }
}

// A signal without a short name keeps the SIG before its number, so that the shown ending
// always reads as a signal.
TEST(CommandEndingTest, SignalNamesCarrySigWithOrWithoutAShortName) {
    struct Case {
        int signal;
        const char* name;
    };
    const Case cases[] = {
        {1, "SIGHUP"},   {2, "SIGINT"}, {9, "SIGKILL"}, {11, "SIGSEGV"},
        {15, "SIGTERM"}, {40, "SIG40"}, {64, "SIG64"},  {200, "SIG200"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signalName(c.signal), c.name) << c.signal;
    }
}

}  // namespace
}  // namespace doomtools::picbatch
