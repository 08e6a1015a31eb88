/*
 * Checks how the program's arguments are sorted into two outcomes: an immediate answer, made of
 * output text, error text and exit status, or no answer, which means that the program runs.
 * answerCommandLine decides between them, and runLogPath gives the log file of a run, if one was
 * named. The first test covers argument lists that lead to a run, the second a table of those that
 * are answered at once.
 */
#include "picbatch/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace doomtools::picbatch {
namespace {

TEST(CommandLineTest, NoArgumentsOrALogFileRunTheProgram) {
    EXPECT_FALSE(answerCommandLine({}).has_value());
    EXPECT_FALSE(runLogPath({}).has_value());
    // A file name that looks like an option is still the file's name.
    for (std::string_view file : {"run.log", "--help", "-"}) {
        // The word after --log is taken as it stands, so --help here names a file and brings up no
        // usage text.
        const std::vector<std::string_view> arguments = {"--log", file};
        EXPECT_FALSE(answerCommandLine(arguments).has_value()) << file;
        EXPECT_EQ(runLogPath(arguments), std::string(file));
    }
}

TEST(CommandLineTest, EachArgumentListIsAnsweredWithItsTextAndStatus) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string output;
        std::string errors;
        // 0 for the usage and the version, 2 for a refused list, whose complaint names the first
        // argument that does not fit: "run.log --log" is refused for run.log, but "--log run.log
        // x" for x.
        int status;
    };
    const std::string usage = "Usage: picbatch [--help | --version | --log FILE]\n";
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
    };
    for (const Case& c : cases) {
        // front() needs a first element, so an empty list gets an empty trace.
        SCOPED_TRACE(c.arguments.empty() ? "" : std::string(c.arguments.front()));
        const std::optional<CommandLineAnswer> answer = answerCommandLine(c.arguments);
        // A missing answer has to stop the test here, since the lines below dereference it.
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
