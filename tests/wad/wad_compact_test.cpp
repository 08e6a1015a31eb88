// Rewriting a WAD without its dead bytes: every lump the same, shared data still shared, the
// file's mode kept, and no temporary file left behind, whether it succeeds or fails.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/temp_tree.hpp"
#include "tests/support/unprivileged_child.hpp"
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

// Dead bytes between lumps, after the directory and from a replaced lump; lumps sharing all
// their bytes and a part of them; markers with junk offsets.
std::string wadWithDeadBytes(const TempTree& tree) {
    WadBuilder builder("IWAD");
    builder.lump("PLAYPAL", std::string(768, '\x01'))
        .deadBytes(3)
        .marker("S_START", -1)
        .lump("TROOA1", "troop frame")
        .alias("TROOA2A8", 2)
        .deadBytes(1000)
        .lump("TITLEPIC", "title picture")
        .alias("TAIL", 4, 6, 7)
        .marker("S_END", 0x7fffffff)
        .lump("OLD", std::string(500, 'o'))
        .marker("F_END");
    std::string path = tree.file("DOOM.WAD");
    tree.writeFile("DOOM.WAD", builder.bytes() + std::string(77, '\xEE'));
    WadFile wad = WadFile::open(path, true);
    wad.replace(wad.find("OLD").value(), toBytes("new"));
    return path;
}

TEST(Compaction, DropsDeadBytesAndKeepsEveryLump) {
    TempTree tree;
    std::string path = wadWithDeadBytes(tree);
    WadSnapshot before = snapshotOf(path);
    compactWad(path);
    WadSnapshot after = snapshotOf(path);

    EXPECT_EQ(after.id, "IWAD");
    EXPECT_EQ(namesOf(after), namesOf(before));
    EXPECT_EQ(after.lumps, before.lumps);
    const auto& entries = after.entries;
    // PLAYPAL, TROOA1, TITLEPIC and the new OLD, in that order, each once; then the directory.
    EXPECT_EQ(entries[0].offset, 12);
    EXPECT_EQ(entries[2].offset, 12 + 768);
    EXPECT_EQ(entries[4].offset, 12 + 768 + 11);
    EXPECT_EQ(entries[7].offset, 12 + 768 + 11 + 13);
    std::string bytes = test::readWhole(path);
    EXPECT_EQ(test::int32At(bytes, 8), 12 + 768 + 11 + 13 + 3);
    EXPECT_EQ(bytes.size(), 12u + 768 + 11 + 13 + 3 + 16 * entries.size());
    EXPECT_EQ(entries[3].offset, entries[2].offset) << "shared lump";
    EXPECT_EQ(entries[5].offset, entries[4].offset + 6) << "lump sharing a part";
    // Markers point at the next lump's data, or 0 after the last lump.
    EXPECT_EQ(entries[1].offset, entries[2].offset);
    EXPECT_EQ(entries[6].offset, entries[7].offset);
    EXPECT_EQ(entries[8].offset, 0);
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"DOOM.WAD"});
}

// A lump wholly inside a longer one, ending before it: the run they share ends where the
// longer one does, so that its tail is copied too.
TEST(Compaction, KeepsTheTailOfALumpAroundAShorterOne) {
    TempTree tree;
    WadBuilder builder("PWAD");
    builder.lump("OUTER", "outer lump, longer").alias("INNER", 0, 2, 3).deadBytes(5);
    std::string path = builder.write(tree.file("X.WAD"));
    WadSnapshot before = snapshotOf(path);
    compactWad(path);
    WadSnapshot after = snapshotOf(path);
    EXPECT_EQ(after.lumps, before.lumps);
    EXPECT_EQ(after.entries[1].offset, after.entries[0].offset + 2);
}

TEST(Compaction, KeepsTheModeAndTheLinkItWentThrough) {
    TempTree tree;
    std::string path = wadWithDeadBytes(tree);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::others_read);
    std::filesystem::create_symlink("DOOM.WAD", tree.root() / "LINK.WAD");
    std::int64_t sizeBefore = static_cast<std::int64_t>(std::filesystem::file_size(path));
    compactWad(tree.file("LINK.WAD"));
    EXPECT_TRUE(std::filesystem::is_symlink(tree.root() / "LINK.WAD"));
    EXPECT_LT(static_cast<std::int64_t>(std::filesystem::file_size(path)), sizeBefore);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(tree.fileNames(), (std::set<std::string>{"DOOM.WAD", "LINK.WAD"}));
}

// Counts the calls of a rewrite and fails the one it is told to.
struct FailingCalls {
    std::size_t failAt = SIZE_MAX;
    std::size_t made = 0;
    WadWriteCalls hooks() {
        return {[this](int fd, const void* bytes, std::size_t count, off_t offset) -> ssize_t {
                    if (made++ == failAt) return errno = ENOSPC, -1;
                    return ::pwrite(fd, bytes, count, offset);
                },
                [this](int fd) {
                    if (made++ == failAt) return errno = EIO, -1;
                    return ::fsync(fd);
                }};
    }
};

