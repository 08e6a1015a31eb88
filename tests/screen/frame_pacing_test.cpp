#include "screen/frame_pacing.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace doomtools::picbatch {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacing::Clock;

// A frame is asked for at each of `asked` (milliseconds from the start); a frame held back is
// written as soon as it falls due, as the program's waits do. Returns when frames were written.
std::vector<int> writtenAt(const std::vector<int>& asked, int until) {
    FramePacing pacing;
    const Clock::time_point start{};
    std::vector<int> written;
    std::size_t next = 0;
    for (int ms = 0; ms <= until; ++ms) {
        const Clock::time_point now = start + std::chrono::milliseconds(ms);
        if (auto due = pacing.due(); due && *due <= now) {
            pacing.written(now);
            written.push_back(ms);
        }
        for (; next < asked.size() && asked[next] == ms; ++next) {
            if (pacing.wanted(now)) {
                pacing.written(now);
                written.push_back(ms);
            }
        }
    }
    return written;
}

TEST(FramePacing, QuietFramesGoAtOnceAndABurstGoesOncePerInterval) {
    const int every = static_cast<int>(FramePacing::interval.count());
    struct Case {
        const char* name;
        std::vector<int> asked;
        std::vector<int> written;
    };
    const Case cases[] = {
        {"one frame", {5}, {5}},
        {"frames an interval apart", {0, every, 3 * every}, {0, every, 3 * every}},
        {"a burst: the first at once, the rest as one when due", {0, 1, 2, 3}, {0, every}},
        {"a burst after a quiet spell", {0, 100, 101}, {0, 100, 100 + every}},
        {"a long burst, one per interval",
         {0, 5, 10, 15, 20, 25, 30, 35},
         {0, every, 2 * every, 3 * every}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writtenAt(c.asked, 200), c.written);
    }
}

TEST(FramePacing, NothingIsDueUntilAFrameIsHeldBack) {
    FramePacing pacing;
    const Clock::time_point start{};
    EXPECT_FALSE(pacing.due());
    ASSERT_TRUE(pacing.wanted(start));
    pacing.written(start);
    EXPECT_FALSE(pacing.due());
    EXPECT_FALSE(pacing.wanted(start + 1ms));
    EXPECT_EQ(pacing.due(), start + FramePacing::interval);
    pacing.written(start + 2ms);  // written for another reason: nothing is held back now
    EXPECT_FALSE(pacing.due());
}

}  // namespace
}  // namespace doomtools::picbatch
