#pragma once
// A run log line's fields apart: its middle without the time and seconds, which the run itself
// decides and which are checked for their form only, and its message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doomtools::picbatch::test {

inline std::vector<std::string> logLineFields(const std::string& line) {
    EXPECT_TRUE(line.ends_with('\n'));
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start, line.size() - start - (line.ends_with('\n') ? 1 : 0)));
    EXPECT_EQ(fields.size(), 8u) << line;
    fields.resize(8);
    return fields;
}

// The mode, entry, command and result fields, tab-separated.
inline std::string logLineMiddle(const std::string& line) {
    const std::vector<std::string> fields = logLineFields(line);
    EXPECT_THAT(fields[0],
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"));
    EXPECT_THAT(fields[5], ::testing::MatchesRegex("[0-9]+\\.[0-9]{3}"));
    return fields[1] + "\t" + fields[2] + "\t" + fields[3] + "\t" + fields[4];
}

// The message field, as written (escaped).
inline std::string logLineMessage(const std::string& line) {
    return logLineFields(line)[6];
}

}  // namespace doomtools::picbatch::test
