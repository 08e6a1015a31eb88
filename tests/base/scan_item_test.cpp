#include "base/scan_item.hpp"

#include <gtest/gtest.h>

namespace doomtools::picbatch {
namespace {

struct ScanCase {
    const char* name;
    std::string text;
    std::string value;
    std::optional<char> follower;
};

class ScanItemTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanItemTest, GivesValueAndFollower) {
    const ScanCase& c = GetParam();
    ScannedItem item = scanItem(c.text);
    EXPECT_EQ(item.value, c.value);
    EXPECT_EQ(item.follower, c.follower);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ScanItemTest,
    testing::Values(ScanCase{"plain", "C:\\DOOM\\DOOMPIC", "C:\\DOOM\\DOOMPIC", std::nullopt},
                    ScanCase{"blanksAround", "  C:\\DOOM   ", "C:\\DOOM", std::nullopt},
                    ScanCase{"empty", "", "", std::nullopt},
                    ScanCase{"blanksOnly", " \t\n ", "", std::nullopt},
                    ScanCase{"comma", "A,B", "A", ','},
                    ScanCase{"quotedComma", "\"A,B\"", "A,B", std::nullopt},
                    ScanCase{"quotedKeepsBlanks", "\" A B \"  ", " A B ", std::nullopt},
                    ScanCase{"textAfterQuote", "\"AB\" CD", "AB", 'C'},
                    ScanCase{"unclosedQuote", "\"AB", "AB", std::nullopt},
                    ScanCase{"tabKeptSpacesTrimmed", "A\t  ", "A\t", std::nullopt},
                    ScanCase{"quoteInsidePlain", "A\"B", "A\"B", std::nullopt},
                    ScanCase{"leadingTabAndLinefeed", "\t\nX", "X", std::nullopt}),
    [](const testing::TestParamInfo<ScanCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace doomtools::picbatch
