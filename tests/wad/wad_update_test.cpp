// Updating a WAD in place: a replaced or added lump reads back, every other lump keeps its
// bytes and its place, and the file grows by the new data and one directory only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/temp_tree.hpp"
#include "tests/support/wad_builder.hpp"
#include "tests/wad/wad_snapshot.hpp"
#include "wad/format_error.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {
namespace {

using picbatch::test::TempTree;
using test::namesOf;
using test::snapshotOf;
using test::toBytes;
using test::WadBuilder;
using test::WadSnapshot;

// Nine entries, 0 to 8: the sprite markers stand at 1 and 4, the flat markers at 5 and 7, FLOOR1
// at 6 and TITLEPIC last. The tests below use these indices and the lump lengths (768, 11, 15,
// 4096 and 13 bytes) as plain numbers, so a change here changes their sums.
WadBuilder sampleWad() {
    WadBuilder builder("IWAD");
    builder.lump("PLAYPAL", std::string(768, '\x01'))
        .marker("S_START")
        .lump("TROOA1", "troop frame")
        .lump("VILE[1", "arch-vile frame")
        .marker("S_END")
        .marker("F_START")
        .lump("FLOOR1", std::string(4096, '\x05'))
        .marker("F_END")
        .lump("TITLEPIC", "title picture");
    return builder;
}

std::int64_t sizeOf(const std::string& path) {
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

// A directory entry takes 16 bytes, so the nine of the sample take 144.
std::int64_t directorySize(const WadSnapshot& wad) {
    return 16 * static_cast<std::int64_t>(wad.entries.size());
}

struct Update {
    const char* what;
    std::string data;
    std::function<void(WadFile&, std::span<const std::uint8_t>)> apply;
    std::vector<std::string> names;  // the directory afterwards
    // An index into the new directory: the new entry's place after an insertion, the entry's old
    // place after a replacement.
    std::size_t changed;             // the entry that holds the data afterwards
};

std::ostream& operator<<(std::ostream& out, const Update& update) {
    return out << update.what;
}

class Updates : public ::testing::TestWithParam<Update> {};

// Compares three views of the WAD: the file before, the open WadFile after the change, and the
// file again once that is closed. The last two have to agree, or the directory in memory has
// drifted from the one written.
TEST_P(Updates, ChangeOneEntryAndKeepEveryOther) {
    const Update& update = GetParam();
    TempTree tree;
    std::string path = sampleWad().write(tree.file("DOOM.WAD"));
    WadSnapshot before = snapshotOf(path);
    std::int64_t sizeBefore = sizeOf(path);

    WadSnapshot inMemory;
    {
        WadFile wad = WadFile::open(path, true);
        update.apply(wad, toBytes(update.data));
        inMemory = snapshotOf(wad);
    }
    WadSnapshot after = snapshotOf(path);
    EXPECT_EQ(after, inMemory);
    EXPECT_EQ(after.id, "IWAD");
    // Stops at a wrong directory, because the loop below pairs entries by position and could index
    // past the end of `before`.
    ASSERT_EQ(namesOf(after), update.names);
    EXPECT_EQ(after.lumps[update.changed], update.data);
    bool inserted = after.entries.size() > before.entries.size();
    for (std::size_t i = 0; i < after.entries.size(); ++i) {
        if (i == update.changed) continue;
        // An insertion pushes the entries behind it up by one: with a flat inserted at 7, entry 8
        // is compared with the old entry 7, F_END. After a replacement the indices match as they
        // are.
        std::size_t old = inserted && i > update.changed ? i - 1 : i;
        EXPECT_EQ(after.entries[i], before.entries[old]) << "entry " << i;
        EXPECT_EQ(after.lumps[i], before.lumps[old]) << "entry " << i;
    }
    // Replaced data is not reclaimed: putting 300 bytes in place of the 13 of TITLEPIC adds 300 +
    // 144 = 444 bytes, and replacing a lump with nothing still adds the 144 of a new directory.
    EXPECT_EQ(sizeOf(path),
              sizeBefore + static_cast<std::int64_t>(update.data.size()) + directorySize(after));
}

const std::vector<std::string> sampleNames = {"PLAYPAL", "S_START", "TROOA1", "VILE[1",  "S_END",
                                              "F_START", "FLOOR1",  "F_END",  "TITLEPIC"};

// `at` may be 9, the number of sample names, which appends the name.
std::vector<std::string> namesWith(std::size_t at, const std::string& name) {
    std::vector<std::string> names = sampleNames;
    names.insert(names.begin() + static_cast<std::ptrdiff_t>(at), name);
    return names;
}

// A name the directory lacks makes value() throw, so the test ends there and no other entry is
// changed.
void replaceNamed(WadFile& wad, const char* name, std::span<const std::uint8_t> data) {
    wad.replace(wad.find(name).value(), data);
}

// Some names are given in lower or mixed case on purpose: "titlepic" has to find TITLEPIC, and
// "floor2" and "Vile]2" have to be stored in upper case. The insertions cover the front, the
// middle and position 9, one behind the last entry.
INSTANTIATE_TEST_SUITE_P(
    Table, Updates,
    ::testing::Values(
        Update{"replace with more bytes", std::string(300, 'T'),
               [](WadFile& wad, auto data) { replaceNamed(wad, "titlepic", data); }, sampleNames,
               8},
        Update{"replace with fewer bytes", "t",
               [](WadFile& wad, auto data) { replaceNamed(wad, "TROOA1", data); }, sampleNames, 2},
        Update{"replace with nothing", "",
               [](WadFile& wad, auto data) { replaceNamed(wad, "VILE[1", data); }, sampleNames, 3},
        Update{"insert a flat", std::string(4096, 'f'),
               [](WadFile& wad, auto data) {
                   // The flats of the sample end at 7, the index of F_END, so the new lump lands
                   // before that marker and stays inside the pair.
                   wad.insert(wad.namespaceEnd(WadNamespace::flats).value(), "floor2", data);
               },
               namesWith(7, "FLOOR2"), 7},
        Update{"insert first", "first", [](WadFile& wad, auto data) { wad.insert(0, "A", data); },
               namesWith(0, "A"), 0},
        Update{"insert last", "last",
               [](WadFile& wad, auto data) { wad.insert(wad.entries().size(), "Vile]2", data); },
               namesWith(9, "VILE]2"), 9}));

// A new pair of markers comes with its lump in the same update, pointing where the lump lies;
// an erased entry leaves the others as they were, its bytes where they lay.
TEST(WadUpdate, InsertsInsideNewMarkersAndErases) {
    TempTree tree;
    std::string path = sampleWad().write(tree.file("DOOM.WAD"));
    WadSnapshot before = snapshotOf(path);
    const std::int64_t sizeBefore = sizeOf(path);
    {
        WadFile wad = WadFile::open(path, true);
        // One call adds three entries at the end of the directory: FF_START at 9, FLAT2 at 10 and
        // F_END at 11.
        wad.insert(9, "flat2", toBytes(std::string(4096, 'g')), MarkerPair{"FF_START", "F_END"});
        EXPECT_EQ(wad.namespaceOf(10), WadNamespace::flats);
        // F_END now stands at 7 and at 11, and the end reported is that of the later pair.
        EXPECT_EQ(wad.namespaceEnd(WadNamespace::flats), 11u);
    }
    WadSnapshot after = snapshotOf(path);
    std::vector<std::string> names = sampleNames;
    names.insert(names.end(), {"FF_START", "FLAT2", "F_END"});
    ASSERT_EQ(namesOf(after), names);
    // A marker has no data, so FF_START and FLAT2 share an offset: the old end of the file, where
    // the new bytes begin.
    EXPECT_EQ(after.entries[9].offset, sizeBefore);
    EXPECT_EQ(after.entries[9].size, 0);
    EXPECT_EQ(after.entries[10].offset, sizeBefore);
    EXPECT_EQ(after.entries[11].size, 0);

    // Stays open to the end of the test, so the snapshot below reads the file while it is still
    // held for update. The erasure therefore has to be in the file when erase returns, without
    // waiting for a close.
    WadFile wad = WadFile::open(path, true);
    wad.erase(2);
    WadSnapshot erased = snapshotOf(path);
    names.erase(names.begin() + 2);
    ASSERT_EQ(namesOf(erased), names);
    for (std::size_t i = 0; i < erased.entries.size(); ++i) {
        // The entries behind the erased one moved down by one: entry 2 is now VILE[1, which was
        // entry 3.
        std::size_t old = i < 2 ? i : i + 1;
        EXPECT_EQ(erased.entries[i], after.entries[old]) << "entry " << i;
        EXPECT_EQ(erased.lumps[i], after.lumps[old]) << "entry " << i;
    }
    EXPECT_EQ(namesOf(before).size(), sampleNames.size());
}

TEST(WadUpdate, SuccessiveUpdatesBuildOnEachOther) {
    TempTree tree;
    std::string path = sampleWad().write(tree.file("DOOM.WAD"));
    std::int64_t sizeBefore = sizeOf(path);
    {
        WadFile wad = WadFile::open(path, true);
        replaceNamed(wad, "TITLEPIC", toBytes("second title"));
        wad.insert(1, "NEWPIC", toBytes("new"));
        // Finds the entry that the line above inserted, so a lookup has to see the directory as
        // the last update left it.
        replaceNamed(wad, "NEWPIC", toBytes("newer"));
        replaceNamed(wad, "TITLEPIC", toBytes("third title"));
    }
    WadSnapshot after = snapshotOf(path);
    EXPECT_EQ(namesOf(after), namesWith(1, "NEWPIC"));
    EXPECT_EQ(after.lumps[1], "newer");
    EXPECT_EQ(after.lumps[9], "third title");
    EXPECT_EQ(after.lumps[7], std::string(4096, '\x05'));
    // The lengths of the four pieces of data in the order written, those replaced later included.
    // The first directory has nine entries and the next three have ten, as NEWPIC came with the
    // second update: 31 + 16 * 39 = 655 bytes.
    std::int64_t data = 12 + 3 + 5 + 11;
    EXPECT_EQ(sizeOf(path), sizeBefore + data + 16 * (9 + 10 + 10 + 10));
}

// Past the growth limit a staged batch is rewritten as one update is: the lumps it staged, a
// replaced one's earlier staged data dropped, each once in the new file.
TEST(WadUpdate, AStagedBatchPastTheGrowthLimitIsRewrittenOnce) {
    TempTree tree;
    // The sample's lumps hold 4903 bytes, so 20000 bytes that no entry points to make the file
    // several times larger than its content.
    std::string wadBytes = sampleWad().bytes() + std::string(20000, '\x7f');
    std::string path = tree.writeFile("DOOM.WAD", wadBytes).string();
    {
        WadFile wad = WadFile::open(path, true);
        // Without this call an update appends and leaves such bytes where they are, as
        // BytesPastTheDirectoryStay shows.
        wad.keepNearCompactSize();
        wad.stageUpdates();
        replaceNamed(wad, "FLOOR1", toBytes(std::string(4096, 'a')));
        // Replaces data that is staged but not yet written. If the 'a' bytes were carried along,
        // the file would be 4096 bytes longer than the sum at the end allows.
        replaceNamed(wad, "FLOOR1", toBytes(std::string(4096, 'b')));
        wad.insert(wad.namespaceEnd(WadNamespace::sprites).value(), "TROOB1", toBytes("b frame"));
        wad.commitStaged();
        EXPECT_EQ(wad.fileSize(), wad.compactSize());
    }
    WadSnapshot after = snapshotOf(path);
    EXPECT_EQ(namesOf(after),
              (std::vector<std::string>{"PLAYPAL", "S_START", "TROOA1", "VILE[1", "TROOB1", "S_END",
                                        "F_START", "FLOOR1", "F_END", "TITLEPIC"}));
    EXPECT_EQ(after.lumps[7], std::string(4096, 'b'));
    EXPECT_EQ(after.lumps[4], "b frame");
    // The header, the lumps in directory order and ten entries make 5082 bytes. The 20000 trailing
    // bytes, the first FLOOR1 and the staged 'a' bytes have no share in it.
    EXPECT_EQ(sizeOf(path), 12 + 768 + 11 + 15 + 7 + 4096 + 13 + 16 * 10);
}

// Counts what an update hands to pwrite: its cost, whatever the file holds already.
struct CountingCalls {
    std::int64_t bytesWritten = 0;
    // The first function keeps `this`, so the object must outlive the WadFile that is given these
    // calls. The tests declare it before the WadFile for that reason.
    WadWriteCalls calls() {
        return {[this](int fd, const void* bytes, std::size_t count, off_t offset) {
                    ssize_t written = ::pwrite(fd, bytes, count, offset);
                    // Adds what pwrite reports, not what was asked for: a short write counts for
                    // its part and a failed one, which returns -1, for nothing.
                    if (written > 0) bytesWritten += written;
                    return written;
                },
                [](int fd) { return ::fsync(fd); }};
    }
};

// Staged changes are seen at once through the WadFile, reach the file only in the one update
// of the commit, and not at all when the WadFile goes without one.
TEST(WadUpdate, StagedChangesBecomeOneUpdate) {
    TempTree tree;
    std::string path = sampleWad().write(tree.file("DOOM.WAD"));
    const std::string original = test::readWhole(path);
    const std::int64_t sizeBefore = sizeOf(path);
    // Runs twice, once to be dropped and once to be committed. Each index is looked up by name
    // again because the batch shifts positions: FLAT2 goes in at 7 and ends at 6 once VILE[1 is
    // erased.
    auto stageBatch = [](WadFile& wad) {
        wad.stageUpdates();
        replaceNamed(wad, "TITLEPIC", toBytes("second title"));
        wad.insert(wad.namespaceEnd(WadNamespace::flats).value(), "FLAT2",
                   toBytes(std::string(4096, 'g')));
        replaceNamed(wad, "FLAT2", toBytes(std::string(4096, 'h')));
        wad.erase(wad.find("VILE[1").value());
        EXPECT_EQ(wad.read(wad.find("TITLEPIC").value()), toBytes("second title"));
        EXPECT_EQ(wad.read(wad.find("FLAT2").value()), toBytes(std::string(4096, 'h')));
        EXPECT_EQ(wad.namespaceOf(wad.find("FLAT2").value()), WadNamespace::flats);
    };
    {
        // Goes out of scope with the batch still staged, which has to drop it and not write it on
        // closing.
        WadFile wad = WadFile::open(path, true);
        stageBatch(wad);
        EXPECT_TRUE(wad.hasStaged());
    }
    EXPECT_EQ(test::readWhole(path), original);

    CountingCalls counting;
    {
        WadFile wad = WadFile::open(path, true, counting.calls());
        stageBatch(wad);
        EXPECT_EQ(counting.bytesWritten, 0);
        wad.commitStaged();
        EXPECT_FALSE(wad.hasStaged());
        // Back to updating the file directly.
        replaceNamed(wad, "TROOA1", toBytes("troop"));
    }
    WadSnapshot after = snapshotOf(path);
    std::vector<std::string> names = {"PLAYPAL", "S_START", "TROOA1", "S_END",   "F_START",
                                      "FLOOR1",  "FLAT2",   "F_END",  "TITLEPIC"};
    ASSERT_EQ(namesOf(after), names);
    EXPECT_EQ(after.lumps[6], std::string(4096, 'h'));
    EXPECT_EQ(after.lumps[8], "second title");
    EXPECT_EQ(after.lumps[2], "troop");
    // Every staged lump's data, the one directory and the header; then the second update.
    const std::int64_t batch = 12 + 4096 + 4096 + 16 * 9 + 8;
    EXPECT_EQ(counting.bytesWritten, batch + 5 + 16 * 9 + 8);
    // The eight header bytes of each update are overwritten in place and add no length, so 8513
    // bytes written make the file 8497 longer.
    EXPECT_EQ(sizeOf(path), sizeBefore + batch - 8 + 5 + 16 * 9);
}

TEST(WadUpdate, InsertCostDoesNotGrowWithTheLumps) {
    TempTree tree;
    std::string small = sampleWad().write(tree.file("SMALL.WAD"));
    WadBuilder big = sampleWad();
    big.lump("D_RUNNIN", std::string(3 << 20, 'm'));
    // Has as many entries as `big`, because each update writes a whole directory and its length
    // follows the count. What differs is the last lump: one byte here, 3 MiB there.
    WadBuilder smallWithSameCount = sampleWad();
    smallWithSameCount.lump("D_RUNNIN", "m");
    std::vector<std::int64_t> costs;
    for (const WadBuilder& builder : {smallWithSameCount, big}) {
        std::string path = builder.write(tree.file("X.WAD"));
        CountingCalls counting;
        WadFile wad = WadFile::open(path, true, counting.calls());
        wad.insert(wad.namespaceEnd(WadNamespace::flats).value(), "FLOOR2",
                   std::vector<std::uint8_t>(4096, 3));
        costs.push_back(counting.bytesWritten);
    }
    // The data, a directory of 11 entries and the header's eight bytes.
    EXPECT_EQ(costs, (std::vector<std::int64_t>{4096 + 11 * 16 + 8, 4096 + 11 * 16 + 8}));
}

// Bytes past the directory may be a killed update's or another program's: the update goes
// after them and leaves them as they were.
TEST(WadUpdate, BytesPastTheDirectoryStay) {
    TempTree tree;
    std::string wadBytes = sampleWad().bytes();
    std::string tail(5000, '\xAB');
    tree.writeFile("DOOM.WAD", wadBytes + tail);
    std::string path = tree.file("DOOM.WAD");
    WadSnapshot before = snapshotOf(path);
    {
        WadFile wad = WadFile::open(path, true);
        replaceNamed(wad, "TROOA1", toBytes("new troop"));
    }
    std::string bytes = test::readWhole(path);
    // Leaves out the twelve bytes of the header, which has to change to point at the new
    // directory. From there to the old end of the file nothing may differ.
    EXPECT_EQ(bytes.substr(0, wadBytes.size() + tail.size()).substr(12),
              (wadBytes + tail).substr(12));
    EXPECT_EQ(sizeOf(path),
              static_cast<std::int64_t>(wadBytes.size() + tail.size()) + 9 + directorySize(before));
    WadSnapshot after = snapshotOf(path);
    EXPECT_EQ(after.lumps[2], "new troop");
    EXPECT_EQ(after.entries[2].offset, static_cast<std::int32_t>(wadBytes.size() + tail.size()));
    EXPECT_EQ(after.lumps[8], before.lumps[8]);
}

TEST(WadUpdate, DeadBytesInsideTheFileStay) {
    TempTree tree;
    WadBuilder builder;
    // The hundred bytes lie between A and B and belong to no entry.
    builder.lump("A", "a").deadBytes(100).lump("B", "b");
    std::string path = builder.write(tree.file("X.WAD"));
    std::int64_t sizeBefore = sizeOf(path);
    {
        WadFile wad = WadFile::open(path, true);
        replaceNamed(wad, "A", toBytes("new"));
    }
    // Three bytes of data and a directory of two entries, 35 bytes in all; neither the dead bytes
    // nor the old "a" is taken out.
    EXPECT_EQ(sizeOf(path), sizeBefore + 3 + 32);
    EXPECT_EQ(snapshotOf(path).lumps, (std::vector<std::string>{"new", "b"}));
}

TEST(WadUpdate, TheFileStaysLockedWhileOpenForUpdate) {
    TempTree tree;
    std::string path = sampleWad().write(tree.file("DOOM.WAD"));
    // Opens a descriptor of its own, because flock locks belong to the open file and so conflict
    // even within one process. If the probe does get the lock, closing the descriptor drops it
    // again.
    auto lockedByOthers = [&] {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // LOCK_NB makes flock return at once where it would wait, and the errno check keeps
        // another failure from passing for a held lock.
        bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return locked;
    };
    {
        WadFile wad = WadFile::open(path, true);
        EXPECT_TRUE(lockedByOthers());
        try {
            WadFile::open(path, true);
            ADD_FAILURE() << "a second update was let in";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::resource_unavailable_try_again);
        }
        EXPECT_NO_THROW(WadFile::open(path, false));
        // The lock has to go along with the move and be released when `moved` is destroyed at the
        // end of the scope.
        WadFile moved = std::move(wad);
        EXPECT_TRUE(lockedByOthers());
    }
    EXPECT_FALSE(lockedByOthers());
    // Opening for reading works again here and must leave no lock behind.
    EXPECT_FALSE(WadFile::open(path, false).entries().empty());
    EXPECT_FALSE(lockedByOthers());
}

// Entry "A" at 12 and its directory so far up that an update with `room` bytes of data and its
// one-entry directory ends exactly at 2^31 - 1. The file is sparse.
std::string wadNearTheLimit(const TempTree& tree, std::int64_t room) {
    // Room is kept for two directories, as the old one stays and the new one follows the data.
    // With room for 100 bytes the old one starts at 2147483515 and ends at 2147483531, the data
    // ends at 2147483631 and the new directory at 2147483647.
    std::int64_t directoryOffset = INT32_MAX - room - 2 * 16;
    std::string bytes = WadBuilder().lump("A", "abcd").bytes();
    std::string directory = bytes.substr(16);
    // Byte 8 of the header holds the offset of the directory, which moves up while the lump stays
    // at 12.
    test::putInt32(bytes, 8, static_cast<std::int32_t>(directoryOffset));
    std::string path = tree.file("BIG.WAD");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Writes the 12 header bytes and the 4 of the lump; the gap up to the directory is never
    // written and becomes a hole.
    EXPECT_EQ(::pwrite(fd, bytes.data(), 16, 0), 16);
    EXPECT_EQ(::pwrite(fd, directory.data(), directory.size(), directoryOffset), 16);
    ::close(fd);
    return path;
}

TEST(WadUpdate, OffsetsStayBelowTwoGigabytes) {
    TempTree tree;
    constexpr std::int64_t room = 100;
    std::string path = wadNearTheLimit(tree, room);
    std::string header = test::readStart(path, 12);
    {
        WadFile wad = WadFile::open(path, true);
        // One byte too many would end the directory at 2^31, past what a signed 32-bit number
        // holds. The size and header checked below show that the refusal came before anything was
        // changed.
        EXPECT_THROW(wad.replace(0, std::vector<std::uint8_t>(room + 1, 'x')), FormatError);
    }
    EXPECT_EQ(sizeOf(path), INT32_MAX - room - 16);
    EXPECT_EQ(test::readStart(path, 12), header);
    {
        WadFile wad = WadFile::open(path, true);
        // Exactly `room` bytes still fit, so the limit itself is allowed.
        wad.replace(0, std::vector<std::uint8_t>(room, 'x'));
    }
    EXPECT_EQ(sizeOf(path), INT32_MAX);
    EXPECT_EQ(snapshotOf(path).lumps[0], std::string(room, 'x'));
}

TEST(WadUpdate, RefusalsLeaveTheFileAsItWas) {
    TempTree tree;
    WadBuilder overlapping;
    // Gives a second entry the bytes of the header as its lump, so an update that wrote a new
    // header would change that lump.
    overlapping.lump("A", "abcd").alias("HEADER", 0, -12, 12);
    struct Refusal {
        const char* what;
        WadBuilder wad;
        bool forUpdate;
        std::function<void(WadFile&)> update;
        // EXPECT_THROW needs its exception type at compile time, so each row carries a function
        // that names the type.
        std::function<void(const std::function<void()>&)> expectThrow;
    };
    auto formatError = [](const std::function<void()>& call) { EXPECT_THROW(call(), FormatError); };
    // std::out_of_range derives from std::logic_error and would pass here too, so the rows about
    // positions use the narrower check below.
    auto logicError = [](const std::function<void()>& call) {
        EXPECT_THROW(call(), std::logic_error);
    };
    auto outOfRange = [](const std::function<void()>& call) {
        EXPECT_THROW(call(), std::out_of_range);
    };
    // An insertion may name the place behind the last of nine entries, so 10 is the first position
    // refused, while a replacement is refused from 9 on. The name with a NUL is built with its
    // length, as the literal alone would end at "A", a valid name.
    const std::vector<Refusal> refusals = {
        {"name longer than 8", sampleWad(), true,
         [](WadFile& wad) { wad.insert(0, "LONGNAME9", toBytes("x")); }, formatError},
        {"empty name", sampleWad(), true, [](WadFile& wad) { wad.insert(0, "", toBytes("x")); },
         formatError},
        {"name with a NUL", sampleWad(), true,
         [](WadFile& wad) { wad.insert(0, std::string("A\0B", 3), toBytes("x")); }, formatError},
        {"position past the end", sampleWad(), true,
         [](WadFile& wad) { wad.insert(10, "A", toBytes("x")); }, outOfRange},
        {"index past the end", sampleWad(), true,
         [](WadFile& wad) { wad.replace(9, toBytes("x")); }, outOfRange},
        {"opened for reading", sampleWad(), false,
         [](WadFile& wad) { wad.replace(0, toBytes("x")); }, logicError},
        {"a lump overlaps the header", overlapping, true,
         [](WadFile& wad) { wad.replace(0, toBytes("x")); }, formatError},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        std::string path = refusal.wad.write(tree.file("X.WAD"));
        std::string bytes = test::readWhole(path);
        WadFile wad = WadFile::open(path, refusal.forUpdate);
        refusal.expectThrow([&] { refusal.update(wad); });
        EXPECT_EQ(test::readWhole(path), bytes);
        // The WadFile must not keep the refused change in memory either, or its directory would no
        // longer match the file.
        EXPECT_EQ(snapshotOf(wad), snapshotOf(path));
    }
}

struct LockHolder {
    const char* what;
    // The flock mode the other holder takes: LOCK_SH for a reader, LOCK_EX for an updater.
    int operation;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const LockHolder& holder) {
    return out << holder.what;
}

class LockHolders : public ::testing::TestWithParam<LockHolder> {};

TEST_P(LockHolders, AreToldApartInOneLine) {
    const LockHolder& holder = GetParam();
    TempTree tree;
    std::string path = sampleWad().write(tree.file("DOOM.WAD"));
    int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Without this lock the open below would succeed and the test would say nothing, so a failure
    // ends it here.
    ASSERT_EQ(::flock(other, holder.operation | LOCK_NB), 0);
    try {
        WadFile::open(path, true);
        ADD_FAILURE() << "opened for update";
    } catch (const std::system_error& error) {
        std::string message = error.what();
        // Searching backwards from position 0 can match at the start alone, so this asks for a
        // prefix and leaves open what follows it, such as the system's own error text.
        EXPECT_EQ(message.rfind(holder.message, 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
    // The probe took no lock of its own that outlives the refusal.
    ::close(other);
    EXPECT_NO_THROW(WadFile::open(path, true));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LockHolders,
    ::testing::Values(LockHolder{"reader", LOCK_SH, "another program is reading it"},
                      LockHolder{"updater", LOCK_EX, "another program is updating it"}));

// The WAD is replaced by a rename after it was opened and before it is locked: the update
// goes into the file the name holds now, and the unlinked one keeps its bytes.
TEST(WadUpdate, AWadReplacedBeforeTheLockIsOpenedAgain) {
    TempTree tree;
    std::string path = sampleWad().write(tree.file("DOOM.WAD"));
    std::string original = test::readWhole(path);
    // Keeps the first file readable after the rename has taken its name away.
    int unlinked = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    WadBuilder replacement = sampleWad();
    replacement.lump("OTHER", "another WAD");
    replacement.write(tree.file("NEW.WAD"));
    std::string replacementBytes = test::readWhole(tree.file("NEW.WAD"));

    WadWriteCalls calls = systemWriteCalls();
    int locks = 0;
    calls.flock = [&](int fd, int operation) {
        // Renames before the first lock is taken and not again: a second attempt finds the new
        // file under the name, and NEW.WAD is gone by then.
        if (locks++ == 0) std::filesystem::rename(tree.file("NEW.WAD"), path);
        return ::flock(fd, operation);
    };
    {
        WadFile wad = WadFile::open(path, true, calls);
        // Ten entries, one more than the sample has, show that the directory comes from the
        // replacement and not from the file opened first.
        EXPECT_EQ(wad.entries().size(), 10u);
        wad.insert(wad.entries().size(), "ADDED", toBytes("added"));
    }
    EXPECT_EQ(namesOf(snapshotOf(path)).back(), "ADDED");
    EXPECT_TRUE(test::readWhole(path).substr(12, replacementBytes.size() - 12) ==
                replacementBytes.substr(12));
    // The buffer is 100 bytes longer than the file was, so bytes appended to the unlinked file
    // would show in the count pread returns.
    std::string still(original.size() + 100, '\0');
    EXPECT_EQ(::pread(unlinked, still.data(), still.size(), 0),
              static_cast<ssize_t>(original.size()));
    still.resize(original.size());
    EXPECT_TRUE(still == original) << "the update went into the unlinked file";
    ::close(unlinked);
}

// A small tmpfs, full after the WAD and a filler, where the system permits mounting one.
class FullFileSystem {
  public:
    // Mounting usually needs privileges. Where it fails, the directory stays an ordinary one and
    // mounted() tells the test to leave the tmpfs case out.
    explicit FullFileSystem(const std::filesystem::path& at) : at_(at) {
        std::filesystem::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullFileSystem() {
        // MNT_DETACH takes the mount away at once even if a file on it is still open.
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    // Fills what is left but `spare` bytes.
    void fillAllBut(std::size_t spare) const {
        std::string filler(4096, 'x');
        std::ofstream out(at_ / "FILLER", std::ios::binary);
        struct statvfs info {};
        // Writes a block only while more than `spare` would remain after it, so between `spare`
        // and 4096 bytes more are left: for 2048, at most 6144. The flush after each block lets
        // statvfs see it.
        while (::statvfs(at_.c_str(), &info) == 0 &&
               info.f_bavail * info.f_bsize > spare + filler.size()) {
            out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
            out.flush();
        }
    }

  private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

// Every write after the first 1000 bytes finds the disk full, as a real one would.
WadWriteCalls diskFullAfter1000Bytes() {
    WadWriteCalls calls = systemWriteCalls();
    // Shared, because the function is copied with the calls and the copies must count together.
    // The 1000 bytes are thus a total over the WadFiles opened with them, not an allowance for
    // each.
    auto written = std::make_shared<std::size_t>(0);
    calls.pwrite = [written](int fd, const void* bytes, std::size_t count,
                             off_t offset) -> ssize_t {
        std::size_t room = *written < 1000 ? 1000 - *written : 0;
        if (room == 0) return errno = ENOSPC, -1;
        // The write that crosses the limit is cut short, not refused: with 400 bytes left, a write
        // of 4096 returns 400, and the next one fails with ENOSPC.
        ssize_t done = ::pwrite(fd, bytes, std::min(count, room), offset);
        if (done > 0) *written += static_cast<std::size_t>(done);
        return done;
    };
    return calls;
}

// A failed update leaves the file as it was, byte for byte, bytes past its directory too;
// whether it appends or, with that many dead bytes, rewrites the WAD.
TEST(WadUpdate, AFullDiskLeavesTheFileByteForByte) {
    TempTree tree;
    std::string wadBytes = sampleWad().bytes() + std::string(20000, '\x7f');
    std::vector<std::uint8_t> big(10000, 'B');
    // Declared after `tree` and so destroyed before it, which unmounts the tmpfs while the
    // directory around it still stands.
    FullFileSystem disk(tree.root() / "small");
    std::vector<std::pair<std::string, WadWriteCalls>> ways = {
        {"hooked writes", diskFullAfter1000Bytes()}};
    if (disk.mounted()) ways.emplace_back("a full tmpfs", systemWriteCalls());
    for (auto& [way, calls] : ways) {
        SCOPED_TRACE(way);
        std::string path = tree.writeFile("small/DOOM.WAD", wadBytes).string();
        // At most 6144 bytes stay free, too few for the 10000 of the new lump whether it is
        // appended or goes into a rewritten WAD.
        if (disk.mounted()) disk.fillAllBut(2048);
        // Both passes use the same file, so the second also relies on the first having left it
        // unchanged.
        for (bool nearCompactSize : {false, true}) {
            WadFile wad = WadFile::open(path, true, calls);
            if (nearCompactSize) wad.keepNearCompactSize();
            try {
                wad.replace(wad.find("FLOOR1").value(), big);
                ADD_FAILURE() << "the update did not fail";
            } catch (const std::system_error& error) {
                EXPECT_EQ(error.code(), std::errc::no_space_on_device) << error.what();
            }
            EXPECT_TRUE(test::readWhole(path) == wadBytes) << "the WAD changed";
        }
        // Makes room for the next way to write its WAD. What remains must be the WAD alone, so a
        // rewrite that failed may leave no unfinished file in the directory.
        std::filesystem::remove(tree.root() / "small" / "FILLER");
        EXPECT_EQ(tree.fileNames("small"), std::set<std::string>{"DOOM.WAD"})
            << "something was left beside it";
    }
    // With room, the same update rewrites the WAD: the failures above were a rewrite's too.
    WadFile wad = WadFile::open(tree.file("small/DOOM.WAD"), true);
    wad.keepNearCompactSize();
    wad.replace(wad.find("FLOOR1").value(), big);
    EXPECT_EQ(wad.fileSize(), wad.compactSize());
}

}  // namespace
}  // namespace doomtools::dmgraph
