/*
 * Counts finished entries and rewrites one status line in place. advance counts and decides when a
 * drawing is due; draw records the time and width of what it wrote, which the next advance, draw
 * and clear rely on.
 */
#include "dmgraph/progress_line.hpp"

#include <ostream>

namespace doomtools::dmgraph {

std::string withThousands(std::size_t count) {
    std::string digits = std::to_string(count);
    // Commas go in from the right, and only while digits remain before them: 1234567 becomes
    // 1234,567, then 1,234,567, while 999 stays as it is.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

ProgressLine::ProgressLine(std::ostream& err, bool shown, std::size_t total)
    : err_(err), shown_(shown), total_(total), start_(Clock::now()), drawn_(start_) {}

void ProgressLine::advance(Clock::time_point now) {
    ++done_;
    if (!shown_) return;
    if (done_ == total_ || now - drawn_ >= std::chrono::milliseconds(100)) draw(now);
}

void ProgressLine::draw(Clock::time_point now) {
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = withThousands(done_) + " of " + withThousands(total_);
    // At the very start no time may have passed, and the rate would divide by zero.
    if (seconds > 0) {
        line += ", " +
                withThousands(static_cast<std::size_t>(static_cast<double>(done_) / seconds)) +
                " a second";
    }
    // The new line covers whatever of the longer old one would show past its end.
    std::string cover(drawnWidth_ > line.size() ? drawnWidth_ - line.size() : 0, ' ');
    err_ << '\r' << line << cover << std::flush;
    drawnWidth_ = line.size();
}

void ProgressLine::clear() {
    if (!shown_ || drawnWidth_ == 0) return;
    err_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
    drawnWidth_ = 0;
}

}  // namespace doomtools::dmgraph
