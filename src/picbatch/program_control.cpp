#include "picbatch/program_control.hpp"

#include "picbatch/error_report.hpp"

namespace doomtools::picbatch {
namespace {

constexpr std::string_view lineEnd = "\r\n";
// The short pause before the final key wait, so that a key still held down is not taken.
constexpr std::chrono::milliseconds keyWaitSettle{250};

void waitForOneKey(Machine& machine) {
    KeyBuffer& keys = machine.keys();
    machine.takeInput();
    keys.discardAll();
    const KeyFlags before = keys.flags();
    for (;;) {
        if (keys.take() || !(keys.flags() == before)) return;
        machine.waitForInput();
        machine.takeInput();
    }
}

// After an untrapped error or a break. The key wait only makes sense when someone sits at
// the terminal that both standard streams lead to.
[[noreturn]] void endAfterFailure(Machine& machine, Text afterScreen) {
    machine.closeAllFiles();
    if (machine.standardStreamsAreConsole()) {
        machine.writeStandardOutput(lineEnd);
        machine.writeStandardOutput("Hit any key to return to system");
        machine.pauseFor(keyWaitSettle);
        waitForOneKey(machine);
        machine.writeStandardOutput(lineEnd);
    }
    exitProgram(0, std::move(afterScreen));
}

}  // namespace

bool isMessageOnlyCondition(ErrorNumber number) {
    return number >= requiresDos210 && number <= farHeapCorrupt;
}

TrapTarget trapError(TrapState& trap, ErrorNumber number) {
    // A handler already running, a fatal condition or nothing armed: the error is reported.
    if (isMessageOnlyCondition(number) || trap.inHandler || number > 255 ||
        trap.armed == TrapTarget::none) {
        trap.inHandler = false;
        return TrapTarget::none;
    }
    trap.inHandler = true;
    return trap.armed;
}

Text pollKeyboard(Machine& machine) {
    machine.takeInput();
    return pollKeyboard(machine.keys());
}

Key waitForKey(Machine& machine) {
    for (;;) {
        statementCheck(machine);
        if (std::optional<Key> key = machine.keys().take()) return *key;
        machine.waitForInput();
    }
}

Text readKeyboardDevice(Machine& machine) {
    for (;;) {
        const Key key = waitForKey(machine);
        if (key.kind() != Key::Kind::unmappable) return key.keyString();
    }
}

void statementCheck(Machine& machine) {
    KeyBuffer& keys = machine.keys();
    machine.takeInput();
    while (keys.flags().paused) {
        machine.waitForInput();
        machine.takeInput();
    }
    machine.console().setPrinterEcho(keys.flags().printerEcho);
    if (keys.flags().breakPending) breakProgram(machine);
}

void breakProgram(Machine& machine) {
    machine.keys().flags().breakPending = false;
    machine.keys().discardAll();
    machine.writeStandardOutput("*Break*");
    endAfterFailure(machine, {});
}

void fatalError(Machine& machine, const RunError& error, std::optional<int> section) {
    Text report = errorReport(error.number(), section, error.where());
    machine.writeStandardOutput(report);
    if (isMessageOnlyCondition(error.number())) {
        machine.closeAllFiles();
        exitProgram(0, report);
    }
    endAfterFailure(machine, report);
}

void endProgram(Machine& machine) {
    machine.closeAllFiles();
    exitProgram(0);
}

void restartProgram(Machine& machine, TrapState& trap,
                    const std::function<void()>& clearProgramValues) {
    machine.closeAllFiles();
    clearProgramValues();
    trap = TrapState{};
}

}  // namespace doomtools::picbatch
