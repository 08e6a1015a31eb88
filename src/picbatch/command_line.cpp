#include "picbatch/command_line.hpp"

#include <variant>

namespace doomtools::picbatch {
namespace {

constexpr std::string_view usageText =
    "Usage: picbatch [--help | --version | [--png] [--log FILE]]\n"
    "\n"
    "Asks whether to extract or insert pictures, where they go and which list of lumps to\n"
    "use, then runs dmgraph once per entry of that list on an 80 x 25 text screen.\n"
    "Needs a terminal of at least 80 x 24 on standard input and standard output.\n"
    "\n"
    "  --help        show this text and exit\n"
    "  --version     show the version and exit\n"
    "  --png         offer PNG, which keeps a sprite's offsets, at the format question\n"
    "  --log FILE    append a line to FILE as each entry ends and as each run ends:\n"
    "                tab-separated time, mode, entry, command, result, seconds and\n"
    "                the last line the tool wrote\n";

constexpr std::string_view logOption = "--log";
constexpr std::string_view pngOption = "--png";

CommandLineAnswer usageError(std::string line) {
    return CommandLineAnswer{
        {}, "picbatch: " + line + "; try 'picbatch --help'\n", usageErrorStatus};
}

CommandLineAnswer unexpected(std::string_view argument) {
    return usageError("unexpected argument '" + std::string(argument) + "'");
}

// The options of a run, each given once in any order, or what to answer instead.
std::variant<RunOptions, CommandLineAnswer> parse(std::span<const std::string_view> arguments) {
    if (!arguments.empty()) {
        const std::string_view first = arguments.front();
        const bool alone = arguments.size() == 1;
        if (first == "--help") {
            if (!alone) return unexpected(arguments[1]);
            return CommandLineAnswer{std::string(usageText), {}, 0};
        }
        if (first == "--version") {
            if (!alone) return unexpected(arguments[1]);
            return CommandLineAnswer{"picbatch " PICBATCH_VERSION "\n", {}, 0};
        }
    }
    RunOptions options;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        if (argument == pngOption && !options.offersPng) {
            options.offersPng = true;
        } else if (argument == logOption && !options.logPath) {
            // A file name that looks like an option is still the file's name.
            if (at + 1 == arguments.size() || arguments[at + 1].empty())
                return usageError("--log needs a file name");
            options.logPath = std::string(arguments[++at]);
        } else {
            return unexpected(argument);
        }
    }
    return options;
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> arguments) {
    auto parsed = parse(arguments);
    if (auto* answer = std::get_if<CommandLineAnswer>(&parsed)) return std::move(*answer);
    return std::nullopt;
}

RunOptions runOptions(std::span<const std::string_view> arguments) {
    auto parsed = parse(arguments);
    if (auto* options = std::get_if<RunOptions>(&parsed)) return std::move(*options);
    return {};
}

}  // namespace doomtools::picbatch
