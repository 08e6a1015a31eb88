#include "picbatch/command_line.hpp"

namespace picbatch {
namespace {

constexpr std::string_view usageText =
    "Usage: picbatch [--help | --version]\n"
    "\n"
    "Asks whether to extract or insert pictures, where they go and which list of lumps to\n"
    "use, then runs dmgraph once per entry of that list on an 80 x 25 text screen.\n"
    "Needs a terminal of at least 80 x 24 on standard input and standard output.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> arguments) {
    if (arguments.empty()) return std::nullopt;
    const std::string_view first = arguments.front();
    if (arguments.size() == 1 && first == "--help")
        return CommandLineAnswer{std::string(usageText), {}, 0};
    if (arguments.size() == 1 && first == "--version")
        return CommandLineAnswer{"picbatch " PICBATCH_VERSION "\n", {}, 0};
    // One line names the first argument that is not understood.
    const std::string_view unexpected =
        first == "--help" || first == "--version" ? arguments[1] : first;
    return CommandLineAnswer{
        {},
        "picbatch: unexpected argument '" + std::string(unexpected) + "'; try 'picbatch --help'\n",
        usageErrorStatus};
}

}  // namespace picbatch
