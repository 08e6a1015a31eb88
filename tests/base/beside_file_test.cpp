// Which files beside a target the leftover sweep removes: only leftover names whose writer is
// gone, as its lock shows.

#include "base/beside_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/temp_tree.hpp"

namespace doomtools {
namespace {

using picbatch::test::TempTree;

// One file put beside DOOM.WAD and what the sweep should do with it. `name` ends the test's name,
// so it must be unique among the rows and hold only letters, digits or underscores.
struct SweepCase {
    const char* name;
    const char* fileName;
    // When true, the test holds an exclusive lock on the file while the sweep runs.
    bool lockedByAWriter;
    bool removed;
};

class LeftoverSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(LeftoverSweep, RemovesOnlyLeftoversWhoseWriterIsGone) {
    const SweepCase& row = GetParam();
    TempTree tree;
    tree.writeFile("DOOM.WAD", "the WAD");
    const std::string path = tree.writeFile(row.fileName, "part of a file").string();
    // Declared outside the branch below, so the descriptor, and the lock with it, lasts until the
    // test ends. Closed before the sweep, a live writer's file would look like one whose writer is
    // gone.
    UniqueFd writer;
    if (row.lockedByAWriter) {
        writer = UniqueFd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(writer.valid());
        // flock belongs to the open file description, not to the process, so a lock tried through
        // another open of the same path is refused even within this process. That lets one process
        // play both writer and sweep.
        ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);
    }
    removeLeftoversBeside(tree.file("DOOM.WAD"));
    EXPECT_EQ(std::filesystem::exists(path), !row.removed);
    EXPECT_TRUE(std::filesystem::exists(tree.file("DOOM.WAD")));
}

// A leftover's name is an optional dot and target name, then ".dmgraph-" and exactly six letters
// or digits. Thus ".dmgraph-a1B2c" with five stays even though nobody locks it, while
// ".E1M1.GIF.dmgraph-xxxxxx" goes although the sweep was asked about DOOM.WAD.
INSTANTIATE_TEST_SUITE_P(
    Names, LeftoverSweep,
    ::testing::Values(SweepCase{"WriterGone", ".dmgraph-a1B2c3", false, true},
                      SweepCase{"WriterLive", ".dmgraph-a1B2c3", true, false},
                      SweepCase{"OlderRewriteOfTheWad", ".DOOM.WAD.dmgraph-Zz09aQ", false, true},
                      SweepCase{"OlderRewriteLive", ".DOOM.WAD.dmgraph-Zz09aQ", true, false},
                      SweepCase{"AnotherTargetsLeftover", ".E1M1.GIF.dmgraph-xxxxxx", false, true},
                      SweepCase{"SuffixTooShort", ".dmgraph-a1B2c", false, false},
                      SweepCase{"SuffixTooLong", ".dmgraph-a1B2c3d", false, false},
                      SweepCase{"NotALetterOrDigit", ".dmgraph-a1B-c3", false, false},
                      SweepCase{"AnOlderPictureName", ".dmgraph-1234-0", false, false},
                      SweepCase{"AUsersFile", "dmgraph-a1B2c3", false, false}),
    [](const ::testing::TestParamInfo<SweepCase>& row) { return std::string(row.param.name); });

// Two writers beside each other, each with a named file: a sweep between them keeps both.
TEST(BesideFile, TwoNamedWritersKeepEachOthersFiles) {
    TempTree tree;
    BesideCalls named;
    // Fails as a file system without unnamed files does, which forces both writers below onto
    // named files. errno must be set, since it is what tells this failure from the others.
    named.openUnnamed = [](int, int, mode_t) {
        errno = EOPNOTSUPP;
        return -1;
    };
    BesideFile first(tree.file("A.GIF"), 0600, named);
    BesideFile second(tree.file("B.GIF"), 0600, named);
    // Both writers are still alive here, so their two files have the names of leftovers but not
    // the state of one.
    removeLeftoversBeside(tree.file("A.GIF"));
    // Neither target exists before putInPlace, so the two files counted are the writers' own.
    EXPECT_EQ(tree.fileNames().size(), 2u);
    first.putInPlace();
    second.putInPlace();
    EXPECT_EQ(tree.fileNames(), (std::set<std::string>{"A.GIF", "B.GIF"}));
}

// The one sign of no unnamed files: the named way is taken on EOPNOTSUPP and EISDIR only.
struct FallbackCase {
    const char* name;
    int error;
    bool madeNamed;
};

class UnnamedFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(UnnamedFallback, TakesTheNamedWayOnlyWhereUnnamedFilesAreMissing) {
    const FallbackCase& row = GetParam();
    TempTree tree;
    BesideCalls calls;
    // `row` refers to the test's parameter, which outlives this call table.
    calls.openUnnamed = [&row](int, int, mode_t) {
        errno = row.error;
        return -1;
    };
    if (row.madeNamed) {
        BesideFile file(tree.file("T.GIF"), 0600, calls);
        // While the BesideFile lives, its named file is the only one in the tree, for T.GIF has
        // not been put in place.
        EXPECT_EQ(tree.fileNames().size(), 1u);
    } else {
        // Any other error must reach the caller as a system_error, and no named file may be tried
        // or left.
        EXPECT_THROW(BesideFile(tree.file("T.GIF"), 0600, calls), std::system_error);
        EXPECT_TRUE(tree.fileNames().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, UnnamedFallback,
                         ::testing::Values(FallbackCase{"NotSupported", EOPNOTSUPP, true},
                                           FallbackCase{"OldKernel", EISDIR, true},
                                           FallbackCase{"NoRoom", ENOSPC, false},
                                           FallbackCase{"NotAllowed", EACCES, false}),
                         [](const ::testing::TestParamInfo<FallbackCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace doomtools
