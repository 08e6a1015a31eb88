#pragma once
// The lines of the run log: one per list entry as its tool run ends, one per batch run as it
// ends. Tab-separated UTF-8, one line each, under a header that names the eight columns:
//
//   time  mode  entry  command  result  seconds  message  program
//
// time     when the line was written, UTC, "2024-05-01T09:30:12Z"
// mode     "extract" or "insert"; "run" on the line that ends a batch run
// entry    the list entry; on a run line the list's name
// command  the argument vector the file started was given, its own name first, as the command
//          ending tells it (exec/command_ending.hpp): each word escaped as every field is and
//          a blank inside a word written "%20", one space between words. "dmgraph TITLEPIC -e
//          C:\PICS\TITLEPIC.GIF -b"; through COMSPEC "/opt/dos/command.com /C
//          dmgraph%20TITLEPIC%20-e%20C:\PICS\TITLEPIC.GIF%20-b". For a tool that could not be
//          found, the vector it would have had. On a run line the summary's counts: "5 worked,
//          3 created, 2 failed" ("inserted" when inserting)
// result   "created", "inserted", "failed: exit status 1", "failed: killed by signal SIGKILL",
//          "failed: cannot start: <reason>"; on a run line how the run ended: "end of list",
//          "read failure: input/output error", "halted by user", "file error",
//          "error: <message>", "break", "ended by signal SIGTERM"
// seconds  the tool's run time, or the whole run's, with milliseconds: "0.250"
// message  the last line of text the tool wrote, its reason when it failed ("dmgraph:
//          DOOM.WAD: no lump named NOSUCH"), cut as childterm/last_line.hpp tells; empty when
//          it wrote none. On a run line why the list could not be opened or read, the row the
//          screen showed below "File error." or the end line, uncut
//          ("/home/me/WAD.DIR: no such file"); empty when the list failed in no way
// program  the file started: the tool as found on PATH ("/usr/local/bin/dmgraph") or the
//          interpreter COMSPEC names; empty when no file of the tool's name could be run, and
//          on a run line
//
// The message and then the program came last, after the six fields that came first: a log
// begun before either keeps its old header, and its older lines have a field or two fewer.
//
// Entries and list names are in the PC character set inside the program and take the host's
// spelling (base/host_text.hpp); the command's words have it already. A tab, a line end or
// another control character inside a field (C0, DEL and the C1 controls U+0080 to U+009F) is
// written as a percent sign and the two hex digits of each of its bytes ("%09", "%0A",
// "%C2%85"), and so is a percent sign itself ("%25"), so that each line stays one line of
// eight fields. The backslashes of DOS paths stay as they are.

#include <chrono>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "exec/command_ending.hpp"
#include "picbatch/batch_mode.hpp"

namespace doomtools::picbatch {

using WallClock = std::chrono::system_clock;

struct EntryRecord {
    WallClock::time_point ended;
    BatchMode mode = BatchMode::extract;
    Text entry;
    CommandEnding ending;  // what was started, and how it ended
    std::chrono::nanoseconds took{};
};

enum class RunEnd { endOfList, readFailure, haltedByUser, fileError, error, breakKey, signal };

struct RunRecord {
    WallClock::time_point ended;
    BatchMode mode = BatchMode::extract;
    Text listName;
    long worked = 0;
    long done = 0;
    long failed = 0;
    RunEnd end = RunEnd::endOfList;
    std::string detail;  // the error's message, the read failure's words, or the signal's name
    std::chrono::nanoseconds took{};
    std::string message = {};  // why the list failed, as the screen said it; empty when not
};

// The first line of a new log, line end included.
std::string runLogHeader();
std::string entryLogLine(const EntryRecord& record);
std::string runLogLine(const RunRecord& record);

// The pieces, for their own tests.
std::string logTime(WallClock::time_point at);
std::string logSeconds(std::chrono::nanoseconds length);
// UTF-8 in, the same with its control characters and percent signs escaped.
std::string escapedLogField(std::string_view text);

}  // namespace doomtools::picbatch
