#include "picbatch/terminal_machine.hpp"

#include <signal.h>

#include <exception>
#include <functional>

#include "exec/run_command.hpp"
#include "picbatch/program_control.hpp"
#include "screen/console.hpp"

namespace doomtools::picbatch {
namespace {

using Clock = std::chrono::steady_clock;

// What is read from the terminal and decoded in one go.
constexpr std::size_t inputPiece = 4096;

// How long the end of the program waits for answers to the questions asked at its start that
// have not come yet: a terminal answers at once or never, and an answer arriving after the
// program has gone would be typed into the shell.
constexpr std::chrono::milliseconds answerWait{200};

std::chrono::milliseconds until(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

}  // namespace

TerminalMachine::TerminalMachine(Terminal& terminal, AppendLog* runLog)
    : terminal_(terminal),
      decoder_(terminal.kind()),
      printer_(Printer::configuredPath()),
      listFile_([this] { return readKeyboardDevice(*this); }, HostPath(), FileCalls(),
                [this](int listFd) { waitForListData(listFd); }),
      runLog_(runLog) {
    TerminalSize size = terminal_.size();
    writer_.setTerminalSize(size.rows, size.columns);
    console_.setPrinter([this](std::string_view bytes) { printer_.send(bytes); });
    // The answers come with the keys and are taken out by the decoder as they arrive: the
    // program does not wait for them to start.
    const std::string_view questions = FrameWriter::queryBytes(terminal_.kind());
    terminal_.write(questions);
    questionsAsked_ = !questions.empty();
}

void TerminalMachine::decode(std::string_view bytes) {
    events_.clear();
    // Feeding resolves an Esc whose wait is over first; with nothing new, only that is left.
    if (bytes.empty()) {
        decoder_.expire(Clock::now(), events_);
    } else {
        decoder_.feed(bytes, Clock::now(), events_);
    }
    for (const Key& event : events_) keys_.accept(event);
    terminal_.adoptReplies(decoder_.replies());
}

void TerminalMachine::awaitReplies() {
    const Clock::time_point deadline = Clock::now() + answerWait;
    while (questionsAsked_ && !decoder_.replies().attributesReported && !terminal_.inputClosed()) {
        const std::chrono::milliseconds left = until(deadline);
        if (left.count() == 0) return;
        if (terminal_.wait({}, left, true).input) decode(terminal_.readAvailable(inputPiece));
    }
}

void TerminalMachine::handleSignals(JobControl* child) {
    ArrivedSignals arrived = terminal_.takeSignals();
    // Unwinding, not exiting here: a child command being followed ends with its process
    // group on the way out, before the terminal is given back.
    if (arrived.terminateSignal) exitProgramBySignal(arrived.terminateSignal);
    if (arrived.interrupted) keys_.accept(Key::control(ControlKey::breakKey));
    if (arrived.suspendRequested) {
        if (child != nullptr) child->stopWithProgram();
        terminal_.suspend();
        if (child != nullptr) child->continueWithProgram();
        arrived.continued = true;
    }
    if (arrived.resized || arrived.continued) {
        TerminalSize size = terminal_.size();
        writer_.setTerminalSize(size.rows, size.columns);
        writer_.invalidate();
        showFrame();
    }
}

// A terminal that takes no output shows nothing of the run, and a wait for a key would last for
// ever: the program ends with status 1, and main says why once the terminal is given back.
void TerminalMachine::endIfOutputFailed() {
    if (terminal_.outputFailure()) exitProgram(1);
}

void TerminalMachine::takeInput() {
    endIfOutputFailed();
    if (!terminal_.anythingArrived()) {
        decode("");  // an Esc whose wait is over
        return;
    }
    handleSignals();
    // Everything typed is taken, as before, but a piece at a time: a flood of typed bytes
    // costs no more memory than one piece and its keys, whatever the key buffer keeps of it.
    std::string piece;
    do {
        piece = terminal_.readAvailable(inputPiece);
        decode(piece);
    } while (piece.size() == inputPiece);
}

void TerminalMachine::waitForInput() {
    showFrame();
    endIfOutputFailed();
    std::optional<std::chrono::milliseconds> timeout;
    if (auto deadline = decoder_.deadline()) timeout = until(*deadline);
    if (terminal_.inputClosed()) {
        // Nobody can type any more: the terminal hung up. End as a hangup would.
        exitProgramBySignal(SIGHUP);
    }
    terminal_.wait(timeout);
    takeInput();
}

// A list that has sent nothing yet is waited for together with the keys and the signals,
// so that the break, pause and echo keys act as at any statement; other keys stay typed
// ahead for the halt check after the entry.
void TerminalMachine::waitForListData(int listFd) {
    showFrame();
    std::optional<std::chrono::milliseconds> timeout;
    if (auto deadline = decoder_.deadline()) timeout = until(*deadline);
    pollfd list{listFd, POLLIN, 0};
    terminal_.wait(std::span(&list, 1), timeout, !terminal_.inputClosed());
    statementCheck(*this);
}

void TerminalMachine::pauseFor(std::chrono::milliseconds length) {
    showFrame();
    endIfOutputFailed();
    const Clock::time_point deadline = Clock::now() + length;
    // Keys are left where they are: the pause reads none. Only signals are looked at.
    for (;;) {
        std::chrono::milliseconds left = until(deadline);
        if (left.count() == 0) return;
        if (terminal_.wait({}, left, false).signal) handleSignals();
    }
}

CommandEnding TerminalMachine::runCommand(const Text& command) {
    const CommandEnding ending = picbatch::runCommand(command, *this, childTerminal_, programs_);
    // A mark the child's keys ended in the middle of is the start of the next key.
    const std::string held = typedMarks_.takeHeld();
    if (!held.empty()) decode(held);
    return ending;
}

void closeEach(std::span<const std::function<void()>> closes) {
    std::exception_ptr firstFailure;
    for (const std::function<void()>& close : closes) {
        try {
            close();
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
}

void TerminalMachine::closeAllFiles() {
    const std::function<void()> closes[] = {[this] { printer_.close(); },
                                            [this] { listFile_.close(); },
                                            [this] { childTerminal_.close(); }};
    closeEach(closes);
}

void TerminalMachine::appendToRunLog(std::string_view line) {
    if (runLog_ != nullptr) runLog_->append(line);
}

void TerminalMachine::writeStandardOutput(std::string_view text) {
    writeTeletype(console_, text);
}

void TerminalMachine::present() {
    if (pacing_.wanted(Clock::now())) showFrame();
}

void TerminalMachine::showFrame() {
    Frame frame;
    frame.cells = &console_.cells();
    frame.cursorRow = console_.row();
    frame.cursorColumn = std::min(console_.column(), screenColumns);
    frame.cursorVisible = console_.cursorVisible();
    frame.cursorShape = console_.cursorShape();
    frame.scrolls = console_.takeScrollLog();
    frame.beeps = console_.takeBeeps();
    std::string bytes = writer_.render(frame);
    if (!bytes.empty()) terminal_.write(bytes);
    pacing_.written(Clock::now());
}

void TerminalMachine::leaveScreen() {
    showFrame();
    awaitReplies();
    terminal_.leave();
    terminal_.discardTypedInput();
}

ChildHost::WaitResult TerminalMachine::wait(std::span<pollfd> childFds, bool wantKeys) {
    // A frame held back is written when it falls due, however quiet the child is then.
    std::optional<std::chrono::milliseconds> timeout;
    if (auto due = pacing_.due()) timeout = until(*due);
    // A terminal that hung up has no keys left; watching it would wake the wait for ever.
    const Terminal::WaitResult ready =
        terminal_.wait(childFds, timeout, wantKeys && !terminal_.inputClosed());
    if (auto due = pacing_.due(); due && *due <= Clock::now()) showFrame();
    return {.keys = ready.input, .signal = ready.signal};
}

// The child's terminal gets the keys as they were typed, not as the real terminal marked them.
std::string TerminalMachine::readKeys(std::size_t limit) {
    // A mark held from the last piece comes first; together they stay within the limit.
    const std::size_t held = typedMarks_.heldSize();
    return typedMarks_.remove(terminal_.readAvailable(limit > held ? limit - held : 0));
}

void TerminalMachine::onSignal(JobControl& child) {
    handleSignals(&child);
}

void TerminalMachine::returnUnreadInput(std::string bytes) {
    decode(markLikeTheTerminal(bytes));
}

}  // namespace doomtools::picbatch
