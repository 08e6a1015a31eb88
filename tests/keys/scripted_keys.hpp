#pragma once
// A keyboard that plays back a script. Keys come in bursts: the first key of a burst is waited
// for, the rest of it is already waiting (typed ahead); the next burst is not typed yet.

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "keys/line_editor.hpp"

namespace picbatch::test {

struct BreakTaken {};

inline KeyPress key(char code) {
    return KeyPress{Text(1, code), false};
}
inline KeyPress extended(int code) {
    return KeyPress{Text{'\0', static_cast<char>(code)}, false};
}
inline KeyPress unmappableKey() {
    return KeyPress{Text(1, '?'), true};
}

inline const KeyPress enterKey = key('\r');
inline const KeyPress homeKey = extended(71);
inline const KeyPress leftKey = extended(75);
inline const KeyPress rightKey = extended(77);
inline const KeyPress endKey = extended(79);
inline const KeyPress insKey = extended(82);
inline const KeyPress delKey = extended(83);
inline const KeyPress ctrlLeftKey = extended(115);
inline const KeyPress ctrlRightKey = extended(116);
inline const KeyPress ctrlEndKey = extended(117);

// One script step: a burst of keys typed at once.
struct Burst {
    std::vector<KeyPress> keys;
    Burst(std::vector<KeyPress> pressed) : keys(std::move(pressed)) {}
    Burst(KeyPress pressed) : keys{std::move(pressed)} {}
};

// Each character typed on its own.
inline std::vector<Burst> slowly(const std::string& characters) {
    std::vector<Burst> bursts;
    for (char code : characters) bursts.emplace_back(key(code));
    return bursts;
}

// All characters typed ahead as one burst.
inline Burst typedAhead(const std::string& characters) {
    std::vector<KeyPress> keys;
    for (char code : characters) keys.push_back(key(code));
    return Burst(std::move(keys));
}

class ScriptedKeys : public LineKeys {
  public:
    void add(Burst burst) { bursts_.emplace_back(burst.keys.begin(), burst.keys.end()); }
    void add(const std::vector<Burst>& bursts) {
        for (const Burst& burst : bursts) add(burst);
    }
    bool finished() const { return bursts_.empty() || (bursts_.size() == 1 && bursts_[0].empty()); }
    // Called on every wait, before the key is taken: lets a test look at the screen then.
    std::function<void()> onWait;

    KeyPress waitKey() override {
        while (!bursts_.empty() && bursts_.front().empty()) bursts_.pop_front();
        if (bursts_.empty()) throw std::logic_error("the key script ran out");
        if (onWait) onWait();
        return take();
    }
    std::optional<KeyPress> takeWaitingKey() override {
        if (bursts_.empty() || bursts_.front().empty()) return std::nullopt;
        return take();
    }
    [[noreturn]] void breakProgram() override { throw BreakTaken{}; }

  private:
    KeyPress take() {
        KeyPress pressed = bursts_.front().front();
        bursts_.front().pop_front();
        return pressed;
    }
    std::deque<std::deque<KeyPress>> bursts_;
};

}  // namespace picbatch::test
