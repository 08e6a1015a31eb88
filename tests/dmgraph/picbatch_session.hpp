#pragma once
// picbatch on a pseudo-terminal as a user's session runs it: in a directory of the test's, with
// the built dmgraph found first on PATH, answering each question once it is asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/picbatch/program_on_pty.hpp"

namespace doomtools::dmgraph::test {

// `environment` is added to the program's own, DMGRAPH_WAD=... for one.
inline std::unique_ptr<picbatch::test::PtyProgram> startPicbatchSession(
    const std::string& directory, const std::vector<std::string>& environment) {
    picbatch::test::PtyProgram::Options options = picbatch::test::programOptions();
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.environment.push_back(
        "PATH=" + std::filesystem::path(DMGRAPH_BINARY).parent_path().string() + ":/usr/bin:/bin");
    options.workingDirectory = directory;
    return std::make_unique<picbatch::test::PtyProgram>(options);
}

// Each question's text and the keys that answer it: a key typed before its question is asked
// would not be taken for it.
using Answers = std::vector<std::pair<const char*, const char*>>;

inline testing::AssertionResult answerQuestions(picbatch::test::PtyProgram& program,
                                                const Answers& answers) {
    for (const auto& [question, keys] : answers) {
        if (!program.waitForScreenText(question)) {
            return testing::AssertionFailure() << "never asked \"" << question << "\":\n"
                                               << program.screenText();
        }
        program.send(keys);
    }
    return testing::AssertionSuccess();
}

}  // namespace doomtools::dmgraph::test
