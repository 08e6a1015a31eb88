#pragma once
// When a frame goes to the terminal. A frame asked for after a quiet spell is written at once;
// those asked for in a burst (a batch of quick tool runs, a tool printing line by line) are
// gathered into one frame per interval, since no eye follows more and every write costs the
// terminal on the other side too. A frame held back is written when it falls due, which the
// caller's waits keep to.

#include <chrono>
#include <optional>

namespace doomtools::picbatch {

class FramePacing {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds interval{16};

    // A frame is wanted: true when it is to be written now, false when it is held back.
    bool wanted(Clock::time_point now) {
        if (!lastWritten_ || now - *lastWritten_ >= interval) return true;
        held_ = true;
        return false;
    }
    // The frame was written (held back or not).
    void written(Clock::time_point now) {
        lastWritten_ = now;
        held_ = false;
    }
    // When the frame held back is to be written; nothing when none is.
    std::optional<Clock::time_point> due() const {
        if (!held_) return std::nullopt;
        return *lastWritten_ + interval;
    }

  private:
    std::optional<Clock::time_point> lastWritten_;
    bool held_ = false;
};

}  // namespace doomtools::picbatch
