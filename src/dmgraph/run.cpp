#include "dmgraph/run.hpp"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "dmgraph/command_line.hpp"
#include "dmgraph/each_run.hpp"
#include "dmgraph/extract.hpp"
#include "dmgraph/file_failure.hpp"
#include "dmgraph/insert.hpp"
#include "dmgraph/list_lumps.hpp"
#include "dmgraph/lump_kind_choice.hpp"
#include "dmgraph/show.hpp"
#include "dmgraph/shown_name.hpp"
#include "dmgraph/usage_text.hpp"
#include "dmgraph/wad_location.hpp"
#include "dosfs/host_file_path.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

// Every problem reaches the user through here, as one line: the whole line is shown escaped,
// so that no name or path in it, whichever layer put it there, can break it or reach the
// terminal as it stands.
void tell(std::ostream& err, std::string_view problem) {
    err << "dmgraph: " << shownName(problem) << '\n';
}

void tellReport(const InsertReport& report, std::ostream& out, std::ostream& err) {
    for (const std::string& warning : report.warnings) tell(err, warning);
    for (const std::string& note : report.notes) out << shownName(note) << '\n';
    out << std::flush;
}

namespace {

// The progress line of a batch goes only to a terminal that is the tool's own standard error.
bool progressShownOn(const std::ostream& err, const Command& command) {
    return !command.quiet && &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
}

int printText(std::string_view text, std::ostream& out, std::ostream& err) {
    out << text << std::flush;
    if (out) return exitSuccess;
    tell(err, "cannot write to standard output");
    return exitFailure;
}

// The list is made whole before a byte of it is written, so that a WAD found damaged half way
// leaves no list that looks complete. Names left out are told, one line each; a list of no
// entries fails, as grep finding nothing does, so that a script sees it by the status.
int writeList(const Command& command, const WadLocation& wad, std::ostream& out,
              std::ostream& err) {
    WadFile file = aboutFile(wad.name, [&] { return WadFile::open(wad.hostPath, false); });
    LumpList list =
        aboutFile(wad.name, [&] { return listLumps(file, command.pattern, command.kind); });
    for (const std::string& note : list.leftOut) tell(err, wad.name + ": " + note);
    if (list.entries.empty()) {
        std::string what =
            command.kind ? kindChoiceName(*command.kind) : "picture, flat or raw screen";
        std::string matching = command.pattern.empty() ? "" : " matches " + command.pattern;
        throw FileFailure(wad.name, "no " + what + " lump" + matching + " to list");
    }
    return printText(list.entries, out, err);
}

// Notes on standard output, warnings as problems are told; both only once the WAD is updated.
int tellInsert(const InsertReport& report, std::ostream& out, std::ostream& err) {
    tellReport(report, out, err);
    if (out) return exitSuccess;
    tell(err, "cannot write to standard output");
    return exitFailure;
}

void makeWad(const Command& command) {
    const std::string& name = command.newWadPath;
    aboutFile(name, [&] {
        try {
            createEmptyWad(hostPathFor(name));
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::file_exists) throw;
            throw FileFailure(name, "exists already; --new-wad makes a new file and changes none");
        }
    });
}

int perform(const Command& command, WadVariables variables, std::ostream& out, std::ostream& err,
            const std::function<TerminalFacts()>& terminal) {
    const char* wadVariable = variables.wad;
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
        case Action::extract: {
            WadLocation wad = locateWad(wadVariable);
            ReferenceIwad reference(variables.iwad, wad);
            extractPicture(command, wad, reference);
            return exitSuccess;
        }
        case Action::insert: {
            WadLocation wad = locateWad(wadVariable);
            ReferenceIwad reference(variables.iwad, wad);
            return tellInsert(insertPicture(command, wad, reference), out, err);
        }
        case Action::newWad:
            makeWad(command);
            return exitSuccess;
        case Action::deleteLump:
            return tellInsert(deleteLump(command, locateWad(wadVariable)), out, err);
        case Action::list:
            return writeList(command, locateWad(wadVariable), out, err);
        case Action::eachExtract:
        case Action::eachInsert:
            return runEach(command, variables, out, err, progressShownOn(err, command));
        case Action::show:
            return printText(showPicture(command, variables.wad, variables.iwad, terminal()), out,
                             err);
    }
    return exitUsage;
}

}  // namespace

int runDmgraph(std::span<const std::string> arguments, WadVariables variables, std::ostream& out,
               std::ostream& err, const std::function<TerminalFacts()>& terminal) {
    Command command;
    try {
        command = parseCommandLine(arguments);
    } catch (const UsageError& error) {
        tell(err, std::string(error.what()) + " (dmgraph --help shows the usage)");
        return exitUsage;
    }
    // Whatever goes wrong is told in one line: nothing may end the tool unexplained.
    try {
        return perform(command, variables, out, err, terminal);
    } catch (...) {
        tell(err, problemOf(std::current_exception()));
    }
    return exitFailure;
}

}  // namespace doomtools::dmgraph

namespace doomtools::dmgraph {

std::string problemOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const FileFailure& fileFailure) {
        return fileFailure.file + ": " + fileFailure.what();
    } catch (const std::bad_alloc&) {
        // Only outside every step about a file: those name their file (see aboutFile).
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "failed for an unknown reason";
    }
}

}  // namespace doomtools::dmgraph
