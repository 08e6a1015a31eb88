#include "picbatch/batch_run.hpp"

#include <string>

#include "base/host_text.hpp"
#include "dosfs/list_file.hpp"
#include "dosfs/read_file_item.hpp"
#include "screen/pc_colours.hpp"

namespace doomtools::picbatch {
namespace {

using namespace colours;

constexpr std::chrono::milliseconds finalPauseLength{1500};

const Text separator(79, '-');

Text failureLine(const CommandEnding& ending) {
    return "dmgraph failed (" + failureReason(ending) + ").";
}

// The row below a handler's own text that says why the list failed, when the list said. It
// is one row whatever the path's length, so that the rest of the screen moves down by one
// row only: a subject too long loses its start, the end of a path being what tells it, and
// a control character (a host path may hold one) shows as "?" rather than move the cursor.
void writeReasonRow(Console& console, const FailureReason& reason) {
    if (reason.empty()) return;
    const std::string_view cut = "...";
    const std::string_view between = ": ";
    const auto width = static_cast<std::size_t>(screenColumns);
    Text why = dosTextFromHost(reason.why);
    Text subject = dosTextFromHost(reason.subject);
    if (why.size() > width) why = why.substr(0, width - cut.size()) + Text(cut);
    Text row = why;
    // A subject needs room for more than the mark of its cut.
    if (!subject.empty() && why.size() + between.size() + cut.size() < width) {
        const std::size_t room = width - why.size() - between.size();
        if (subject.size() > room)
            subject = Text(cut) + subject.substr(subject.size() - room + cut.size());
        row = subject + Text(between) + why;
    }
    for (char& c : row) {
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = '?';
    }
    console.writeLine(row);
}

void writeResultLine(Console& console, const BatchState& state) {
    console.setColours(lightBlue, black);
    if (state.mode == BatchMode::extract) {
        // The line stays open: the next separator does not fit behind it and starts a row.
        console.write("Writing ");
        console.write(join(state.imageDir, state.imageName));
        console.write(".");
        console.write(state.imageFormat);
        console.write("!");
    } else {
        console.write("Image ");
        console.write(state.imageName);
        console.write(".");
        console.write(state.imageFormat);
        console.writeLine(" inserted into DOOM.WAD.");
    }
}

}  // namespace

void startRunRecord(Program& program) {
    program.state.runUnrecorded = true;
    program.state.runStarted = std::chrono::steady_clock::now();
}

void recordEntry(Program& program, const CommandEnding& ending, std::chrono::nanoseconds took) {
    if (!program.machine.keepsRunLog()) return;
    const BatchState& state = program.state;
    program.machine.appendToRunLog(entryLogLine({.ended = WallClock::now(),
                                                 .mode = state.mode,
                                                 .entry = state.imageName,
                                                 .ending = ending,
                                                 .took = took}));
}

void recordRunEnd(Program& program, RunEnd end, std::string detail) {
    BatchState& state = program.state;
    if (!state.runUnrecorded) return;
    state.runUnrecorded = false;
    if (!program.machine.keepsRunLog()) return;
    // The row a handler showed below its text is the message; a read failure's words are its
    // result as well ("read failure: input/output error").
    const FailureReason& reason = program.trap.reason;
    if (end == RunEnd::readFailure) detail = reason.why;
    program.machine.appendToRunLog(
        runLogLine({.ended = WallClock::now(),
                    .mode = state.mode,
                    .listName = state.listName,
                    .worked = static_cast<long>(state.workedCount),
                    .done = static_cast<long>(state.doneCount),
                    .failed = static_cast<long>(state.failedCount),
                    .end = end,
                    .detail = std::move(detail),
                    .took = std::chrono::steady_clock::now() - state.runStarted,
                    .message = reason.line()}));
}

Text buildCommandLine(const BatchState& state) {
    const std::string_view pieces[] = {"dmgraph ",
                                       state.imageName,
                                       modeWords(state.mode).toolSwitch,
                                       state.imageDir,
                                       state.imageName,
                                       ".",
                                       state.imageFormat,
                                       " ",
                                       state.backgroundFlag};
    Text line;
    for (std::string_view piece : pieces) line = join(line, piece);
    return line;
}

NextStep runSetup(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.statementCheck();
    armTrap(program.trap, TrapTarget::fileError);
    program.statementCheck();
    state.workedCount = 0;
    state.doneCount = 0;
    state.failedCount = 0;
    startRunRecord(program);
    program.statementCheck();
    console.endLine();
    console.endLine();
    console.endLine();
    program.statementCheck();
    program.machine.listFile().open(state.listName);
    program.statementCheck();
    armTrap(program.trap, TrapTarget::endOfList);
    return ProgramStep::haltCheck;
}

NextStep haltCheck(Program& program) {
    program.statementCheck();
    if (!pollKeyboard(program.machine).empty()) return ProgramStep::pausePrompt;
    return ProgramStep::readEntry;
}

NextStep readEntry(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.statementCheck();
    state.imageName = readFileItem(program.machine.listFile());
    state.workedCount += 1;
    program.statementCheck();
    console.setColours(yellow, black);
    console.writeLine(separator);
    program.statementCheck();
    console.setColours(lightRed, black);
    console.write(modeWords(state.mode).label);
    console.write(state.imageName);
    console.write(".....................");
    console.endLine();
    program.statementCheck();
    state.commandLine = buildCommandLine(state);
    const auto started = std::chrono::steady_clock::now();
    const CommandEnding ending = program.machine.runCommand(state.commandLine);
    recordEntry(program, ending, std::chrono::steady_clock::now() - started);
    program.statementCheck();
    // A failed tool wrote no picture: saying it did would be a success reported falsely.
    if (!ending.succeeded()) {
        console.setColours(lightRed, black);
        console.writeLine(failureLine(ending));
        program.statementCheck();
        state.failedCount += 1;
        return ProgramStep::haltCheck;
    }
    writeResultLine(console, state);
    program.statementCheck();
    state.doneCount += 1;
    return ProgramStep::haltCheck;
}

NextStep pausePrompt(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.statementCheck();
    state.key.clear();
    console.setColours(brightWhite, black);
    console.endLine();
    console.endLine();
    console.write("Operation halted by user...........Continue(Y/N)? ");
    program.statementCheck();
    pollUntilAccepted(program, [](const Text& key) { return !key.empty(); });
    program.statementCheck();
    const bool stop = upperCase(state.key) == "N";
    if (stop) state.runEnd = RunEnd::haltedByUser;
    console.endLine();
    // Going on reads the next entry at once, without another look at the keyboard.
    return stop ? ProgramStep::summary : ProgramStep::readEntry;
}

NextStep fileErrorHandler(Program& program) {
    Console& console = program.console();
    program.statementCheck();
    program.machine.listFile().close();
    program.statementCheck();
    console.endLine();
    console.writeLine("File error.");
    writeReasonRow(console, program.trap.reason);
    recordRunEnd(program, RunEnd::fileError);
    return ProgramStep::finalPause;
}

NextStep endOfListHandler(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.statementCheck();
    console.setColours(yellow, black);
    console.writeLine(separator);
    program.statementCheck();
    console.setColours(brightWhite, black);
    console.endLine();
    console.write("End of ");
    console.write(state.listName);
    console.write(" encountered.");
    console.endLine();
    // After the open only a list that cannot be read says why: the end of the list needs no
    // reason, and a tool that could not be started has said its own above.
    const FailureReason& reason = program.trap.reason;
    writeReasonRow(console, reason);
    state.runEnd = reason.empty() ? RunEnd::endOfList : RunEnd::readFailure;
    // The list file stays open; the restart closes it.
    return ProgramStep::summary;
}

NextStep summary(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.statementCheck();
    console.endLine();
    program.statementCheck();
    console.writeNumber(state.workedCount);
    console.writeLine(" images worked with.");
    program.statementCheck();
    console.endLine();
    program.statementCheck();
    console.writeNumber(state.doneCount);
    console.write(" ");
    console.write(state.imageFormat);
    console.writeLine(" images " + Text(modeWords(state.mode).verb) + ".");
    if (state.failedCount > 0) {
        program.statementCheck();
        console.endLine();
        console.setColours(lightRed, black);
        console.writeNumber(state.failedCount);
        console.writeLine(" failed.");
    }
    recordRunEnd(program, state.runEnd);
    return ProgramStep::finalPause;
}

NextStep finalPause(Program& program) {
    program.statementCheck();
    program.sleepFor(finalPauseLength);
    // A break pressed during the pause is acted on here, before the restart.
    program.statementCheck();
    return std::nullopt;
}

}  // namespace doomtools::picbatch
