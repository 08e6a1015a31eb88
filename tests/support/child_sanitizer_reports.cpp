#include "tests/support/child_sanitizer_reports.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace doomtools::picbatch::test {
namespace {

// The variables every sanitizer of the build reads its options from; leak reports follow
// ASAN_OPTIONS.
constexpr const char* optionVariables[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS"};

std::filesystem::path& reportFolder() {
    static std::filesystem::path folder;
    return folder;
}

// The test process itself reads its options before this runs and keeps reporting on its
// standard error, which the test runner shows; only the programs it starts inherit this.
void sendChildReportsToFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "picbatch-sanitizer-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed: the programs' sanitizer reports would go unseen";
        return;
    }
    reportFolder() = pattern;
    for (const char* variable : optionVariables) {
        const char* current = std::getenv(variable);
        std::string options = current != nullptr ? current : "";
        // A later option overrides an earlier one, so this wins over whatever came before.
        options += ":log_path=" + (reportFolder() / "report").string();
        setenv(variable, options.c_str(), 1);
    }
}

class ChildReportCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { failOnChildSanitizerReports(); }
};

class ChildReportFolder : public testing::Environment {
    void SetUp() override { sendChildReportsToFolder(); }
    // A program that outlived its test and reported afterwards still fails the run.
    void TearDown() override {
        failOnChildSanitizerReports();
        std::error_code ignored;
        std::filesystem::remove(reportFolder(), ignored);
    }
};

[[maybe_unused]] const bool registered = [] {
    testing::AddGlobalTestEnvironment(new ChildReportFolder);
    testing::UnitTest::GetInstance()->listeners().Append(new ChildReportCheck);
    return true;
}();

}  // namespace

void failOnChildSanitizerReports() {
    if (reportFolder().empty()) return;
    std::error_code error;
    std::vector<std::filesystem::path> reports;
    for (const auto& entry : std::filesystem::directory_iterator(reportFolder(), error))
        reports.push_back(entry.path());
    std::sort(reports.begin(), reports.end());
    for (const auto& report : reports) {
        std::ifstream in(report);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        ADD_FAILURE() << "A program started by the test reported (" << report.filename().string()
                      << "):\n"
                      << text;
        std::filesystem::remove(report, error);
    }
}

}  // namespace doomtools::picbatch::test
