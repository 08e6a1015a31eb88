/*
 * Checks how an argument list is sorted into two outcomes: run the program, or answer at once and
 * exit. answerCommandLine is asked first, and an empty result means that the program should run,
 * with runOptions then reading the settings from the same list. Otherwise the answer carries the
 * text for output, the text for errors and the exit status. Both tests walk a table of cases, so a
 * new rule for the arguments usually means a new row.
 */
#include "picbatch/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doomtools::picbatch {
namespace {

TEST(CommandLineTest, NoArgumentsALogFileOrPngRunTheProgram) {
    struct Case {
        std::vector<std::string_view> arguments;
        // No value means that no log was asked for, which differs from a log with an odd name.
        std::optional<std::string> logPath;
        bool offersPng;
    };
    // The argument after --log is taken as it stands, so {"--log", "--png"} names a file --png and
    // leaves offersPng false, while --png before or after the pair counts as the option.
    const Case cases[] = {
        {{}, std::nullopt, false},
        {{"--log", "run.log"}, "run.log", false},
        // A file name that looks like an option is still the file's name.
        {{"--log", "--help"}, "--help", false},
        {{"--log", "--png"}, "--png", false},
        {{"--log", "-"}, "-", false},
        {{"--png"}, std::nullopt, true},
        {{"--png", "--log", "run.log"}, "run.log", true},
        {{"--log", "run.log", "--png"}, "run.log", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_FALSE(answerCommandLine(c.arguments).has_value());
        const RunOptions options = runOptions(c.arguments);
        EXPECT_EQ(options.logPath, c.logPath);
        EXPECT_EQ(options.offersPng, c.offersPng);
    }
}

TEST(CommandLineTest, EachArgumentListIsAnsweredWithItsTextAndStatus) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string output;
        std::string errors;
        int status;
    };
    const std::string usage = "Usage: picbatch [--help | --version | [--png] [--log FILE]]\n";
    // The message names the first argument that does not fit, not the first in the list: --help
    // and --version must stand alone, so {"--help", "x"} complains of x, and {"--png", "--png"} of
    // the repeat. An empty name after --log counts as a missing one. Refusals leave the output
    // empty and give status 2.
    const Case cases[] = {
        {{"--help"}, usage, "", 0},
        {{"--version"}, "picbatch " PICBATCH_VERSION "\n", "", 0},
        {{"-h"}, "", "picbatch: unexpected argument '-h'; try 'picbatch --help'\n", 2},
        {{"WAD.DIR"}, "", "picbatch: unexpected argument 'WAD.DIR'; try 'picbatch --help'\n", 2},
        {{"--help", "x"}, "", "picbatch: unexpected argument 'x'; try 'picbatch --help'\n", 2},
        {{"--version", "--help"},
         "",
         "picbatch: unexpected argument '--help'; try 'picbatch --help'\n",
         2},
        {{""}, "", "picbatch: unexpected argument ''; try 'picbatch --help'\n", 2},
        {{"--log"}, "", "picbatch: --log needs a file name; try 'picbatch --help'\n", 2},
        {{"--log", ""}, "", "picbatch: --log needs a file name; try 'picbatch --help'\n", 2},
        {{"--log", "run.log", "x"},
         "",
         "picbatch: unexpected argument 'x'; try 'picbatch --help'\n",
         2},
        {{"--log", "run.log", "--log"},
         "",
         "picbatch: unexpected argument '--log'; try 'picbatch --help'\n",
         2},
        {{"run.log", "--log"},
         "",
         "picbatch: unexpected argument 'run.log'; try 'picbatch --help'\n",
         2},
        {{"--help", "--log"},
         "",
         "picbatch: unexpected argument '--log'; try 'picbatch --help'\n",
         2},
        {{"--png", "--png"},
         "",
         "picbatch: unexpected argument '--png'; try 'picbatch --help'\n",
         2},
        {{"--png", "--help"},
         "",
         "picbatch: unexpected argument '--help'; try 'picbatch --help'\n",
         2},
        {{"--png", "--log"}, "", "picbatch: --log needs a file name; try 'picbatch --help'\n", 2},
        {{"--PNG"}, "", "picbatch: unexpected argument '--PNG'; try 'picbatch --help'\n", 2},
    };
    for (const Case& c : cases) {
        // front() is undefined on an empty vector, hence the test for one. The label is the first
        // argument alone, so several rows share the label --log.
        SCOPED_TRACE(c.arguments.empty() ? "" : std::string(c.arguments.front()));
        const std::optional<CommandLineAnswer> answer = answerCommandLine(c.arguments);
        // Must stop the test here, since the answer is dereferenced below.
        ASSERT_TRUE(answer.has_value());
        // The usage is checked whole on a pseudo-terminal; here its first line is enough.
        EXPECT_EQ(c.output == usage ? answer->output.substr(0, usage.size()) : answer->output,
                  c.output);
        EXPECT_EQ(answer->errors, c.errors);
        EXPECT_EQ(answer->status, c.status);
    }
}

}  // namespace
}  // namespace doomtools::picbatch
