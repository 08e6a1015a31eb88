#pragma once
// The line a batch keeps up to date on a terminal: how many entries are done of how many, and
// how fast. It is redrawn in place with a carriage return alone, and rubbed out with blanks
// before the summary, so that it needs nothing of the terminal but its column 1.

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

namespace doomtools::dmgraph {

// 3016 as "3,016": the summary's and the progress line's counts.
std::string withThousands(std::size_t count);

class ProgressLine {
  public:
    using Clock = std::chrono::steady_clock;

    // Draws nothing at all when not `shown`.
    ProgressLine(std::ostream& err, bool shown, std::size_t total);

    // One more entry done: redrawn when a tenth of a second has passed since the last
    // drawing, and at the last entry.
    void advance(Clock::time_point now = Clock::now());
    // Blanks over the line and the cursor back at its start.
    void clear();

  private:
    void draw(Clock::time_point now);

    std::ostream& err_;
    bool shown_;
    std::size_t total_;
    std::size_t done_ = 0;
    Clock::time_point start_;
    Clock::time_point drawn_;
    std::size_t drawnWidth_ = 0;
};

}  // namespace doomtools::dmgraph
