#pragma once
// What the entry reader needs of a byte source: the list file, or anything a test feeds it.

#include <cstdint>
#include <optional>

namespace doomtools {

class CharSource {
  public:
    virtual ~CharSource() = default;

    // The next byte, or nullopt at the end of the data. Once the end has been reported it is
    // reported on every later call. Read failures raise their run-time error.
    virtual std::optional<std::uint8_t> nextChar() = 0;

    // The byte delivered last is delivered again by the next nextChar. Used at most once
    // between two reads, and only right after a delivered byte.
    virtual void pushBack() = 0;

    // Whether the reader may read one more byte after a carriage return to swallow a line
    // feed. False for a source that would then wait for input nobody has given yet.
    virtual bool readsAheadAfterLineEnd() const = 0;
};

}  // namespace doomtools
