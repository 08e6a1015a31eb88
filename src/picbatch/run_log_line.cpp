#include "picbatch/run_log_line.hpp"

#include <cstdio>
#include <ctime>

#include "base/host_text.hpp"
#include "exec/host_command.hpp"
#include "exec/interpreter_call.hpp"

namespace doomtools::picbatch {
namespace {

constexpr char tab = '\t';

std::string percentEscape(unsigned char byte) {
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", byte);
    return escape;
}

// The tool's words, one space between: a command built with an empty last piece ends in a
// blank that would only confuse a reader.
std::string commandWords(const Text& command) {
    std::string words;
    for (const std::string& word : wordsOf(hostCommandFromDos(command))) {
        if (!words.empty()) words += ' ';
        words += word;
    }
    return words;
}

std::string result(const EntryRecord& record) {
    if (!record.ending.succeeded()) return "failed: " + failureReason(record.ending);
    return std::string(modeWords(record.mode).verb);
}

std::string counts(const RunRecord& record) {
    return std::to_string(record.worked) + " worked, " + std::to_string(record.done) + " " +
           std::string(modeWords(record.mode).verb) + ", " + std::to_string(record.failed) +
           " failed";
}

std::string howItEnded(const RunRecord& record) {
    switch (record.end) {
        case RunEnd::endOfList:
            return "end of list";
        case RunEnd::readFailure:
            return record.detail;
        case RunEnd::haltedByUser:
            return "halted by user";
        case RunEnd::fileError:
            return "file error";
        case RunEnd::error:
            return "error: " + record.detail;
        case RunEnd::breakKey:
            return "break";
        case RunEnd::signal:
            return "ended by signal " + record.detail;
    }
    return {};
}

std::string logLine(WallClock::time_point at, std::string_view mode, std::string_view entry,
                    std::string_view command, std::string_view outcome,
                    std::chrono::nanoseconds took, std::string_view message) {
    std::string line = logTime(at);
    for (std::string_view field : {mode, entry, command, outcome}) {
        line += tab;
        line += escapedLogField(field);
    }
    line += tab;
    line += logSeconds(took);
    line += tab;
    line += escapedLogField(message);
    line += '\n';
    return line;
}

}  // namespace

std::string runLogHeader() {
    return "time\tmode\tentry\tcommand\tresult\tseconds\tmessage\n";
}

std::string entryLogLine(const EntryRecord& record) {
    return logLine(record.ended, modeWords(record.mode).logName, hostTextFromDos(record.entry),
                   commandWords(record.command), result(record), record.took,
                   record.ending.lastLine);
}

std::string runLogLine(const RunRecord& record) {
    return logLine(record.ended, "run", hostTextFromDos(record.listName), counts(record),
                   howItEnded(record), record.took, record.message);
}

std::string logTime(WallClock::time_point at) {
    const std::time_t seconds = WallClock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string logSeconds(std::chrono::nanoseconds length) {
    const auto milliseconds = std::chrono::round<std::chrono::milliseconds>(length).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

std::string escapedLogField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        const bool c1Control = byte == 0xC2 && next >= 0x80 && next <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || byte == '%') {
            out += percentEscape(byte);
        } else if (c1Control) {
            // U+0080 to U+009F: some readers take U+0085 for a line end.
            out += percentEscape(byte);
            out += percentEscape(static_cast<unsigned char>(text[++at]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace doomtools::picbatch
