#include "dmgraph/run.hpp"

#include <exception>
#include <new>
#include <ostream>

#include "dmgraph/command_line.hpp"
#include "dmgraph/extract.hpp"
#include "dmgraph/file_failure.hpp"
#include "dmgraph/insert.hpp"
#include "dmgraph/usage_text.hpp"
#include "dmgraph/wad_location.hpp"
#include "pictures/wad_file.hpp"

namespace dmgraph {
namespace {

int printText(std::string_view text, std::ostream& out, std::ostream& err) {
    out << text << std::flush;
    if (out) return exitSuccess;
    err << "dmgraph: cannot write to standard output\n";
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
        err << "dmgraph: " << error.what() << " (dmgraph --help shows the usage)\n";
        return exitUsage;
    }
    // Whatever goes wrong is told in one line: nothing may end the tool unexplained.
    try {
        return perform(command, wadVariable, out, err);
    } catch (const FileFailure& failure) {
        err << "dmgraph: " << failure.file << ": " << failure.what() << '\n';
    } catch (const std::bad_alloc&) {
        err << "dmgraph: out of memory\n";
    } catch (const std::exception& error) {
        err << "dmgraph: " << error.what() << '\n';
    } catch (...) {
        err << "dmgraph: failed for an unknown reason\n";
    }
    return exitFailure;
}

}  // namespace dmgraph