TEST(Compaction, FailureLeavesTheOriginalAndNoTemporaryFile) {
    TempTree tree;
    std::string path = wadWithDeadBytes(tree);
    std::string original = test::readWhole(path);
    FailingCalls counting;
    compactWad(path, counting.hooks());
    std::string compacted = test::readWhole(path);
    std::size_t lastCall = counting.made - 1;  // syncing the directory, after the rename
    for (std::size_t fail = 0; fail <= lastCall; ++fail) {
        SCOPED_TRACE("failed call " + std::to_string(fail));
        tree.writeFile("DOOM.WAD", original);
        FailingCalls failing{fail};
        EXPECT_THROW(compactWad(path, failing.hooks()), std::system_error);
        EXPECT_EQ(test::readWhole(path), fail == lastCall ? compacted : original);
        EXPECT_EQ(tree.fileNames(), std::set<std::string>{"DOOM.WAD"});
    }
}

// Naming the new file or renaming it over the WAD can fail too: the WAD stays, and the new file
// goes with the failure.
TEST(Compaction, AFailedNameOrRenameLeavesNoNewFile) {
    for (const char* failing : {"link", "rename"}) {
        SCOPED_TRACE(failing);
        TempTree tree;
        std::string path = wadWithDeadBytes(tree);
        std::string original = test::readWhole(path);
        WadWriteCalls calls = systemWriteCalls();
        if (std::string(failing) == "link") {
            calls.linkUnnamed = [](int, int, const char*) { return errno = EMLINK, -1; };
        } else {
            calls.rename = [](const char*, const char*) { return errno = EXDEV, -1; };
        }
        EXPECT_THROW(compactWad(path, calls), std::system_error);
        EXPECT_EQ(test::readWhole(path), original);
        EXPECT_EQ(tree.fileNames(), std::set<std::string>{"DOOM.WAD"});
    }
}

// The new file's bytes are synced while the name still holds the original, and the directory
// once the name holds the new file, so that a power cut cannot leave a name without its data.
TEST(Compaction, SyncsTheDataBeforeTheRenameAndTheDirectoryAfter) {
    TempTree tree;
    std::string path = wadWithDeadBytes(tree);
    std::string original = test::readWhole(path);
    std::vector<std::string> syncs;
    int writtenFd = -1;
    WadWriteCalls calls{[&](int fd, const void* bytes, std::size_t count, off_t offset) {
                            writtenFd = fd;
                            return ::pwrite(fd, bytes, count, offset);
                        },
                        [&](int fd) {
                            bool renamed = test::readWhole(path) != original;
                            syncs.push_back(std::string(fd == writtenFd ? "data" : "other") +
                                            (renamed ? " after" : " before"));
                            return ::fsync(fd);
                        }};
    compactWad(path, calls);
    EXPECT_EQ(syncs, (std::vector<std::string>{"data before", "other after"}));
}

TEST(Compaction, RefusalsLeaveNoTemporaryFile) {
    TempTree tree;
    std::string path = wadWithDeadBytes(tree);
    std::string original = test::readWhole(path);
    {
        WadFile updating = WadFile::open(path, true);
        EXPECT_THROW(compactWad(path), std::system_error);
    }
    tree.writeFile("DAMAGED.WAD", original.substr(0, original.size() - 1));
    EXPECT_THROW(compactWad(tree.file("DAMAGED.WAD")), FormatError);
    EXPECT_EQ(test::readWhole(path), original);
    EXPECT_EQ(tree.fileNames(), (std::set<std::string>{"DAMAGED.WAD", "DOOM.WAD"}));
}

// What compacting did in the child, as its exit status.
constexpr int compacted = 0;
constexpr int refused = 1;  // a std::system_error
constexpr int failedOtherwise = 2;

int compactInUnprivilegedChild(const std::string& path) {
    return picbatch::test::exitStatusOfUnprivilegedChild([&] {
        try {
            compactWad(path);
            return compacted;
        } catch (const std::system_error&) {
            return refused;
        } catch (...) {
            return failedOtherwise;
        }
    });
}

// A WAD with dead bytes, in a tree that the child's user owns, WAD and directory both.
std::string wadOfTheUnprivilegedChild(const TempTree& tree) {
    std::string path = wadWithDeadBytes(tree);
    EXPECT_TRUE(picbatch::test::giveToUnprivilegedUser(tree.root()));
    EXPECT_TRUE(picbatch::test::giveToUnprivilegedUser(path));
    return path;
}

// Root writes into a read-only directory, so the child that compacts has given up root.
TEST(Compaction, ReadOnlyDirectoryIsAnErrorAndLeavesNothing) {
    {
        // With its directory writable the same child compacts, so in the read-only one the
        // directory alone can stop it.
        TempTree writable;
        std::string path = wadOfTheUnprivilegedChild(writable);
        std::string original = test::readWhole(path);
        int control = compactInUnprivilegedChild(path);
        if (control == picbatch::test::cannotGiveUpRoot) GTEST_SKIP() << "cannot give up root";
        ASSERT_EQ(control, compacted) << "the child cannot compact even where it may write";
        ASSERT_NE(test::readWhole(path), original);
    }
    TempTree tree;
    std::string path = wadOfTheUnprivilegedChild(tree);
    std::string original = test::readWhole(path);
    std::filesystem::permissions(tree.root(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(compactInUnprivilegedChild(path), refused);
    std::filesystem::permissions(tree.root(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(test::readWhole(path), original);
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"DOOM.WAD"});
}

}  // namespace
}  // namespace doomtools::dmgraph
