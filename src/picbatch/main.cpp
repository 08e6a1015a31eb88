// picbatch: asks what to do, then runs the picture tool once per list entry.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/signal_dispositions.hpp"
#include "exec/tool_run_setup.hpp"
#include "files/append_log.hpp"
#include "picbatch/command_line.hpp"
#include "picbatch/error_report.hpp"
#include "picbatch/main_flow.hpp"
#include "picbatch/run_log_line.hpp"
#include "picbatch/terminal_machine.hpp"
#include "tty/process_signals.hpp"
#include "tty/terminal.hpp"

namespace {

// The program's first static constructor: from here until the run starts, an allocation that
// fails (under ulimit -v, say, in another file's static constructor or before the terminal is
// taken) ends the program as a start-up without memory, with its one report, rather than
// aborting.
struct StartupMemoryReport {
    StartupMemoryReport() {
        using namespace doomtools;
        using namespace doomtools::picbatch;
        static std::array<char, 64> report;
        reportOutOfMemoryDuringStartup(messageOnlyReport(startupOutOfMemory, report));
    }
};
[[gnu::init_priority(101)]] const StartupMemoryReport startupMemoryReport;

// Once, when the program ends, with the terminal given back: true when lines were lost.
bool reportRunLogFailure(std::optional<doomtools::picbatch::AppendLog>& runLog) {
    if (!runLog) return false;
    runLog->close();
    const auto& failure = runLog->failure();
    if (!failure) return false;
    const std::string lost = failure->lostLines == 0 ? "may lack its last lines"
                             : failure->lostLines == 1
                                 ? "lacks 1 line"
                                 : "lacks " + std::to_string(failure->lostLines) + " lines";
    std::fprintf(stderr, "picbatch: the run log '%s' %s: %s\n", runLog->path().c_str(),
                 lost.c_str(), failure->reason.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace doomtools;
    using namespace doomtools::picbatch;
    // Before anything can change one: what the program inherited is known only now.
    recordStartDispositions();
    ignoreFileSizeSignal();
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    if (std::optional<CommandLineAnswer> answer = answerCommandLine(arguments)) {
        std::fputs(answer->output.c_str(), stdout);
        std::fputs(answer->errors.c_str(), stderr);
        return std::fflush(stdout) == 0 ? answer->status : 1;
    }
    // Opened before anything else is looked at, so that a log that cannot be written refuses
    // the start at once, with the terminal untouched. A start refused after it removes the
    // file again when the open made it.
    const RunOptions options = runOptions(arguments);
    std::optional<AppendLog> runLog;
    if (const std::optional<std::string>& path = options.logPath) {
        try {
            runLog.emplace(*path, runLogHeader());
        } catch (const std::system_error& failure) {
            std::fprintf(stderr, "picbatch: cannot open the run log '%s' for appending: %s\n",
                         path->c_str(), failure.code().message().c_str());
            return 1;
        }
    }
    if (std::optional<std::string> reason = Terminal::unusableReason()) {
        // The reason already names the program.
        std::fprintf(stderr, "%s\n", reason->c_str());
        if (runLog) runLog->abandon();
        return 1;
    }
    if (std::optional<std::string> missing = prepareToolRuns()) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        if (runLog) runLog->abandon();
        return 1;
    }
    // Made before the terminal is touched: a failure here leaves it as it was.
    std::optional<Terminal> made;
    try {
        made.emplace(Terminal::environmentKind());
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "picbatch: cannot start: %s\n", failure.what());
        if (runLog) runLog->abandon();
        return 1;
    }
    Terminal& terminal = *made;
    try {
        terminal.enter();
    } catch (const std::system_error&) {
        terminal.write(
            errorReport(runtimeInitializationError, std::nullopt, std::source_location{}));
        if (runLog) runLog->abandon();
        return 0;
    }
    endStartup();
    ProgramExit ending;
    {
        TerminalMachine machine(terminal, runLog ? &*runLog : nullptr);
        try {
            runMainFlow(machine, {.offersPng = options.offersPng});
        } catch (const ProgramExit& exit) {
            ending = exit;
        } catch (const RunError& error) {
            // An error while the program was already ending (a printer failing under the last
            // message): its report is all that is left to give.
            ending.afterScreen = errorReport(error.number(), std::nullopt, error.where());
        }
        machine.console().restoreAtExit();
        machine.leaveScreen();
    }
    if (ending.signal != 0) {
        reportRunLogFailure(runLog);
        terminal.exitBySignal(ending.signal);
    }
    terminal.write(ending.afterScreen);
    if (const std::optional<int> failure = terminal.outputFailure()) {
        // On standard error, which may still lead somewhere when the terminal does not.
        std::fprintf(stderr, "picbatch: cannot write to the terminal: %s\n",
                     std::strerror(*failure));
        reportRunLogFailure(runLog);
        return 1;
    }
    // A record with gaps is no record to rely on: the status says so.
    return reportRunLogFailure(runLog) && ending.status == 0 ? 1 : ending.status;
}
