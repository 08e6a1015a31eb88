#include "exec/interpreter_call.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace doomtools::picbatch {
namespace {

TEST(InterpreterCallTest, ComspecIsTheFirstEntryWithExactlyThatName) {
    struct Case {
        std::vector<const char*> environment;
        std::optional<std::string> comspec;
    };
    const Case cases[] = {
        {{"PATH=/bin", "COMSPEC=C:\\COMMAND.COM", "COMSPEC=second"}, "C:\\COMMAND.COM"},
        {{"COMSPEC="}, ""},
        {{"comspec=lower"}, std::nullopt},
        {{"COMSPECX=1", "XCOMSPEC=2", "COMSPEC"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<const char*> environment = c.environment;
        environment.push_back(nullptr);
        const char* found = comspecIn(environment.data());
        EXPECT_EQ(found ? std::optional<std::string>(found) : std::nullopt, c.comspec)
            << testing::PrintToString(c.environment);
    }
}

TEST(InterpreterCallTest, NulBytesAreLeftOutOfTheArguments) {
    const char* noComspec[] = {nullptr};
    const std::string command("dmgraph a\0b", 11);
    EXPECT_EQ(interpreterCallFor(command, noComspec),
              (InterpreterCall{"dmgraph", {"dmgraph", "ab"}, true}));
    const char* comspec[] = {"COMSPEC=/x/command.com", nullptr};
    EXPECT_EQ(interpreterCallFor(command, comspec),
              (InterpreterCall{"/x/command.com", {"/x/command.com", "/C", "dmgraph ab"}}));
}

TEST(InterpreterCallTest, WithoutComspecTheWordsAreTheArgumentsAndTheFirstIsLookedFor) {
    struct Case {
        const char* command;
        InterpreterCall call;
    };
    const Case cases[] = {
        {"dmgraph PIC1 -e C:\\P\\PIC1.GIF -b",
         {"dmgraph", {"dmgraph", "PIC1", "-e", "C:\\P\\PIC1.GIF", "-b"}, true}},
        {"  dmgraph\t'a;b' $(x) ", {"dmgraph", {"dmgraph", "'a;b'", "$(x)"}, true}},
        {"/opt/dmgraph x", {"/opt/dmgraph", {"/opt/dmgraph", "x"}, true}},
        {"   ", {"", {}, true}},
    };
    const char* noComspec[] = {"PATH=/bin", nullptr};
    for (const Case& c : cases) {
        EXPECT_EQ(interpreterCallFor(c.command, noComspec), c.call) << c.command;
    }
}

}  // namespace
}  // namespace doomtools::picbatch
