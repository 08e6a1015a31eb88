#include "picbatch/command_line.hpp"

namespace doomtools::picbatch {
namespace {

constexpr std::string_view usageText =
    "Usage: picbatch [--help | --version | --log FILE]\n"
    "\n"
    "Asks whether to extract or insert pictures, where they go and which list of lumps to\n"
    "use, then runs dmgraph once per entry of that list on an 80 x 25 text screen.\n"
    "Needs a terminal of at least 80 x 24 on standard input and standard output.\n"
    "\n"
    "  --help        show this text and exit\n"
    "  --version     show the version and exit\n"
    "  --log FILE    append a line to FILE as each entry ends and as each run ends:\n"
    "                tab-separated time, mode, entry, command, result, seconds and\n"
    "                the last line the tool wrote\n";

constexpr std::string_view logOption = "--log";

CommandLineAnswer usageError(std::string line) {
    return CommandLineAnswer{
        {}, "picbatch: " + line + "; try 'picbatch --help'\n", usageErrorStatus};
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> arguments) {
    if (arguments.empty()) return std::nullopt;
    const std::string_view first = arguments.front();
    if (arguments.size() == 1 && first == "--help")
        return CommandLineAnswer{std::string(usageText), {}, 0};
    if (arguments.size() == 1 && first == "--version")
        return CommandLineAnswer{"picbatch " PICBATCH_VERSION "\n", {}, 0};
    if (first == logOption) {
        if (arguments.size() == 1 || arguments[1].empty())
            return usageError("--log needs a file name");
        if (arguments.size() == 2) return std::nullopt;
        return usageError("unexpected argument '" + std::string(arguments[2]) + "'");
    }
    // One line names the first argument that is not understood.
    const std::string_view unexpected =
        first == "--help" || first == "--version" ? arguments[1] : first;
    return usageError("unexpected argument '" + std::string(unexpected) + "'");
}

std::optional<std::string> runLogPath(std::span<const std::string_view> arguments) {
    if (arguments.size() == 2 && arguments[0] == logOption) return std::string(arguments[1]);
    return std::nullopt;
}

}  // namespace doomtools::picbatch
