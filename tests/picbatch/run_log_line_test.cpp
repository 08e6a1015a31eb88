/*
 * Gives the formatting functions of the run log fixed values and compares the whole text they
 * return, with no program, terminal or file involved. Two tables drive it, one for the line of a
 * single entry and one for the line that closes a run; both kinds share the eight tab-separated
 * columns of the header. Every line in the tables starts from the same moment, so its time column
 * is constant and the differences lie in the other columns. The last tests take the list name, the
 * time and the seconds on their own, the time also under a changed TZ, which is process-wide state
 * and is put back afterwards.
 */
#include "picbatch/run_log_line.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <cstdlib>
#include <ctime>

#include <string>

namespace doomtools::picbatch {
namespace {

using namespace std::chrono_literals;

// 2024-05-01T09:30:12Z and a little more, which the time column drops.
const WallClock::time_point when = WallClock::time_point(1714555812s) + 999ms;

// Entry lines and run lines have to fit these same columns: a run line puts "run" under mode, the
// list name under entry and its counts under command.
TEST(RunLogLineTest, HeaderNamesTheEightColumns) {
    EXPECT_EQ(runLogHeader(), "time\tmode\tentry\tcommand\tresult\tseconds\tmessage\tprogram\n");
}

// The command is the argument vector of the ending, word by word, whatever command line the
// program built: a blank inside a word is "%20", so a word of the interpreter's stays one.
TEST(RunLogLineTest, EachEntryEndingIsOneLine) {
    // The entry is given in PC characters and the words of the ending in the host's spelling, so
    // the same name can differ between the two: CAF\x82 as entry and CAF\xC3\xA9 as word both come
    // out as CAF\xC3\xA9.
    struct Case {
        const char* name;
        BatchMode mode;
        Text entry;
        // Fields a case leaves out keep their defaults, and those mean success: no exit status,
        // signal or start failure gives "created" or "inserted". A signal or a start failure has
        // to count even while the exit status is 0, as the cases "signal" and "cannot start" show.
        CommandEnding ending;
        // Rounded to the nearest millisecond for the seconds column: 12'345'678'901ns is
        // 12.3456789 seconds and is written as 12.346.
        std::chrono::nanoseconds took;
        std::string line;
    };
    // The file started, which goes to the last column. The command column shows the first argument
    // instead, so a tool found on PATH reads "dmgraph" there and has its full path only at the end
    // of the line.
    const std::string tool = "/usr/local/bin/dmgraph";
    const std::string interpreter = "/opt/dos/command.com";
    // Escaping must be reversible, so the percent sign itself becomes %25: the word 100%20 is
    // written 100%2520 and cannot be mistaken for "100" and a blank. Blanks turn into %20 only
    // inside command words, where a bare blank separates words; entry, message and program keep
    // theirs. Control characters are escaped byte by byte, so the two-byte C1 control C2 85 gives
    // %C2%85, while the printable C3 A9 stays as it is.
    const Case cases[] = {
        {"created, the tool found on PATH",
         BatchMode::extract,
         "TITLEPIC",
         {.program = tool,
          .arguments = {"dmgraph", "TITLEPIC", "-e", "C:\\PICS\\TITLEPIC.GIF", "-b"}},
         250ms,
         "2024-05-01T09:30:12Z\textract\tTITLEPIC\tdmgraph TITLEPIC -e C:\\PICS\\TITLEPIC.GIF "
         "-b\tcreated\t0.250\t\t/usr/local/bin/dmgraph\n"},
        {"inserted",
         BatchMode::insert,
         "STBAR",
         {.program = tool, .arguments = {"dmgraph", "STBAR", "-s", "STBAR.PPM"}},
         12'345'678'901ns,
         "2024-05-01T09:30:12Z\tinsert\tSTBAR\tdmgraph STBAR -s STBAR.PPM\tinserted\t12.346\t\t"
         "/usr/local/bin/dmgraph\n"},
        {"through COMSPEC: the interpreter, /C and the line as one word, its blanks kept",
         BatchMode::insert,
         "STBAR",
         {.program = interpreter,
          .arguments = {interpreter, "/C", "dmgraph  STBAR -s C:\\PICS\\STBAR.PPM "}},
         1ms,
         "2024-05-01T09:30:12Z\tinsert\tSTBAR\t/opt/dos/command.com /C "
         "dmgraph%20%20STBAR%20-s%20C:\\PICS\\STBAR.PPM%20\tinserted\t0.001\t\t"
         "/opt/dos/command.com\n"},
        {"a tool not found: the vector it would have had, no program",
         BatchMode::extract,
         "PIC1",
         {.exitStatus = 127,
          .lastLine = "dmgraph: not found",
          .arguments = {"dmgraph", "PIC1", "-e", "PIC1.GIF"}},
         1ms,
         "2024-05-01T09:30:12Z\textract\tPIC1\tdmgraph PIC1 -e PIC1.GIF\tfailed: exit status "
         "127\t0.001\tdmgraph: not found\t\n"},
        {"exit status, with the tool's reason",
         BatchMode::extract,
         "PIC2",
         {.exitStatus = 3,
          .lastLine = "dmgraph: DOOM.WAD: no lump named PIC2",
          .program = tool,
          .arguments = {"dmgraph", "PIC2", "-e", "PIC2.GIF"}},
         1ms,
         "2024-05-01T09:30:12Z\textract\tPIC2\tdmgraph PIC2 -e PIC2.GIF\tfailed: exit status "
         "3\t0.001\tdmgraph: DOOM.WAD: no lump named PIC2\t/usr/local/bin/dmgraph\n"},
        {"the tool's last line, escaped as every field",
         BatchMode::extract,
         "PIC5",
         {.exitStatus = 1,
          .lastLine = "bad\tname\x01 100%\xC2\x85",
          .program = tool,
          .arguments = {"dmgraph"}},
         1ms,
         "2024-05-01T09:30:12Z\textract\tPIC5\tdmgraph\tfailed: exit status "
         "1\t0.001\tbad%09name%01 100%25%C2%85\t/usr/local/bin/dmgraph\n"},
        {"a success says what the tool said last too",
         BatchMode::insert,
         "TROOZ1",
         {.lastLine = "TROOZ1 is new to mod.wad: added as a sprite",
          .program = tool,
          .arguments = {"dmgraph", "TROOZ1", "-s", "TROOZ1.GIF"}},
         1ms,
         "2024-05-01T09:30:12Z\tinsert\tTROOZ1\tdmgraph TROOZ1 -s TROOZ1.GIF\tinserted\t0.001"
         "\tTROOZ1 is new to mod.wad: added as a sprite\t/usr/local/bin/dmgraph\n"},
        {"signal",
         BatchMode::extract,
         "PIC3",
         {.signal = SIGKILL, .program = tool, .arguments = {"dmgraph", "PIC3"}},
         2s,
         "2024-05-01T09:30:12Z\textract\tPIC3\tdmgraph PIC3\tfailed: killed by signal "
         "SIGKILL\t2.000\t\t/usr/local/bin/dmgraph\n"},
        {"cannot start, the file found named",
         BatchMode::insert,
         "PIC4",
         {.exitStatus = 0,
          .signal = 0,
          .startFailure = "Resource temporarily unavailable",
          .program = tool,
          .arguments = {"dmgraph", "PIC4"}},
         0ns,
         "2024-05-01T09:30:12Z\tinsert\tPIC4\tdmgraph PIC4\tfailed: cannot start: "
         "Resource temporarily unavailable\t0.000\t\t/usr/local/bin/dmgraph\n"},
        // A tab in the entry is escaped; in a word of the interpreter's too, beside its blanks.
        {"tab",
         BatchMode::extract,
         "A\tB",
         {.program = interpreter, .arguments = {interpreter, "/C", "dmgraph A\tB -e A\tB.GIF "}},
         0ns,
         "2024-05-01T09:30:12Z\textract\tA%09B\t/opt/dos/command.com /C "
         "dmgraph%20A%09B%20-e%20A%09B.GIF%20\tcreated\t0.000\t\t/opt/dos/command.com\n"},
        {"line ends, escape and percent, and a percent sign before 20 is no blank",
         BatchMode::extract,
         "A\nB\r\x1b%",
         {.program = tool, .arguments = {"dmgraph", "A\nB\r\x1b%", "100%20"}},
         0ns,
         "2024-05-01T09:30:12Z\textract\tA%0AB%0D%1B%25\tdmgraph A%0AB%0D%1B%25 "
         "100%2520\tcreated\t0.000\t\t/usr/local/bin/dmgraph\n"},
        {"PC characters in the entry; the words in the host's spelling already",
         BatchMode::extract,
         "CAF\x82",
         {.program = tool, .arguments = {"dmgraph", "CAF\xC3\xA9", "-e", "CAF\xC3\xA9.GIF"}},
         0ns,
         "2024-05-01T09:30:12Z\textract\tCAF\xC3\xA9\tdmgraph CAF\xC3\xA9 -e "
         "CAF\xC3\xA9.GIF\tcreated\t0.000\t\t/usr/local/bin/dmgraph\n"},
        {"UTF-8 kept, C1 control escaped",
         BatchMode::extract,
         "\xC3\xA9\xC2\x85",
         {.program = tool, .arguments = {"dmgraph", "\xC3\xA9\xC2\x85"}},
         0ns,
         "2024-05-01T09:30:12Z\textract\t\xC3\xA9%C2%85\tdmgraph \xC3\xA9%C2%85\tcreated\t0.000\t\t"
         "/usr/local/bin/dmgraph\n"},
        {"DEL",
         BatchMode::extract,
         "A\x7F",
         {.program = tool, .arguments = {"dmgraph", "A\x7F"}},
         0ns,
         "2024-05-01T09:30:12Z\textract\tA%7F\tdmgraph A%7F\tcreated\t0.000\t\t"
         "/usr/local/bin/dmgraph\n"},
        {"a program path escaped as every field, its blank kept",
         BatchMode::extract,
         "A",
         {.program = "/opt/my tools\t/dmgraph", .arguments = {"dmgraph", "A"}},
         0ns,
         "2024-05-01T09:30:12Z\textract\tA\tdmgraph A\tcreated\t0.000\t\t/opt/my "
         "tools%09/dmgraph\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole line is compared, closing newline included, so an empty column that loses its
        // tab fails here as well. The designated initializers must follow the order in which the
        // fields are declared.
        EXPECT_EQ(entryLogLine({.ended = when,
                                .mode = c.mode,
                                .entry = c.entry,
                                .ending = c.ending,
                                .took = c.took}),
                  c.line);
    }
}

// The mode column says "run" for both modes; the mode shows only in the counts, as "created" or
// "inserted".
TEST(RunLogLineTest, EachRunEndingIsOneLine) {
    struct Case {
        BatchMode mode;
        // Worked may exceed done plus failed, when a run stops inside an entry: the SIGTERM case
        // has 3 worked, 1 inserted and 1 failed, and the third entry is in neither count.
        long worked, done, failed;
        RunEnd end;
        // Its use depends on the end: a read failure shows it as the whole result, an error puts
        // it after "error: ", and a signal after "ended by signal ".
        std::string detail;
        std::string message;
        std::string line;
    };
    const std::string start = "2024-05-01T09:30:12Z\trun\tWAD.DIR\t";
    // The program column is always empty here, so each line ends in a tab and a newline, with one
    // more tab before them when there is no message.
    const Case cases[] = {
        {BatchMode::extract, 5, 3, 2, RunEnd::endOfList, "", "",
         start + "5 worked, 3 created, 2 failed\tend of list\t61.500\t\t\n"},
        {BatchMode::extract, 2, 2, 0, RunEnd::readFailure, "read failure: input/output error",
         "/proc/self/mem: read failure: input/output error",
         start + "2 worked, 2 created, 0 failed\tread failure: input/output error\t61.500\t"
                 "/proc/self/mem: read failure: input/output error\t\n"},
        {BatchMode::insert, 2, 2, 0, RunEnd::haltedByUser, "", "",
         start + "2 worked, 2 inserted, 0 failed\thalted by user\t61.500\t\t\n"},
        {BatchMode::extract, 0, 0, 0, RunEnd::fileError, "", "/home/me/WAD.DIR: no such file",
         start + "0 worked, 0 created, 0 failed\tfile error\t61.500\t/home/me/WAD.DIR: no such "
                 "file\t\n"},
        {BatchMode::extract, 0, 0, 0, RunEnd::fileError, "",
         "caf\xC3\xA9\t.DIR: a DOS name cannot hold a control character",
         start + "0 worked, 0 created, 0 failed\tfile error\t61.500\tcaf\xC3\xA9%09.DIR: a DOS "
                 "name cannot hold a control character\t\n"},
        {BatchMode::extract, 1, 0, 0, RunEnd::error, "Device fault", "",
         start + "1 worked, 0 created, 0 failed\terror: Device fault\t61.500\t\t\n"},
        {BatchMode::extract, 1, 0, 0, RunEnd::breakKey, "", "",
         start + "1 worked, 0 created, 0 failed\tbreak\t61.500\t\t\n"},
        {BatchMode::insert, 3, 1, 1, RunEnd::signal, "SIGTERM", "",
         start + "3 worked, 1 inserted, 1 failed\tended by signal SIGTERM\t61.500\t\t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(runLogLine({.ended = when,
                              .mode = c.mode,
                              .listName = "WAD.DIR",
                              .worked = c.worked,
                              .done = c.done,
                              .failed = c.failed,
                              .end = c.end,
                              .detail = c.detail,
                              .took = 61500ms,
                              .message = c.message}),
                  c.line);
    }
}

TEST(RunLogLineTest, ListNameTakesTheHostSpellingAndItsEscapes) {
    // The list name is in PC characters too: byte 82 becomes C3 A9 and the tab %09. The message is
    // left out, and its column must still be there, empty.
    EXPECT_EQ(runLogLine({.ended = when,
                          .mode = BatchMode::extract,
                          .listName = "\x82\tX.DIR",
                          .worked = 0,
                          .done = 0,
                          .failed = 0,
                          .end = RunEnd::endOfList,
                          .detail = "",
                          .took = 0ns}),
              "2024-05-01T09:30:12Z\trun\t\xC3\xA9%09X.DIR\t0 worked, 0 created, 0 failed\tend "
              "of list\t0.000\t\t\n");
}

TEST(RunLogLineTest, TimesAreUtcWithSecondsAndRunTimesHaveMilliseconds) {
    EXPECT_EQ(logTime(WallClock::time_point(0s)), "1970-01-01T00:00:00Z");
    // One millisecond before 29 February 2000 must stay in the 28th: a fraction is dropped, not
    // rounded up into the next second and day.
    EXPECT_EQ(logTime(WallClock::time_point(951782400s) - 1ms), "2000-02-28T23:59:59Z");
    // A day later than the moment above without its millisecond, so 29 February has been counted.
    EXPECT_EQ(logTime(WallClock::time_point(951868800s)), "2000-03-01T00:00:00Z");
    EXPECT_EQ(logSeconds(0ns), "0.000");
    // 1.499999 ms is just under the half and goes down to 1 ms.
    EXPECT_EQ(logSeconds(1'499'999ns), "0.001");
    // 999.5 ms is exactly a half and goes up, which has to carry into the seconds and not give
    // "0.1000".
    EXPECT_EQ(logSeconds(999'500'000ns), "1.000");
    // Long times stay in plain seconds, with no minutes or hours.
    EXPECT_EQ(logSeconds(3'600'007ms), "3600.007");
}

// A machine that keeps its clock in UTC would hide a time written in the local zone: the
// times are asked again in a zone three and a half hours west, given as a rule that needs no
// zone files.
TEST(RunLogLineTest, TimesAreUtcInAnyLocalZone) {
    const char* saved = std::getenv("TZ");
    // Copied before the zone is changed, because setenv may invalidate the text that getenv
    // pointed to.
    const std::string kept = saved != nullptr ? saved : "";
    // In a POSIX zone rule a positive offset lies west of Greenwich, so local time here is UTC
    // minus 3:30.
    ASSERT_EQ(::setenv("TZ", "XST+03:30", 1), 0);
    ::tzset();
    // Local time would read 2000-02-29T20:30:00, with another day and month. These are
    // expectations, not assertions, so a failure still reaches the restoring of TZ below.
    EXPECT_EQ(logTime(WallClock::time_point(951868800s)), "2000-03-01T00:00:00Z");
    EXPECT_EQ(logTime(when), "2024-05-01T09:30:12Z");
    // A TZ that was not set is removed again instead of being left empty, and tzset makes the C
    // library take up the old zone for whatever runs later in this process.
    if (saved != nullptr) {
        ::setenv("TZ", kept.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace
}  // namespace doomtools::picbatch
