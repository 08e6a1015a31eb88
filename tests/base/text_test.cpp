#include "base/text.hpp"

#include <gtest/gtest.h>

#include "base/cp437.hpp"
#include "base/run_error.hpp"
#include "tests/support/raised_error.hpp"

namespace doomtools::picbatch {
namespace {

using test::raisedBy;

TEST(TextTest, UpperCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(upperCase("abz AZ\x1b\r\x82{"), "ABZ AZ\x1b\r\x82{");
    EXPECT_EQ(upperCase(""), "");
}

TEST(TextTest, OutOfRangeArgumentsRaiseIllegalFunctionCall) {
    EXPECT_EQ(charFromCode(27), "\x1b");
    EXPECT_EQ(repeatChar(0, '-'), "");
    EXPECT_EQ(repeatChar(3, '-'), "---");
    EXPECT_EQ(raisedBy([] { charFromCode(256); }), illegalFunctionCall);
    EXPECT_EQ(raisedBy([] { charFromCode(-1); }), illegalFunctionCall);
    EXPECT_EQ(raisedBy([] { repeatChar(-1, ' '); }), illegalFunctionCall);
    EXPECT_EQ(join(std::string(32766, 'a'), "b").size(), 32767u);
    EXPECT_EQ(raisedBy([] { join(std::string(32767, 'a'), "b"); }), illegalFunctionCall);
}

TEST(Cp437Test, EveryGlyphButBlanksMapsBackToItsCode) {
    for (int code = 1; code < 256; ++code) {
        auto back = unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_EQ(cp437ToUtf8(130), "\xc3\xa9");      // é
    EXPECT_EQ(cp437ToUtf8(1), "\xe2\x98\xba");    // ☺
    EXPECT_EQ(cp437ToUtf8(127), "\xe2\x8c\x82");  // ⌂
    EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
}

}  // namespace
}  // namespace doomtools::picbatch
