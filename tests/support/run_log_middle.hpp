#pragma once
// A run log line without its time and seconds, which the run itself decides; those two are
// checked for their form only.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace doomtools::picbatch::test {

inline std::string logLineMiddle(const std::string& line) {
    const auto first = line.find('\t');
    const auto last = line.rfind('\t');
    EXPECT_THAT(line.substr(0, first),
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"));
    EXPECT_THAT(line.substr(last + 1), ::testing::MatchesRegex("[0-9]+\\.[0-9]{3}\n"));
    return line.substr(first + 1, last - first - 1);
}

}  // namespace doomtools::picbatch::test
