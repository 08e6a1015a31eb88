/*
 * Measures each request against the last write and remembers a refusal until written() is called.
 */
#include "screen/frame_pacing.hpp"

namespace doomtools::picbatch {

bool FramePacing::wanted(Clock::time_point now) {
    if (!lastWritten_ || now - *lastWritten_ >= interval) return true;
    held_ = true;
    return false;
}

void FramePacing::written(Clock::time_point now) {
    lastWritten_ = now;
    held_ = false;
}

std::optional<FramePacing::Clock::time_point> FramePacing::due() const {
    if (!held_) return std::nullopt;
    // Safe to dereference: held_ becomes true only once lastWritten_ has a value.
    return *lastWritten_ + interval;
}

}  // namespace doomtools::picbatch
