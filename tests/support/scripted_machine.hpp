#pragma once
// A machine for tests: keys come from a script, pauses and commands are recorded, and the
// screen is a plain Console model.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dosfs/list_file.hpp"
#include "keys/key_event.hpp"
#include "picbatch/machine.hpp"
#include "picbatch/program_control.hpp"
#include "screen/teletype.hpp"

namespace picbatch::test {

// Thrown when the program waits for a key that the script does not have: the test would
// otherwise hang.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the program waited for more keys than scripted") {}
};

inline KeyEvent key(std::string code) {
    return KeyEvent::ofKey(std::move(code));
}
inline KeyEvent extended(int code) {
    return KeyEvent::ofKey(std::string{'\0', static_cast<char>(code)});
}
inline KeyEvent control(ControlKey which) {
    return KeyEvent::ofControl(which);
}
// One key per byte of the text.
inline std::vector<KeyEvent> typed(std::string_view text) {
    std::vector<KeyEvent> events;
    for (char c : text) events.push_back(key(std::string(1, c)));
    return events;
}

class ScriptedMachine : public Machine {
  public:
    ScriptedMachine() : listFile_([this] { return readKeyboardDevice(*this); }) {}

    // Keys that are already waiting when the program starts.
    void typeAhead(const std::vector<KeyEvent>& events) {
        for (const KeyEvent& event : events) keys_.accept(event);
    }
    // Keys that arrive, one at a time, each time the program waits for input.
    void thenType(const std::vector<KeyEvent>& events) {
        for (const KeyEvent& event : events) script_.push_back({event});
    }
    // Keys that arrive together at the next wait.
    void thenTypeAtOnce(const std::vector<KeyEvent>& events) { script_.push_back(events); }
    bool scriptDone() const { return script_.empty(); }

    Console& console() override { return console_; }
    KeyBuffer& keys() override { return keys_; }
    void takeInput() override {}
    void waitForInput() override {
        ++waits;
        if (script_.empty()) throw ScriptExhausted();
        for (const KeyEvent& event : script_.front()) keys_.accept(event);
        script_.pop_front();
    }
    void pauseFor(std::chrono::milliseconds length) override {
        pauses.push_back(length);
        if (onPause) onPause();
    }
    void runCommand(const Text& command) override {
        commands.push_back(command);
        if (onCommand) onCommand(command);
    }
    ListFile& listFile() override { return listFile_; }
    void closeAllFiles() override { listFile_.close(); }
    bool standardStreamsAreConsole() const override { return streamsAreConsole; }
    void writeStandardOutput(std::string_view text) override {
        standardOutput.append(text);
        writeTeletype(console_, text);
    }

    std::vector<std::chrono::milliseconds> pauses;
    std::vector<Text> commands;
    std::string standardOutput;
    int waits = 0;
    bool streamsAreConsole = true;
    std::function<void()> onPause;
    std::function<void(const Text&)> onCommand;

  private:
    Console console_;
    KeyBuffer keys_;
    std::deque<std::vector<KeyEvent>> script_;
    ListFile listFile_;
};

}  // namespace picbatch::test
