// The help is read on the batch front end's screen of 80 columns, where a longer line wraps.

#include "dmgraph/usage_text.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace doomtools::dmgraph {
namespace {

TEST(UsageText, HelpLinesFitTheBatchScreen) {
    std::string_view text = helpText();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string_view::npos) << "the help ends without a line end";
        EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
        start = end + 1;
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
