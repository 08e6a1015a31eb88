#include "exec/run_command.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/host_text.hpp"
#include "base/run_error.hpp"
#include "childterm/child_screen.hpp"
#include "exec/child_process.hpp"
#include "exec/child_session.hpp"
#include "exec/interpreter_call.hpp"
#include "exec/program_lookup.hpp"
#include "exec/pseudo_terminal.hpp"
#include "exec/start_failure.hpp"
#include "exec/unread_input.hpp"

extern char** environ;

namespace doomtools::picbatch {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A command line as the host receives it: each blank-separated word is given the host's
// spelling on its own (see base/host_text.hpp), so that a word written in UTF-8 stays intact
// beside a word typed in the PC character set. Spaces and tabs stay where they are, so the
// words split afterwards are the words the user typed.
std::string hostCommandFromDos(std::string_view command) {
    std::string out;
    out.reserve(command.size());
    std::size_t at = 0;
    while (at < command.size()) {
        std::size_t start = at;
        while (at < command.size() && isBlank(command[at])) ++at;
        out += command.substr(start, at - start);
        start = at;
        while (at < command.size() && !isBlank(command[at])) ++at;
        out += hostTextFromDos(command.substr(start, at - start));
    }
    return out;
}

constexpr std::size_t longestCommand = 124;

ErrorNumber errorForStartFailure(int systemError) {
    return systemError == ENOMEM || systemError == EAGAIN ? outOfMemory : illegalFunctionCall;
}

// As a shell says it; the line is returned, as what the command said.
std::string sayWhyNotStarted(Console& console, const std::string& program, std::string_view why) {
    std::string line = program + ": " + std::string(why);
    writeLineAsChild(console, line);
    return line;
}

CommandEnding runOnTerminal(const InterpreterCall& call, ChildHost& host, ChildScreen& screen,
                            std::string& answers, const PseudoTerminal& terminal,
                            ProcessFdOpener openEnded) {
    ChildProcess child = ChildProcess::start(call, terminal.name, openEnded);
    // A child that works quietly must not leave the screen as it was before the entry began.
    host.present();
    ChildSession session(host, screen, terminal.master.get(), terminal.slave.get(), child, answers);

    session.followUntilEnded();
    session.drainOutput();
    // What the child left running may still write to the terminal until it is gone; none of
    // that belongs to the next command.
    if (child.endWhatItLeft()) session.discardOutput();
    const CommandEnding ending = child.reap();

    // The keys still in the child's terminal were typed before the ones it never received.
    // Nothing can be left where nothing was sent, and the terminal's modes then stay as the
    // next command needs them.
    std::string unread = session.sentAnything() ? takeUnreadInput(terminal.slave.get()) : "";
    unread += session.keysNotDelivered();
    if (!unread.empty()) host.returnUnreadInput(std::move(unread));
    return ending;
}

// The ending with the call that was made, or would have been: whoever tells what ran takes
// it from the call itself, never from the command text split again.
CommandEnding withCall(CommandEnding ending, InterpreterCall call) {
    ending.program = std::move(call.program);
    ending.arguments = std::move(call.arguments);
    return ending;
}

void reclaim(Console& console, ChildScreen& screen) {
    ScreenPlace left = screen.finalCursor();
    console.reclaimFromChild(left.row, left.column);
}

}  // namespace

CommandEnding runCommand(const Text& command, ChildHost& host, ChildTerminal& terminal,
                         ProgramFinder& programs, ProcessFdOpener openEnded) {
    if (command.size() > longestCommand) raiseError(illegalFunctionCall);
    InterpreterCall call =
        interpreterCallFor(hostCommandFromDos(command), const_cast<const char* const*>(environ));
    Console& console = host.console();
    const std::string named = call.program;
    if (call.searchPath) {
        ProgramLookup found = programs.find(call.program, std::getenv("PATH"));
        if (!found.path) {
            std::string said = sayWhyNotStarted(
                console, named,
                found.failureStatus == notFoundStatus ? "not found" : "permission denied");
            call.program.clear();
            return withCall(
                {.exitStatus = found.failureStatus, .signal = 0, .lastLine = std::move(said)},
                std::move(call));
        }
        call.program = std::move(*found.path);
    }
    // Made before the console is released, so that a failure here leaves the console alone.
    std::string answers;
    ChildScreen screen(console, [&answers](std::string_view bytes) { answers += bytes; });

    console.releaseForChild();
    int startError = 0;
    CommandEnding ending;
    try {
        ending = runOnTerminal(call, host, screen, answers, terminal.ready(host.startModes()),
                               openEnded);
    } catch (const StartFailure& failure) {
        startError = failure.systemError;
    } catch (...) {
        reclaim(console, screen);
        throw;
    }
    reclaim(console, screen);
    host.present();  // the cursor hidden again, and a row-25 scroll if there was one
    if (startError == 0) {
        ending.lastLine = screen.lastLine();
        return withCall(std::move(ending), std::move(call));
    }
    // A tool that does not start, whatever the reason, fails its entry alone; the
    // interpreter named by COMSPEC, which every entry needs, ends the run.
    if (call.searchPath)
        return withCall({.exitStatus = 0, .signal = 0, .startFailure = std::strerror(startError)},
                        std::move(call));
    // The interpreter's name, the only one that can be empty, would leave the reason alone.
    if (named.empty()) {
        writeLineAsChild(console, "COMSPEC is empty");
    } else {
        sayWhyNotStarted(console, named, std::strerror(startError));
    }
    raiseError(errorForStartFailure(startError));
}

}  // namespace doomtools::picbatch
