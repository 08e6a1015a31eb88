#include "keys/key_buffer.hpp"

#include <utility>

namespace picbatch {
namespace {

const Text insertKey{'\0', '\x52'};
const Text ctrlPrintScreenKey{'\0', '\x72'};

}  // namespace

void KeyBuffer::accept(const KeyEvent& event) {
    if (flags_.paused) {
        acceptWhilePaused(event);
        return;
    }
    switch (event.kind) {
        case KeyEvent::Kind::key:
            append(KeyPress{event.code, false});
            break;
        case KeyEvent::Kind::unmappable:
            append(KeyPress{{}, true});
            break;
        case KeyEvent::Kind::ignored:
            break;
        case KeyEvent::Kind::control:
            switch (event.control) {
                case ControlKey::breakKey:
                    flags_.breakPending = true;
                    flags_.paused = false;
                    break;
                case ControlKey::pauseKey:
                    flags_.paused = true;
                    break;
                case ControlKey::printerEchoKey:
                    // Ctrl-PrtSc is also an ordinary extended key
                    flags_.printerEcho = !flags_.printerEcho;
                    append(KeyPress{ctrlPrintScreenKey, false});
                    break;
            }
            break;
    }
}

void KeyBuffer::acceptWhilePaused(const KeyEvent& event) {
    if (event.kind != KeyEvent::Kind::control) {
        // Ins, like the shift and lock keys, leaves the pause on
        if (!(event.kind == KeyEvent::Kind::key && event.code == insertKey)) flags_.paused = false;
        return;
    }
    switch (event.control) {
        case ControlKey::breakKey:
            flags_.paused = false;
            break;
        case ControlKey::pauseKey:
            break;
        case ControlKey::printerEchoKey:
            flags_.printerEcho = !flags_.printerEcho;
            flags_.paused = false;
            break;
    }
}

std::optional<KeyPress> KeyBuffer::take() {
    if (keys_.empty()) return std::nullopt;
    KeyPress key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

bool KeyBuffer::append(KeyPress key) {
    if (keys_.size() >= capacity) return false;
    keys_.push_back(std::move(key));
    return true;
}

Text pollKeyboard(KeyBuffer& buffer) {
    std::optional<KeyPress> key = buffer.take();
    if (!key || key->unmappable) return {};
    return std::move(key->code);
}

}  // namespace picbatch
