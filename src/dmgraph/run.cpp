#include "dmgraph/run.hpp"

#include <exception>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "dmgraph/command_line.hpp"
#include "dmgraph/extract.hpp"
#include "dmgraph/file_failure.hpp"
#include "dmgraph/insert.hpp"
#include "dmgraph/shown_name.hpp"
#include "dmgraph/usage_text.hpp"
#include "dmgraph/wad_location.hpp"
#include "pictures/wad_file.hpp"

namespace dmgraph {
namespace {

// Every problem reaches the user through here, as one line. Names and paths are shown escaped
// where the messages are made; showing the whole line once more changes none of those and
// catches any name a lower layer put in its message as it stood.
void tell(std::ostream& err, std::string_view problem) {
    err << "dmgraph: " << shownName(problem) << '\n';
}

int printText(std::string_view text, std::ostream& out, std::ostream& err) {
    out << text << std::flush;
    if (out) return exitSuccess;
    tell(err, "cannot write to standard output");
    return exitFailure;
}

int perform(const Command& command, const char* wadVariable, std::ostream& out, std::ostream& err) {
    switch (command.action) {
        case Action::help:
            return printText(helpText(), out, err);
        case Action::version:
            return printText(versionText(), out, err);
        case Action::compact: {
            WadLocation wad = locateWad(wadVariable);
            aboutFile(wad.name, [&] { compactWad(wad.hostPath); });
            return exitSuccess;
        }
        case Action::extract:
            extractPicture(command, locateWad(wadVariable));
            return exitSuccess;
        case Action::insert:
            insertPicture(command, locateWad(wadVariable));
            return exitSuccess;
    }
    return exitUsage;
}

}  // namespace

int runDmgraph(std::span<const std::string> arguments, const char* wadVariable, std::ostream& out,
               std::ostream& err) {
    Command command;
    try {
        command = parseCommandLine(arguments);
    } catch (const UsageError& error) {
        tell(err, std::string(error.what()) + " (dmgraph --help shows the usage)");
        return exitUsage;
    }
    // Whatever goes wrong is told in one line: nothing may end the tool unexplained.
    try {
        return perform(command, wadVariable, out, err);
    } catch (const FileFailure& failure) {
        tell(err, shownName(failure.file) + ": " + failure.what());
    } catch (const std::bad_alloc&) {
        // Only outside every step about a file: those name their file (see aboutFile).
        tell(err, "out of memory");
    } catch (const std::exception& error) {
        tell(err, error.what());
    } catch (...) {
        tell(err, "failed for an unknown reason");
    }
    return exitFailure;
}

}  // namespace dmgraph
