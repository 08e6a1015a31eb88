#pragma once
// A run log line's fields apart: its middle without the time and seconds, which the run itself
// decides and which are checked for their form only, and its message, the last field.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace doomtools::picbatch::test {

// The mode, entry, command and result fields, tab-separated.
inline std::string logLineMiddle(const std::string& line) {
    const auto first = line.find('\t');
    const auto message = line.rfind('\t');
    const auto seconds = line.rfind('\t', message - 1);
    EXPECT_THAT(line.substr(0, first),
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"));
    EXPECT_THAT(line.substr(seconds + 1, message - seconds - 1),
                ::testing::MatchesRegex("[0-9]+\\.[0-9]{3}"));
    return line.substr(first + 1, seconds - first - 1);
}

// The message field, as written (escaped), without the line end.
inline std::string logLineMessage(const std::string& line) {
    EXPECT_TRUE(line.ends_with('\n'));
    const auto message = line.rfind('\t');
    return line.substr(message + 1, line.size() - message - 2);
}

}  // namespace doomtools::picbatch::test
