#pragma once
// A keyboard that plays back a script. Keys come in bursts: the first key of a burst is waited
// for, the rest of it is already waiting (typed ahead); the next burst is not typed yet.

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "keys/line_editor.hpp"
#include "tests/support/test_keys.hpp"

namespace doomtools::picbatch::test {

struct BreakTaken {};

// One script step: a burst of keys typed at once.
struct Burst {
    std::vector<Key> keys;
    Burst(std::vector<Key> pressed) : keys(std::move(pressed)) {}
    Burst(Key pressed) : keys{pressed} {}
};

// Each character typed on its own.
inline std::vector<Burst> slowly(const std::string& characters) {
    std::vector<Burst> bursts;
    for (char code : characters) bursts.emplace_back(key(code));
    return bursts;
}

// All characters typed ahead as one burst.
inline Burst typedAhead(const std::string& characters) {
    return Burst(typed(characters));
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

    Key waitKey() override {
        while (!bursts_.empty() && bursts_.front().empty()) bursts_.pop_front();
        if (bursts_.empty()) throw std::logic_error("the key script ran out");
        if (onWait) onWait();
        return take();
    }
    std::optional<Key> takeWaitingKey() override {
        if (bursts_.empty() || bursts_.front().empty()) return std::nullopt;
        return take();
    }
    [[noreturn]] void breakProgram() override { throw BreakTaken{}; }

  private:
    Key take() {
        const Key pressed = bursts_.front().front();
        bursts_.front().pop_front();
        return pressed;
    }
    std::deque<std::deque<Key>> bursts_;
};

}  // namespace doomtools::picbatch::test
