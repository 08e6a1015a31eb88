// How long a lone Esc waits for the rest of a sequence, stated here in milliseconds: a test
// that computes its times from the decoder's own constant passes whatever that constant is.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "keys/key_decoder.hpp"
#include "tests/support/test_keys.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using std::chrono::milliseconds;

const KeyDecoder::Clock::time_point start{};

TEST(LoneEscWaitTest, TheDeadlineIs25MillisecondsAfterTheEsc) {
    KeyDecoder decoder;
    std::vector<Key> out;
    decoder.feed("\x1b", start, out);
    EXPECT_EQ(decoder.deadline(), start + milliseconds(25));
}

TEST(LoneEscWaitTest, AByteWithin25MillisecondsJoinsTheEsc) {
    struct Case {
        const char* name;
        milliseconds after;  // from the Esc to the next byte
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"at once", milliseconds(0), {extended(30)}},
        {"24 ms later", milliseconds(24), {extended(30)}},
        {"25 ms later", milliseconds(25), {escKey, key('a')}},
        {"250 ms later", milliseconds(250), {escKey, key('a')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        std::vector<Key> out;
        decoder.feed("\x1b", start, out);
        decoder.expire(start + c.after, out);
        decoder.feed("a", start + c.after, out);
        EXPECT_EQ(out, c.keys);
    }
}

}  // namespace
}  // namespace doomtools::picbatch
