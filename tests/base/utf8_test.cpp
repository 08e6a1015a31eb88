// The UTF-8 forms at the edges of each length, and what stands in for a value that is no
// character.

#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace doomtools::picbatch {
namespace {

struct EncodingCase {
    char32_t character;
    std::string bytes;
};

TEST(Utf8Test, EachLengthAndItsEdges) {
    const EncodingCase cases[] = {
        {0x0000, std::string(1, '\0')},
        {U'A', "A"},
        {0x007F, "\x7F"},
        {0x0080, "\xC2\x80"},
        {0x00E9, "\xC3\xA9"},
        {0x07FF, "\xDF\xBF"},
        {0x0800, "\xE0\xA0\x80"},
        {0x263A, "\xE2\x98\xBA"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        // No character: the replacement character instead.
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.character));
        EXPECT_EQ(encodeUtf8(c.character), c.bytes);
    }
}

TEST(Utf8Test, AppendKeepsWhatIsThere) {
    std::string text = "a";
    appendUtf8(text, 0x00E9);
    appendUtf8(text, 0x10000);
    EXPECT_EQ(text, "a\xC3\xA9\xF0\x90\x80\x80");
}

}  // namespace
}  // namespace doomtools::picbatch
