#pragma once
// A machine for tests: keys come from a script, pauses and commands are recorded, commands
// end as scripted, each as if its blank-separated words had been started, and the screen is
// a plain Console model.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dosfs/list_file.hpp"
#include "picbatch/machine.hpp"
#include "picbatch/program_control.hpp"
#include "screen/console.hpp"
#include "tests/support/test_keys.hpp"

namespace doomtools::picbatch::test {

// Thrown when the program waits for a key that the script does not have: the test would
// otherwise hang.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the program waited for more keys than scripted") {}
};

class ScriptedMachine : public Machine {
  public:
    ScriptedMachine() : listFile_([this] { return readKeyboardDevice(*this); }) {}

    // Keys that are already waiting when the program starts.
    void typeAhead(const std::vector<Key>& keys) {
        for (const Key& key : keys) keys_.accept(key);
    }
    // Keys that arrive, one at a time, each time the program waits for input.
    void thenType(const std::vector<Key>& keys) {
        for (const Key& key : keys) script_.push_back({key});
    }
    // Keys that arrive together at the next wait.
    void thenTypeAtOnce(const std::vector<Key>& keys) { script_.push_back(keys); }
    bool scriptDone() const { return script_.empty(); }

    Console& console() override { return console_; }
    KeyBuffer& keys() override { return keys_; }
    void takeInput() override {}
    void waitForInput() override {
        ++waits;
        if (script_.empty()) throw ScriptExhausted();
        for (const Key& key : script_.front()) keys_.accept(key);
        script_.pop_front();
    }
    void pauseFor(std::chrono::milliseconds length) override {
        pauses.push_back(length);
        if (onPause) onPause();
    }
    CommandEnding runCommand(const Text& command) override {
        commands.push_back(command);
        if (onCommand) onCommand(command);
        CommandEnding ending;
        if (!endings.empty()) {
            ending = endings.front();
            endings.pop_front();
        }
        std::istringstream words(command);
        for (std::string word; words >> word;) ending.arguments.push_back(word);
        return ending;
    }
    ListFile& listFile() override { return listFile_; }
    void closeAllFiles() override { listFile_.close(); }
    bool standardStreamsAreConsole() const override { return streamsAreConsole; }
    // A line given although keepsRunLog() said no is kept all the same, for a test to see.
    void appendToRunLog(std::string_view line) override { runLog.emplace_back(line); }
    bool keepsRunLog() const override { return keepsLog; }
    void writeStandardOutput(std::string_view text) override {
        standardOutput.append(text);
        writeTeletype(console_, text);
    }

    std::vector<std::chrono::milliseconds> pauses;
    std::vector<Text> commands;
    std::string standardOutput;
    std::vector<std::string> runLog;  // the lines, one each
    int waits = 0;
    bool streamsAreConsole = true;
    bool keepsLog = true;  // as with --log
    std::function<void()> onPause;
    std::function<void(const Text&)> onCommand;
    // How the next commands end, one each; a command beyond them succeeds.
    std::deque<CommandEnding> endings;

  private:
    Console console_;
    KeyBuffer keys_;
    std::deque<std::vector<Key>> script_;
    ListFile listFile_;
};

}  // namespace doomtools::picbatch::test
