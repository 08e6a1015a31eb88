// A fault a sanitizer finds in a program the test starts fails that test, whatever the test
// itself looks at: the report reaches the test through its folder, not the program's screen.

#include "tests/support/child_sanitizer_reports.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace doomtools::picbatch::test {
namespace {

// Runs the fault helper with its output thrown away, as a screen nobody reads would.
void runFault(const std::string& fault) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(SANITIZER_FAULT_BINARY, SANITIZER_FAULT_BINARY, fault.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) || WIFSIGNALED(status));
}

struct FaultCase {
    const char* fault;
    const char* reported;  // what the sanitizer's report says
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.fault;
}

class ChildSanitizerReportTest : public testing::TestWithParam<FaultCase> {};

TEST_P(ChildSanitizerReportTest, FailsTheTestWithTheReport) {
    runFault(GetParam().fault);
    EXPECT_NONFATAL_FAILURE(failOnChildSanitizerReports(), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(Faults, ChildSanitizerReportTest,
                         testing::Values(FaultCase{"leak", "LeakSanitizer"},
                                         FaultCase{"overflow", "heap-buffer-overflow"},
                                         FaultCase{"undefined", "signed integer overflow"}),
                         [](const auto& test) { return std::string(test.param.fault); });

TEST(ChildSanitizerReportTest, CleanProgramLeavesNoReport) {
    runFault("none");
    failOnChildSanitizerReports();  // a report would fail this test here
}

}  // namespace
}  // namespace doomtools::picbatch::test
