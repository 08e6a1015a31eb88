#include "picbatch/run_log_line.hpp"

#include <cstdio>
#include <ctime>
#include <vector>

#include "base/host_text.hpp"

namespace doomtools::picbatch {
namespace {

constexpr char tab = '\t';

std::string percentEscape(unsigned char byte) {
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", byte);
    return escape;
}

// The argument vector, each word escaped as a field and a blank inside a word as "%20", so
// that the spaces left are those between the words.
std::string commandField(const std::vector<std::string>& arguments) {
    std::string field;
    for (const std::string& argument : arguments) {
        if (!field.empty()) field += ' ';
        for (char c : escapedLogField(argument)) {
            if (c == ' ') {
                field += percentEscape(' ');
            } else {
                field += c;
            }
        }
    }
    return field;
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

// `command` comes escaped already.
std::string logLine(WallClock::time_point at, std::string_view mode, std::string_view entry,
                    std::string_view command, std::string_view outcome,
                    std::chrono::nanoseconds took, std::string_view message,
                    std::string_view program) {
    std::string line = logTime(at);
    for (std::string_view field : {mode, entry}) {
        line += tab;
        line += escapedLogField(field);
    }
    line += tab;
    line += command;
    line += tab;
    line += escapedLogField(outcome);
    line += tab;
    line += logSeconds(took);
    for (std::string_view field : {message, program}) {
        line += tab;
        line += escapedLogField(field);
    }
    line += '\n';
    return line;
}

}  // namespace

std::string runLogHeader() {
    return "time\tmode\tentry\tcommand\tresult\tseconds\tmessage\tprogram\n";
}

std::string entryLogLine(const EntryRecord& record) {
    return logLine(record.ended, modeWords(record.mode).logName, hostTextFromDos(record.entry),
                   commandField(record.ending.arguments), result(record), record.took,
                   record.ending.lastLine, record.ending.program);
}

std::string runLogLine(const RunRecord& record) {
    return logLine(record.ended, "run", hostTextFromDos(record.listName),
                   escapedLogField(counts(record)), howItEnded(record), record.took, record.message,
                   "");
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
