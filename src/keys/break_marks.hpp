#pragma once
// The real terminal marks what it received (PARMRK): a break condition arrives as FF 00 00,
// a byte received with a parity or framing error as FF 00 and the byte, and a real FF byte
// doubled. The key decoder reads the marks; a child command's terminal is given the bytes as
// they were typed instead, and what the child leaves unread comes back marked again.

#include <string>
#include <string_view>

namespace doomtools::picbatch {

class BreakMarkRemover {
  public:
    // The bytes as typed: a doubled FF once, a break condition as Ctrl-C (the break the child's
    // terminal knows), a byte received in error dropped, as the key decoder drops it. A mark
    // cut off at the end of `marked` is held until the next piece completes it.
    std::string remove(std::string_view marked);
    // The start of a mark still waiting for its end, as it arrived; it is no longer held.
    std::string takeHeld();
    std::size_t heldSize() const { return held_.size(); }

  private:
    std::string held_;
};

// Typed bytes as the real terminal would have marked them: every FF doubled.
std::string markLikeTheTerminal(std::string_view typed);

}  // namespace doomtools::picbatch
