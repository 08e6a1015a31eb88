// The command line of a batch: dmgraph --each LIST -e DIR [-b] or --each LIST -s DIR
// [--all-or-nothing], each with [--format ppm|gif|png] [-j N] [--quiet].

#include "dmgraph/command_line.hpp"

namespace doomtools::dmgraph {
namespace {

// Far more than any machine's processors; a typing slip of a huge number stays refused.
constexpr unsigned maxJobs = 256;

void once(bool& given, const std::string& option) {
    if (given) throw UsageError(option + " is given twice");
    given = true;
}

PictureFormat formatNamed(const std::string& word) {
    // The same extensions as a picture path's, so that both name the formats alike.
    if (std::optional<PictureFormat> format = formatOfPath("." + word)) return *format;
    throw UsageError("unknown format " + word + ": --format takes ppm, gif or png");
}

}  // namespace

Command parseEach(std::span<const std::string> rest) {
    if (rest.empty() || rest[0].empty()) throw UsageError("--each must be followed by a list");
    Command command;
    command.listPath = rest[0];
    command.format = PictureFormat::gif;  // as picbatch names its files
    bool switchGiven = false;
    bool formatGiven = false;
    bool jobsGiven = false;
    bool quietGiven = false;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const std::string& argument = rest[i];
        if (argument == "-e" || argument == "-s") {
            if (switchGiven) throw UsageError("--each takes one of -e and -s, once");
            switchGiven = true;
            command.action = argument == "-e" ? Action::eachExtract : Action::eachInsert;
            command.directory = optionValue(rest, i, "a directory");
            if (command.directory.empty()) throw UsageError("the directory is empty");
        } else if (argument == "-b") {
            once(command.blackBackground, argument);
        } else if (argument == "--all-or-nothing") {
            once(command.allOrNothing, argument);
        } else if (argument == "--format") {
            once(formatGiven, argument);
            command.format = formatNamed(optionValue(rest, i, "ppm, gif or png"));
        } else if (argument == "-j") {
            once(jobsGiven, argument);
            command.jobs = countUpTo(optionValue(rest, i, "a number of threads"), maxJobs,
                                     "-j takes a number of threads");
        } else if (argument == "--quiet") {
            once(quietGiven, argument);
            command.quiet = true;
        } else {
            throw UsageError("unexpected argument " + argument + " after --each");
        }
    }
    if (!switchGiven) throw UsageError("--each LIST must be followed by -e DIR or -s DIR");
    if (command.blackBackground && command.action != Action::eachExtract) {
        throw UsageError("-b goes only with -e");
    }
    if (command.allOrNothing && command.action != Action::eachInsert) {
        throw UsageError("--all-or-nothing goes only with -s");
    }
    return command;
}

}  // namespace doomtools::dmgraph
