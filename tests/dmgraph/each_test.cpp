// A whole list in one run (--each): the list read as picbatch reads it, each entry's file and
// lump as its single run gives them, whatever the threads, and an insert of the list that is
// one update of the WAD, all of it or, with --all-or-nothing, nothing when one entry fails.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::Lump;
using test::ToolTree;

// One row of the table below: the bytes of a list file and all that a run over it may leave
// behind. Both the messages and the set of files are compared whole, so a row also fails on an
// extra file or an extra line.
struct ListCase {
    const char* label;
    std::string list;
    std::set<std::string> files;  // what the run leaves in the directory
    int status;
    std::string err;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ListCase. Without it a failing row would be shown as a dump of the object's bytes instead of its
// label.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.label;
}

class EachList : public ::testing::TestWithParam<ListCase> {};

// The reader's rules reach the batch as they reach picbatch.
TEST_P(EachList, IsReadAsPicbatchReadsIt) {
    const ListCase& c = GetParam();
    ToolTree tool;
    tool.tree.writeFile("WAD.DIR", c.list);
    tool.tree.makeDirectory("out");
    // Three threads, yet the messages are compared as one string, so they must come out in the
    // order of the list: in the last row NOTAPIC is reported before NOSUCH, whichever is finished
    // first.
    test::RunResult result = tool.run({"--each", "WAD.DIR", "-e", "out", "-j", "3"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(tool.tree.fileNames("out"), c.files);
}

// A CR LF at the end of a list adds no entry, but an empty line between two others does: it counts
// as a failure and, having no name, is reported by its place, entry 2. The entry of 40000
// characters leaves no file even for the HOLED before it, so the list has to be read to its end
// before anything is extracted. In "\x1aTALL" the escape stops at the T, which is no hexadecimal
// digit.
INSTANTIATE_TEST_SUITE_P(
    Table, EachList,
    ::testing::Values(
        ListCase{
            "CR LF", "HOLED\r\nTALL\r\n", {"HOLED.GIF", "TALL.GIF"}, 0, "2 extracted, 0 failed\n"},
        ListCase{
            "CR alone", "HOLED\rTALL", {"HOLED.GIF", "TALL.GIF"}, 0, "2 extracted, 0 failed\n"},
        ListCase{
            "LF alone joins the lines", "HOL\nED\r\n", {"HOLED.GIF"}, 0, "1 extracted, 0 failed\n"},
        ListCase{"commas and blanks",
                 "  HOLED , TALL,EVERYIDX\r\n",
                 {"HOLED.GIF", "TALL.GIF", "EVERYIDX.GIF"},
                 0,
                 "3 extracted, 0 failed\n"},
        ListCase{"quotes keep a comma",
                 "\"HO,LED\"\r\nTALL\r\n",
                 {"TALL.GIF"},
                 1,
                 "dmgraph: HO,LED: DOOM.WAD: no lump named HO,LED\n1 extracted, 1 failed\n"},
        ListCase{"Ctrl-Z ends the data",
                 "HOLED\r\n\x1aTALL\r\n",
                 {"HOLED.GIF"},
                 0,
                 "1 extracted, 0 failed\n"},
        ListCase{"^ finds a \\", "vile^1\r\n", {"vile^1.GIF"}, 0, "1 extracted, 0 failed\n"},
        ListCase{"an empty entry",
                 "HOLED\r\n\r\nTALL\r\n",
                 {"HOLED.GIF", "TALL.GIF"},
                 1,
                 "dmgraph: entry 2: WAD.DIR: the lump name is empty\n2 extracted, 1 failed\n"},
        ListCase{"no entry", "\x1a", {}, 1, "dmgraph: WAD.DIR: names no entry\n"},
        ListCase{"an entry too long to read",
                 "HOLED\r\n" + std::string(40000, 'A'),
                 {},
                 1,
                 "dmgraph: WAD.DIR: entry 2 holds 32767 characters or more\n"},
        ListCase{
            "a failure among others",
            "HOLED\r\nNOTAPIC\r\nNOSUCH\r\nFLOOR1\r\n",
            {"HOLED.GIF", "FLOOR1.GIF"},
            1,
            "dmgraph: NOTAPIC: DOOM.WAD: lump NOTAPIC is not a picture, a flat or a raw "
            "screen (as a picture: the table of 513 column pointers runs past the end of "
            "the 10-byte lump)\ndmgraph: NOSUCH: DOOM.WAD: no lump named NOSUCH\n2 extracted, 2 "
            "failed\n"}));

// Standard input is read as a file is: Ctrl-Z ends its data too.
TEST(Each, ReadsTheListFromStandardInput) {
    ToolTree tool;
    tool.tree.makeDirectory("out");
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The literal is split after \x1a because the E that follows is a hexadecimal digit and would
    // be taken into the escape. EVERYIDX lies behind the Ctrl-Z, so just two of the three names
    // count.
    const std::string list =
        "HOLED\r\nTALL\x1a"
        "EVERYIDX\r\n";
    // Written before anything reads: the 22 bytes fit in the pipe's buffer, so the write cannot
    // block. The write end must be closed before the run, or a reader waiting for the end of the
    // input would wait for this very process.
    ASSERT_EQ(::write(pipeEnds[1], list.data(), list.size()), static_cast<ssize_t>(list.size()));
    ::close(pipeEnds[1]);
    // Descriptor 0 belongs to the whole test process, so it is saved here and put back straight
    // after the run. The checks come after that, so a failing one cannot leave later tests reading
    // from the pipe.
    const int savedInput = ::dup(0);
    ::dup2(pipeEnds[0], 0);
    ::close(pipeEnds[0]);
    test::RunResult result = tool.run({"--each", "-", "-e", "out", "--format", "png"});
    ::dup2(savedInput, 0);
    ::close(savedInput);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "2 extracted, 0 failed\n");
    EXPECT_EQ(tool.tree.fileNames("out"), (std::set<std::string>{"HOLED.PNG", "TALL.PNG"}));
}

// The problem is the middle of the expected line only; the test adds the program's name before it
// and the hint about --help after it.
struct UsageCase {
    std::vector<std::string> arguments;
    const char* problem;
};

TEST(Each, WrongCommandLinesAreStatusTwo) {
    // The test writes no L.DIR and makes no directory a or b, yet each row expects a complaint
    // about the arguments: the command line is judged before the list is opened. The value 4x is
    // there because a number parsed only as far as its digits go would pass as 4.
    const UsageCase cases[] = {
        {{"--each"}, "--each must be followed by a list"},
        {{"--each", "L.DIR"}, "--each LIST must be followed by -e DIR or -s DIR"},
        {{"--each", "L.DIR", "-e"}, "-e must be followed by a directory"},
        {{"--each", "L.DIR", "-e", "a", "-s", "b"}, "--each takes one of -e and -s, once"},
        {{"--each", "L.DIR", "-s", "a", "-b"}, "-b goes only with -e"},
        {{"--each", "L.DIR", "-e", "a", "--all-or-nothing"}, "--all-or-nothing goes only with -s"},
        {{"--each", "L.DIR", "-e", "a", "--format", "bmp"},
         "unknown format bmp: --format takes ppm, gif or png"},
        {{"--each", "L.DIR", "-e", "a", "-j", "0"},
         "-j takes a number of threads from 1 to 256, not 0"},
        {{"--each", "L.DIR", "-e", "a", "-j", "4x"},
         "-j takes a number of threads from 1 to 256, not 4x"},
        {{"--each", "L.DIR", "-e", "a", "--quiet", "--quiet"}, "--quiet is given twice"},
        {{"--each", "L.DIR", "-e", "a", "--kind", "sprite"},
         "unexpected argument --kind after --each"},
    };
    ToolTree tool;
    for (const UsageCase& c : cases) {
        test::RunResult result = tool.run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.problem;
        EXPECT_EQ(result.err,
                  std::string("dmgraph: ") + c.problem + " (dmgraph --help shows the usage)\n");
    }
}

// A missing directory stops the batch before its first entry, in one line.
TEST(Each, AMissingDirectoryIsOneLine) {
    ToolTree tool;
    tool.tree.writeFile("WAD.DIR", "HOLED\r\nTALL\r\n");
    // Both entries would fail for the same reason, so the exact comparison below rules out a
    // message for each and the closing line of counts as well. The status is 1, not the 2 of a
    // wrong command line.
    test::RunResult result = tool.run({"--each", "WAD.DIR", "-e", "none"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "dmgraph: none: no directory none\n");
}

// The whole fixture list, as --list gives it.
std::string fixtureList(const ToolTree& tool) {
    test::RunResult listed = tool.run({"--list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    return listed.out;
}

// Cuts a list at its CR LFs. Each entry needs its CR LF, the last one included, since the step to
// the next entry assumes that one was found. For "AB\r\nC\r\n" the ends are 2 and 5, the next
// starts 4 and 7, and 7 is the size, which ends the loop.
std::vector<std::string> entriesOf(const std::string& list) {
    std::vector<std::string> entries;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find("\r\n", at);
        entries.push_back(list.substr(at, end - at));
        at = end + 2;
    }
    return entries;
}

// Every file of the batch, with one thread or eight, is the file its single run writes.
TEST(Each, FilesAreThoseOfSingleRunsWhateverTheThreads) {
    ToolTree tool;
    const std::string list = fixtureList(tool);
    tool.tree.writeFile("WAD.DIR", list);
    const std::vector<std::string> entries = entriesOf(list);
    // A list that came back empty or cut short would leave the loops below little to compare, and
    // the test would pass without proving anything.
    ASSERT_GE(entries.size(), 7u);
    // The batch takes its format from --format, while a single run is given only a file name with
    // this extension. The black flag adds -b to both kinds of run, as their files could not be
    // expected to match if holes were treated differently.
    struct FormatCase {
        const char* format;
        const char* extension;
        bool black;
    };
    for (FormatCase c : {FormatCase{"gif", "GIF", false}, FormatCase{"png", "PNG", false},
                         FormatCase{"ppm", "PPM", true}}) {
        SCOPED_TRACE(c.format);
        std::vector<std::string> flags;
        if (c.black) flags.push_back("-b");
        for (const char* threads : {"1", "8"}) {
            // Each run gets a directory of its own, such as gif1 and gif8, so the run with eight
            // threads cannot pass on files left by the run with one.
            const std::string directory = std::string(c.format) + threads;
            tool.tree.makeDirectory(directory);
            std::vector<std::string> arguments{"--each", "WAD.DIR", "-e",       directory,
                                               "-j",     threads,   "--format", c.format};
            arguments.insert(arguments.end(), flags.begin(), flags.end());
            test::RunResult result = tool.run(arguments);
            EXPECT_EQ(result.status, 0) << result.err;
        }
        tool.tree.makeDirectory("single");
        for (const std::string& entry : entries) {
            const std::string file = entry + "." + c.extension;
            std::vector<std::string> arguments{entry, "-e", "single/" + file};
            arguments.insert(arguments.end(), flags.begin(), flags.end());
            // An assertion that stops the test, because the two comparisons below mean nothing
            // without the single run's file.
            ASSERT_EQ(tool.run(arguments).status, 0) << entry;
            const std::string single = tool.tree.readFile("single/" + file);
            EXPECT_EQ(tool.tree.readFile(std::string(c.format) + "1/" + file), single) << entry;
            EXPECT_EQ(tool.tree.readFile(std::string(c.format) + "8/" + file), single) << entry;
        }
    }
}

// A sprite's frames that a PWAD lacks: each single insert decides alone; the batch decides
// alike, the second frame going inside the markers the first one's insert made, in one update.
struct InsertRun {
    test::RunResult result;
    std::vector<Lump> lumps;
};

// Sets up an IWAD with one sprite between its markers, and three pictures to insert. TROOA1 is in
// the IWAD; TITLE and TROOB1 are not. Each test inserts them into a new WAD of its own.
class NewSprites : public ::testing::Test {
  protected:
    NewSprites() {
        IndexedPicture frame{2, 3, 0, 0, {1, -1, 3, 4, 5, 6}};
        tool.tree.writeFile("IWAD.WAD",
                            test::wadBytes({{"PLAYPAL", test::playpalOf(test::twinPalette())},
                                            {"S_START", {}},
                                            {"TROOA1", encodePicture(frame)},
                                            {"S_END", {}}}));
        tool.tree.writeFile("pics/TROOA1.PPM", test::ppmOf(2, 3, {-1, 5, 6, 7, 8, 9}));
        tool.tree.writeFile("pics/TROOB1.PPM", test::ppmOf(2, 2, {9, -1, 7, 6}));
        tool.tree.writeFile("pics/TITLE.PPM", test::ppmOf(1, 1, {12}));
        // TITLE stands between the two sprites on purpose: by the time TROOB1 is placed, a graphic
        // already follows the end marker, so adding each lump at the end of the WAD would give the
        // wrong order.
        tool.tree.writeFile("NEW.DIR", "TROOA1\r\nTITLE\r\nTROOB1\r\n");
    }

    // Makes the named WAD afresh, inserts NEW.DIR into it and reads the lumps back. It checks with
    // EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    InsertRun batch(const std::string& wad, std::vector<std::string> options = {}) {
        EXPECT_EQ(tool.run({"--new-wad", wad}).status, 0);
        std::vector<std::string> arguments{"--each", "NEW.DIR", "-s", "pics", "--format", "ppm"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        test::RunResult result = tool.run(arguments, wad, "IWAD.WAD");
        return {result, test::lumpsOf(wad)};
    }

    ToolTree tool;
};

TEST_F(NewSprites, GoInOnePairOfMarkersAsSingleInsertsPutThem) {
    // The reference WAD is built by three separate runs in the order of NEW.DIR, each starting
    // from what the one before it left.
    ASSERT_EQ(tool.run({"--new-wad", "SINGLE.WAD"}).status, 0);
    std::string singleOut;
    for (const char* name : {"TROOA1", "TITLE", "TROOB1"}) {
        test::RunResult result =
            tool.run({name, "-s", std::string("pics/") + name + ".PPM"}, "SINGLE.WAD", "IWAD.WAD");
        ASSERT_EQ(result.status, 0) << result.err;
        singleOut += result.out;
    }
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(threads);
        InsertRun run = batch(std::string("BATCH") + threads + ".WAD", {"-j", threads});
        EXPECT_EQ(run.result.status, 0);
        EXPECT_EQ(run.result.out, "TROOA1 is new to BATCH" + std::string(threads) +
                                      ".WAD: added as a sprite\nTITLE is new to BATCH" + threads +
                                      ".WAD: added as a graphic\nTROOB1 is new to BATCH" + threads +
                                      ".WAD: added as a sprite\n");
        // Only TROOB1 draws this message, as the IWAD has no lump of that name. Its picture is 2
        // by 2, so the offsets are 2 / 2 = 1 and 2.
        EXPECT_EQ(run.result.err,
                  "dmgraph: pics/TROOB1.PPM: no offsets for the new sprite TROOB1, which takes "
                  "1, 2 (half its width, its height)\n3 inserted, 0 failed\n");
        std::vector<std::string> names;
        for (const Lump& lump : run.lumps) names.push_back(lump.name);
        EXPECT_EQ(names,
                  (std::vector<std::string>{"SS_START", "TROOA1", "TROOB1", "S_END", "TITLE"}));
        // The names above spell out the expected order; this compares the lumps themselves with
        // those of the single inserts.
        EXPECT_EQ(run.lumps, test::lumpsOf("SINGLE.WAD"));
    }
}

TEST_F(NewSprites, AFailedEntryIsLeftOutOrWithAllOrNothingLeavesTheWadAsItWas) {
    // The header promises 1 by 1 pixels of three bytes each, and the file ends right after it,
    // hence "3 bytes needed, 0 present" below.
    tool.tree.writeFile("pics/TITLE.PPM", "P6\n1 1\n255\n");  // its raster is missing
    InsertRun some = batch("SOME.WAD");
    EXPECT_EQ(some.result.status, 1);
    EXPECT_EQ(some.result.err,
              "dmgraph: TITLE: pics/TITLE.PPM: the PPM raster is short: 3 bytes needed, 0 present\n"
              "dmgraph: pics/TROOB1.PPM: no offsets for the new sprite TROOB1, which takes 1, 2 "
              "(half its width, its height)\n2 inserted, 1 failed\n");
    // Two markers and two sprites, with TITLE left out. The test has to stop here on another
    // count, since the next lines index into the lumps.
    ASSERT_EQ(some.lumps.size(), 4u);
    EXPECT_EQ(some.lumps[1].name, "TROOA1");
    EXPECT_EQ(some.lumps[2].name, "TROOB1");

    // With this option the successful entries must stay silent too: no "is new to" line on
    // standard output and no note about the offsets of TROOB1.
    InsertRun none = batch("NONE.WAD", {"--all-or-nothing"});
    EXPECT_EQ(none.result.status, 1);
    EXPECT_EQ(none.result.out, "");
    EXPECT_EQ(none.result.err,
              "dmgraph: TITLE: pics/TITLE.PPM: the PPM raster is short: 3 bytes needed, 0 present\n"
              "0 inserted, 1 failed; the WAD is unchanged (--all-or-nothing)\n");
    // An empty PWAD is its 12-byte header alone: the identifier, a count of 0 lumps and a
    // directory offset of 12. The length is passed explicitly because the literal holds zero
    // bytes, at the first of which the string would otherwise end.
    EXPECT_EQ(tool.tree.readFile("NONE.WAD"), std::string("PWAD\0\0\0\0\x0c\0\0\0", 12));
}

// The whole program killed at any moment of a batch insert leaves the WAD as it was or with
// every entry in: one update, whatever the instant.
TEST(Each, AKilledBatchInsertLeavesTheOldWadOrTheWholeNewOne) {
    ToolTree tool;
    std::vector<Lump> lumps = test::fixtureLumps();
    std::string list;
    for (int i = 0; i < 150; ++i) {
        const std::string name = "PIC" + std::to_string(i);
        // Each lump starts as a 2 by 2 picture and is replaced by one 3 wide and 2 high, so all
        // 150 entries change and a WAD with only some of them in matches neither state.
        lumps.push_back({name, encodePicture({2, 2, 0, 0, {1, 2, 3, 4}})});
        tool.tree.writeFile("pics/" + name + ".PPM", test::ppmOf(3, 2, {i % 200, 5, -1}));
        list += name + "\r\n";
    }
    tool.tree.writeFile("WAD.DIR", list);
    const std::string original = test::wadBytes(lumps);
    tool.tree.writeFile("DOOM.WAD", original);
    const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");
    ASSERT_EQ(tool.run({"--each", "WAD.DIR", "-s", "pics", "--format", "ppm"}).status, 0);
    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    // If the two states were equal, the rounds below could not tell an old WAD from a new one.
    ASSERT_NE(before, after);

    // A run of the batch in a child of its own, as each round below starts it.
    auto startChild = [&] {
        // The old WAD is put back before the fork, so each round starts from the same bytes
        // whatever the round before it left.
        tool.tree.writeFile("DOOM.WAD", original);
        pid_t child = ::fork();
        // The child leaves through _exit, so it neither returns into the test code nor runs the
        // exit handlers it inherited from the parent.
        if (child == 0) {
            ::_exit(tool.run({"--each", "WAD.DIR", "-s", "pics", "--format", "ppm"}).status);
        }
        return child;
    };
    const auto started = std::chrono::steady_clock::now();
    pid_t timed = startChild();
    ASSERT_GE(timed, 0);
    ASSERT_EQ(::waitpid(timed, nullptr, 0), timed);
    const auto whole = std::chrono::steady_clock::now() - started;

    std::set<std::string> seen;
    // Round r is killed after whole * 2 * r / 40: at once in round 0, after one whole run in round
    // 20 and after 1.95 of them in round 39. The product is formed before the division, since r /
    // 40 in integers would be 0 in every round.
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        pid_t child = startChild();
        ASSERT_GE(child, 0);
        // From at once to twice as long as a whole run takes here, in even steps.
        std::this_thread::sleep_for(whole * 2 * round / rounds);
        ::kill(child, SIGKILL);
        int status = 0;
        // The child is reaped only after the kill. Until then its process id stays taken even if
        // it has already ended, so the signal cannot reach another process.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::vector<Lump> now = test::lumpsOf("DOOM.WAD");
        if (now == before) {
            seen.insert("old");
        } else if (now == after) {
            seen.insert("new");
        } else {
            ADD_FAILURE() << "round " << round << ": neither the old WAD nor the new";
        }
    }
    // Both outcomes must have been met. Kills that all came too early or all too late would show
    // only one of them and prove little about the moment of the update.
    EXPECT_EQ(seen, (std::set<std::string>{"old", "new"}));
}

}  // namespace
}  // namespace doomtools::dmgraph
