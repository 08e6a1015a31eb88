// The host's spelling of typed text: UTF-8 passes, anything else is read as the PC character
// set; and the way back used to compare disk names with typed ones.

#include "base/host_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace doomtools::picbatch {
namespace {

struct HostTextCase {
    const char* label;
    std::string typed;
    std::string host;
};

TEST(HostTextTest, Utf8PassesAndOtherTextIsReadAsThePcCharacterSet) {
    const HostTextCase cases[] = {
        {"ASCII", "PIC1.GIF", "PIC1.GIF"},
        {"control bytes stay", std::string("a\x01\x1b\x7f") + '\0',
         std::string("a\x01\x1b\x7f") + '\0'},
        {"typed PC e acute", "caf\x82", "caf\xC3\xA9"},
        {"typed PC capital E acute", "CAF\x90", "CAF\xC3\x89"},
        {"PC box and Greek", "\xB3\xE0", "\xE2\x94\x82\xCE\xB1"},
        {"PC 255 is a no-break space", "\xFF", "\xC2\xA0"},
        {"valid UTF-8 unchanged", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"four-byte UTF-8 unchanged", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        // One lone PC byte makes the whole text PC, the UTF-8 pair included.
        {"mixed", "caf\xC3\xA9 \x82", "caf\xE2\x94\x9C\xE2\x8C\x90 \xC3\xA9"},
        // PC "├⌐" is also the UTF-8 for "é": taken as UTF-8.
        {"PC bytes that form UTF-8", "\xC3\xA9", "\xC3\xA9"},
        {"overlong form is not UTF-8", "\xC0\xAF", "\xE2\x94\x94\xC2\xBB"},
        // The largest overlong form of each length, one below the smallest value it may carry.
        {"overlong two-byte form of 0x7F", "\xC1\xBF", "\xE2\x94\xB4\xE2\x94\x90"},
        {"overlong three-byte form of 0x7FF", "\xE0\x9F\xBF", "\xCE\xB1\xC6\x92\xE2\x94\x90"},
        {"overlong four-byte form of 0xFFFF", "\xF0\x8F\xBF\xBF",
         "\xE2\x89\xA1\xC3\x85\xE2\x94\x90\xE2\x94\x90"},
        {"surrogate is not UTF-8", "\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"},
        {"cut sequence is not UTF-8", "\xE2\x94", "\xCE\x93\xC3\xB6"},
    };
    for (const HostTextCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(hostTextFromDos(c.typed), c.host);
        EXPECT_EQ(isValidUtf8(c.host), true);
    }
}

struct DosTextCase {
    const char* label;
    std::string host;
    Text dos;
};

TEST(HostTextTest, HostNamesComeBackInThePcCharacterSetWhereTheyCan) {
    const DosTextCase cases[] = {
        {"ASCII", "WAD.DIR", "WAD.DIR"},
        {"e acute", "caf\xC3\xA9", "caf\x82"},
        {"no PC code for a character: unchanged", "caf\xC3\xA9\xE2\x82\xAC",
         "caf\xC3\xA9\xE2\x82\xAC"},
        {"not UTF-8: unchanged", "caf\xE9", "caf\xE9"},
    };
    for (const DosTextCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(dosTextFromHost(c.host), c.dos);
    }
    for (int code = 128; code < 256; ++code) {
        const Text typed(1, static_cast<char>(code));
        EXPECT_EQ(dosTextFromHost(hostTextFromDos(typed)), typed) << code;
    }
}

}  // namespace
}  // namespace doomtools::picbatch
