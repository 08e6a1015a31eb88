#include "base/write_all.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "base/unique_fd.hpp"

namespace doomtools {
namespace {

// What one call of the fake write does: take up to `takes` bytes (0 moves nothing), or fail
// with `error` when it is not 0.
struct Step {
    std::size_t takes;
    int error;
};

struct WriteCase {
    const char* name;
    std::vector<Step> steps;  // the calls in order; past the last, each call takes all
    int expectedError;
    std::string expectedOut;
    std::vector<std::size_t> expectedDone;  // `done` as each call saw it
};

class WriteAllTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteAllTest, MovesTheRestOrTellsWhatStoppedIt) {
    const WriteCase& row = GetParam();
    const std::string bytes = "abcdefghij";
    std::string out;
    std::vector<std::size_t> done;
    std::size_t call = 0;
    const int error = writeAllWith(
        -1, std::as_bytes(std::span(bytes)),
        [&](const std::byte* data, std::size_t size, std::size_t doneSoFar) -> ssize_t {
            done.push_back(doneSoFar);
            const Step step = call < row.steps.size() ? row.steps[call] : Step{size, 0};
            ++call;
            if (step.error != 0) {
                errno = step.error;
                return -1;
            }
            const std::size_t taken = std::min(step.takes, size);
            out.append(reinterpret_cast<const char*>(data), taken);
            return static_cast<ssize_t>(taken);
        });
    EXPECT_EQ(error, row.expectedError);
    EXPECT_EQ(out, row.expectedOut);
    EXPECT_EQ(done, row.expectedDone);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WriteAllTest,
    ::testing::Values(
        WriteCase{"AllAtOnce", {}, 0, "abcdefghij", {0}},
        WriteCase{"ShortWritesGoOn", {{3, 0}, {4, 0}}, 0, "abcdefghij", {0, 3, 7}},
        WriteCase{"InterruptedIsTriedAgain", {{2, 0}, {0, EINTR}}, 0, "abcdefghij", {0, 2, 2}},
        WriteCase{"NothingMovedIsAnError", {{4, 0}, {0, 0}}, EIO, "abcd", {0, 4}},
        WriteCase{"FullDiskAfterAPart", {{6, 0}, {0, ENOSPC}}, ENOSPC, "abcdef", {0, 6}},
        WriteCase{"SizeLimitAfterAPart", {{1, 0}, {0, EFBIG}}, EFBIG, "a", {0, 1}},
        WriteCase{"OtherErrorAtOnce", {{0, EBADF}}, EBADF, "", {0}}),
    [](const ::testing::TestParamInfo<WriteCase>& row) { return std::string(row.param.name); });

// The real loop over write(2), against a file-size limit that cuts the second of two writes
// short and fails the third.
TEST(WriteAllFileTest, ASizeLimitKeepsWhatFittedAndSaysEfbig) {
    char path[] = "/tmp/write_all_testXXXXXX";
    UniqueFd fd(::mkstemp(path));
    ASSERT_TRUE(fd.valid());
    ::unlink(path);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ::sigaction(SIGXFSZ, &ignore, &before);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = 5;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string bytes = "abcdefghij";
    const int error = writeAll(fd.get(), std::as_bytes(std::span(bytes)));
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(error, EFBIG);
    char back[16] = {};
    EXPECT_EQ(::pread(fd.get(), back, sizeof back, 0), 5);
    EXPECT_EQ(std::string(back), "abcde");
}

}  // namespace
}  // namespace doomtools
