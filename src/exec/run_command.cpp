#include "exec/run_command.hpp"

#include <cerrno>
#include <string>

#include "base/run_error.hpp"
#include "exec/child_process.hpp"
#include "exec/child_screen.hpp"
#include "exec/child_session.hpp"
#include "exec/interpreter_call.hpp"
#include "exec/pseudo_terminal.hpp"
#include "exec/start_failure.hpp"
#include "exec/unread_input.hpp"

extern char** environ;

namespace picbatch {
namespace {

constexpr std::size_t longestCommand = 124;

ErrorNumber errorForStartFailure(int systemError) {
    return systemError == ENOMEM || systemError == EAGAIN ? outOfMemory : illegalFunctionCall;
}

void runOnTerminal(const InterpreterCall& call, ChildHost& host, ChildScreen& screen,
                   std::string& answers, ProcessFdOpener openEnded) {
    PseudoTerminal terminal = openPseudoTerminal(screenRows, screenColumns, host.startModes());
    ChildProcess child = ChildProcess::start(call, terminal.slave.get(), openEnded);
    // A child that works quietly must not leave the screen as it was before the entry began.
    host.present();
    ChildSession session(host, screen, terminal.master.get(), terminal.slave.get(), child, answers);

    session.followUntilEnded();
    child.reap();
    session.drainOutput();

    // The keys still in the child's terminal were typed before the ones it never received.
    std::string unread = takeUnreadInput(terminal.slave.get()) + session.keysNotDelivered();
    if (!unread.empty()) host.returnUnreadInput(std::move(unread));
}

void reclaim(Console& console, ChildScreen& screen) {
    ScreenPlace left = screen.finalCursor();
    console.reclaimFromChild(left.row, left.column);
}

}  // namespace

void runCommand(const Text& command, ChildHost& host, ProcessFdOpener openEnded) {
    if (command.size() > longestCommand) raiseError(illegalFunctionCall);
    const InterpreterCall call =
        interpreterCallFor(command, const_cast<const char* const*>(environ));
    Console& console = host.console();
    // Made before the console is released, so that a failure here leaves the console alone.
    std::string answers;
    ChildScreen screen(console, [&answers](std::string_view bytes) { answers += bytes; });

    console.releaseForChild();
    int startError = 0;
    try {
        runOnTerminal(call, host, screen, answers, openEnded);
    } catch (const StartFailure& failure) {
        startError = failure.systemError;
    } catch (...) {
        reclaim(console, screen);
        throw;
    }
    reclaim(console, screen);
    host.present();  // the cursor hidden again, and a row-25 scroll if there was one
    if (startError != 0) raiseError(errorForStartFailure(startError));
}

}  // namespace picbatch
