#include "keys/key_buffer.hpp"

#include "keys/pc_keys.hpp"

namespace doomtools::picbatch {

void KeyBuffer::accept(const Key& key) {
    if (flags_.paused) {
        acceptWhilePaused(key);
        return;
    }
    switch (key.kind()) {
        case Key::Kind::character:
        case Key::Kind::extended:
        case Key::Kind::unmappable:
            append(key);
            break;
        case Key::Kind::ignored:
            break;
        case Key::Kind::control:
            acceptControl(key.controlKey());
            break;
    }
}

void KeyBuffer::acceptControl(ControlKey key) {
    switch (key) {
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
            append(Key::extended(pc::ctrlPrintScreen));
            break;
    }
}

void KeyBuffer::acceptWhilePaused(const Key& key) {
    if (key.kind() != Key::Kind::control) {
        // Ins, like the shift and lock keys, leaves the pause on
        if (key != Key::extended(pc::insert)) flags_.paused = false;
        return;
    }
    switch (key.controlKey()) {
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

std::optional<Key> KeyBuffer::take() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

bool KeyBuffer::append(const Key& key) {
    if (keys_.size() >= capacity) return false;
    keys_.push_back(key);
    return true;
}

Text pollKeyboard(KeyBuffer& buffer) {
    const std::optional<Key> key = buffer.take();
    // An unmappable character has no key string, so it polls as no key.
    return key ? key->keyString() : Text{};
}

}  // namespace doomtools::picbatch
