#pragma once
// The keyboard buffer that fills in the background, and the three flags that the break, pause
// and printer-echo keys set at the moment they are pressed. Only the statement check reads and
// clears the flags; key polling and the line editor take keys from the buffer.

#include <cstddef>
#include <deque>
#include <optional>

#include "keys/key.hpp"

namespace doomtools::picbatch {

struct KeyFlags {
    bool breakPending = false;
    bool paused = false;
    bool printerEcho = false;
    bool operator==(const KeyFlags&) const = default;
};

class KeyBuffer {
  public:
    // Keys typed beyond this many waiting ones are lost, as in a hardware keyboard buffer.
    static constexpr std::size_t capacity = 4096;

    // Applies one key in the order the keys were pressed: key strings and unmappable
    // characters are stored, ignored keys dropped, control keys turned into the flags. While
    // paused, the first key other than Ins ends the pause and is swallowed; break ends it
    // without a break.
    void accept(const Key& key);

    // A character, extended or unmappable key.
    std::optional<Key> take();
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    // Every key typed ahead is dropped.
    void discardAll() { keys_.clear(); }
    // Adds a character, extended or unmappable key at the end; false (and nothing added) when
    // the buffer is full.
    bool append(const Key& key);

    KeyFlags& flags() { return flags_; }
    const KeyFlags& flags() const { return flags_; }

  private:
    void acceptControl(ControlKey key);
    void acceptWhilePaused(const Key& key);

    std::deque<Key> keys_;
    KeyFlags flags_;
};

// One waiting key as its key string, without waiting: the empty text when none is waiting. A
// typed character the PC character set lacks is taken and gives the empty text too.
Text pollKeyboard(KeyBuffer& buffer);

}  // namespace doomtools::picbatch
