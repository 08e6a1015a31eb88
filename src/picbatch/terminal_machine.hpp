#pragma once
// The machine the program really runs on: the screen model shown on the terminal, keys
// decoded from what the terminal sends, the list file, the printer and child commands.

#include <functional>
#include <span>
#include <string>

#include "dosfs/list_file.hpp"
#include "exec/child_host.hpp"
#include "exec/program_lookup.hpp"
#include "exec/pseudo_terminal.hpp"
#include "files/append_log.hpp"
#include "files/printer.hpp"
#include "keys/break_marks.hpp"
#include "keys/key_buffer.hpp"
#include "keys/key_decoder.hpp"
#include "picbatch/machine.hpp"
#include "screen/console.hpp"
#include "screen/frame_pacing.hpp"
#include "screen/frame_writer.hpp"
#include "tty/terminal.hpp"

namespace doomtools::picbatch {

// How the machine closes the files it owns at the restart and at every program end: runs
// every close, in order. A failing close does not keep the ones after it from running: every
// file is closed, then the first failure is raised again. Each close must do nothing (and
// raise nothing) when its file is not open.
void closeEach(std::span<const std::function<void()>> closes);

class TerminalMachine : public Machine, private ChildHost {
  public:
    // `runLog`, when given, gets the run log's lines; it outlives the machine, so that its
    // failure can be told once the terminal is given back.
    explicit TerminalMachine(Terminal& terminal, AppendLog* runLog = nullptr);

    Console& console() override { return console_; }
    KeyBuffer& keys() override { return keys_; }
    void takeInput() override;
    void waitForInput() override;
    void pauseFor(std::chrono::milliseconds length) override;
    CommandEnding runCommand(const Text& command) override;
    ListFile& listFile() override { return listFile_; }
    void closeAllFiles() override;
    bool standardStreamsAreConsole() const override { return true; }
    void appendToRunLog(std::string_view line) override;
    bool keepsRunLog() const override { return runLog_ != nullptr; }
    void writeStandardOutput(std::string_view text) override;

    // Brings the terminal up to date with the screen model: now, or within a frame interval
    // when frames come in a burst.
    void present() override;
    // The screen as the user last saw it, then the shell's screen back.
    void leaveScreen();

  private:
    // ChildHost: while a command runs.
    const ::termios* startModes() const override { return &terminal_.startModes(); }
    WaitResult wait(std::span<pollfd> childFds, bool wantKeys) override;
    std::string readKeys(std::size_t limit) override;
    void onSignal(JobControl& child) override;
    void returnUnreadInput(std::string bytes) override;

    // Brings the terminal up to date now: before any wait that may be long.
    void showFrame();
    void endIfOutputFailed();
    void decode(std::string_view bytes);
    // `child`: a running child command, stopped and continued with the program.
    void handleSignals(JobControl* child = nullptr);
    void waitForListData(int listFd);
    // Until the terminal has answered the questions asked at the start, for a short while.
    void awaitReplies();

    Terminal& terminal_;
    Console console_;
    FrameWriter writer_;
    FramePacing pacing_;
    KeyDecoder decoder_;
    BreakMarkRemover typedMarks_;  // for the keys that go to a child command
    KeyBuffer keys_;
    Printer printer_;
    ListFile listFile_;
    AppendLog* runLog_;
    // Kept for the commands of one run; closed with the files.
    ChildTerminal childTerminal_{screenRows, screenColumns};
    // The tool found for the last command, checked again before each next one.
    ProgramFinder programs_;
    std::vector<Key> events_;
    bool questionsAsked_ = false;
};

}  // namespace doomtools::picbatch
