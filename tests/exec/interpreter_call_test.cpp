#include "exec/interpreter_call.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace picbatch {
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
              (InterpreterCall{"/bin/sh", {"/bin/sh", "-c", "exec 'dmgraph' 'ab'"}}));
    const char* comspec[] = {"COMSPEC=/x/command.com", nullptr};
    EXPECT_EQ(interpreterCallFor(command, comspec),
              (InterpreterCall{"/x/command.com", {"/x/command.com", "/C", "dmgraph ab"}}));
}

}  // namespace
}  // namespace picbatch
