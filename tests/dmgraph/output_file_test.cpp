// Picture files are written whole or not at all, and nothing of a failed write is left.

#include "dmgraph/output_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/temp_tree.hpp"
#include "tests/support/wad_builder.hpp"

namespace doomtools::dmgraph {
namespace {

using picbatch::test::TempTree;

// The mask drops the file type bits from st_mode and keeps the permissions with the set-id and
// sticky bits. If stat fails, the zeroed struct makes the result 0.
mode_t permissionsOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

// The umask belongs to the whole process, so it is put back even when an assertion returns early
// from the test. umask() hands back the mask it replaces, which is the value saved; a copy would
// restore it a second time.
class UmaskGuard {
  public:
    explicit UmaskGuard(mode_t mask) : saved_(umask(mask)) {}
    ~UmaskGuard() { umask(saved_); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

  private:
    mode_t saved_;
};

TEST(OutputFile, NewFileHoldsTheBytesWithTheUmasksPermissions) {
    TempTree tree;
    UmaskGuard mask(027);
    const std::string target = tree.file("T.GIF");
    writeFileReplacing(target, test::toBytes("GIF89a picture"));
    EXPECT_EQ(tree.readFile("T.GIF"), "GIF89a picture");
    // 0666 without the bits of 027 is 0640: the group loses write and others lose everything.
    EXPECT_EQ(permissionsOf(target), 0640u);
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"T.GIF"});
}

TEST(OutputFile, ExistingFileIsReplacedAndKeepsItsPermissions) {
    TempTree tree;
    const std::string target = tree.writeFile("T.PPM", "an older and longer picture").string();
    // 0604 is not what a common umask such as 022 would give a new file (0644), so finding it
    // afterwards shows that the old mode was carried over.
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    writeFileReplacing(target, test::toBytes("P6 new"));
    EXPECT_EQ(tree.readFile("T.PPM"), "P6 new");
    EXPECT_EQ(permissionsOf(target), 0604u);
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"T.PPM"});
}

// The name gets a new file: what else named or pointed at the old one keeps the old bytes.
TEST(OutputFile, OtherNamesOfTheOldFileKeepIt) {
    TempTree tree;
    const std::string target = tree.writeFile("T.GIF", "old picture").string();
    // Both names now share one file, so writing into it in place would change HARD.GIF as well.
    ASSERT_EQ(link(target.c_str(), tree.file("HARD.GIF").c_str()), 0);
    writeFileReplacing(target, test::toBytes("new"));
    EXPECT_EQ(tree.readFile("T.GIF"), "new");
    EXPECT_EQ(tree.readFile("HARD.GIF"), "old picture");
    EXPECT_EQ(tree.fileNames(), (std::set<std::string>{"HARD.GIF", "T.GIF"}));
}

TEST(OutputFile, SymbolicLinkInTheWayIsReplacedAndWhatItNamesKept) {
    TempTree tree;
    tree.writeFile("OTHER.GIF", "old picture");
    const std::string target = tree.file("T.GIF");
    ASSERT_EQ(symlink("OTHER.GIF", target.c_str()), 0);
    writeFileReplacing(target, test::toBytes("new"));
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were still there.
    ASSERT_EQ(lstat(target.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(tree.readFile("T.GIF"), "new");
    EXPECT_EQ(tree.readFile("OTHER.GIF"), "old picture");
    EXPECT_EQ(tree.fileNames(), (std::set<std::string>{"OTHER.GIF", "T.GIF"}));
}

TEST(OutputFile, LeftoverOfAKilledRunIsSteppedPastAndLeftAlone) {
    TempTree tree;
    // The name carries this process's own id, as a leftover would if the system had given the same
    // id to an earlier run.
    const std::string leftover = ".dmgraph-" + std::to_string(getpid()) + "-0";
    tree.writeFile(leftover, "half a picture");
    writeFileReplacing(tree.file("T.GIF"), test::toBytes("whole"));
    EXPECT_EQ(tree.readFile("T.GIF"), "whole");
    EXPECT_EQ(tree.readFile(leftover), "half a picture");
    EXPECT_EQ(tree.fileNames(), (std::set<std::string>{leftover, "T.GIF"}));
}

TEST(OutputFile, MissingDirectoryFailsWithoutCreatingAnything) {
    TempTree tree;
    EXPECT_THROW(writeFileReplacing(tree.file("nodir/T.GIF"), test::toBytes("x")),
                 std::system_error);
    EXPECT_TRUE(tree.fileNames().empty());
}

TEST(OutputFile, DirectoryInTheWayIsNotReplacedAndNoTemporaryFileStays) {
    TempTree tree;
    // This makes T.GIF a directory with a file in it, so the target name is taken by something
    // that a picture must not replace.
    tree.writeFile("T.GIF/inside", "kept");
    EXPECT_THROW(writeFileReplacing(tree.file("T.GIF"), test::toBytes("x")), std::system_error);
    EXPECT_EQ(tree.readFile("T.GIF/inside"), "kept");
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"T.GIF"});
}

// A write that fails halfway, as on a full disk: the file size limit stops it. The limit is
// set in a child so that the test process keeps its own; the child's status says whether the
// write raised.
TEST(OutputFile, WriteFailingHalfwayLeavesTheOldFile) {
    TempTree tree;
    const std::string target = tree.writeFile("T.PPM", "old picture").string();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status, because a failed assertion in it would not reach
    // the parent. It leaves by _exit so that no destructors or exit handlers of the copied test
    // process run.
    if (child == 0) {
        // By default this signal ends the process. Once it is ignored, a write beyond the limit
        // fails with an error instead, and that is the path tested here.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is in bytes: 4096 lets a first part of the 100000 bytes through and stops the
        // rest. Status 3 tells a failed setup from a write that did not raise, which gives 1.
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        try {
            writeFileReplacing(target, std::vector<std::uint8_t>(100000, 'x'));
        } catch (const std::system_error&) {
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit, so this check comes first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not raise";
    EXPECT_EQ(tree.readFile("T.PPM"), "old picture");
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"T.PPM"});
}

// Writes 100000 bytes over `target` in a child that the file size limit's signal ends in the
// middle of writing, as a kill would; whether the signal ended it.
bool killedWhileWriting(const std::string& target, const BesideCalls& calls) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit noCore{0, 0};
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_CORE, &noCore) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        try {
            writeFileReplacing(target, std::vector<std::uint8_t>(100000, 'x'), calls);
        } catch (const std::system_error&) {
            _exit(1);
        }
        _exit(2);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

// The same write killed halfway leaves the old file and nothing else.
TEST(OutputFile, WriteKilledHalfwayLeavesTheOldFileAndNothingElse) {
    TempTree tree;
    const std::string target = tree.writeFile("T.PPM", "old picture").string();
    ASSERT_TRUE(killedWhileWriting(target, BesideCalls{}))
        << "the child was not killed while writing";
    EXPECT_EQ(tree.readFile("T.PPM"), "old picture");
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"T.PPM"});
}

// Where the file system has no unnamed files, every picture is written under a leftover name.
BesideCalls withoutUnnamedFiles() {
    BesideCalls calls;
    calls.openUnnamed = [](int, int, mode_t) {
        errno = EOPNOTSUPP;
        return -1;
    };
    return calls;
}

std::set<std::string> leftoversIn(const TempTree& tree) {
    std::set<std::string> found;
    for (const std::string& name : tree.fileNames()) {
        if (name.starts_with(".dmgraph-")) found.insert(name);
    }
    return found;
}

// The same kill where the write goes under a name: the leftover it leaves is removed by the
// next run's first write into the directory, which also replaces the old file whole.
TEST(OutputFile, NamedWriteKilledHalfwayLeavesALeftoverTheNextRunRemoves) {
    TempTree tree;
    const std::string target = tree.writeFile("T.PPM", "old picture").string();
    ASSERT_TRUE(killedWhileWriting(target, withoutUnnamedFiles()))
        << "the child was not killed while writing";
    EXPECT_EQ(tree.readFile("T.PPM"), "old picture");
    ASSERT_EQ(leftoversIn(tree).size(), 1u) << "the killed write left no named file";

    writeFileReplacing(tree.file("U.PPM"), test::toBytes("next run"), withoutUnnamedFiles());
    EXPECT_EQ(tree.readFile("U.PPM"), "next run");
    EXPECT_EQ(tree.fileNames(), (std::set<std::string>{"T.PPM", "U.PPM"}));
}

// Two runs writing into one directory at once: the file the other is still writing, under its
// leftover name, is not taken for a leftover, and takes its name afterwards.
TEST(OutputFile, AWriterBesideAnotherKeepsTheOthersFile) {
    TempTree tree;
    BesideFile other(tree.file("OTHER.GIF"), 0666, withoutUnnamedFiles());
    ASSERT_EQ(leftoversIn(tree).size(), 1u);
    writeFileReplacing(tree.file("T.GIF"), test::toBytes("mine"), withoutUnnamedFiles());
    EXPECT_EQ(leftoversIn(tree).size(), 1u) << "the other writer's file was removed";
    ASSERT_EQ(::write(other.fd(), "theirs", 6), 6);
    other.putInPlace();
    EXPECT_EQ(tree.readFile("OTHER.GIF"), "theirs");
    EXPECT_EQ(tree.readFile("T.GIF"), "mine");
    EXPECT_EQ(tree.fileNames(), (std::set<std::string>{"OTHER.GIF", "T.GIF"}));
}

// The same with the other writer a process of its own, as another run is: it makes its file,
// waits while this run writes beside it, then puts its file in place.
TEST(OutputFile, ARunBesideAnotherRunKeepsTheOtherRunsFile) {
    TempTree tree;
    int made[2];
    int goOn[2];
    ASSERT_EQ(pipe(made), 0);
    ASSERT_EQ(pipe(goOn), 0);
    const std::string otherTarget = tree.file("OTHER.GIF");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            BesideFile other(otherTarget, 0666, withoutUnnamedFiles());
            char byte = 1;
            if (::write(made[1], &byte, 1) != 1 || ::read(goOn[0], &byte, 1) != 1) _exit(3);
            if (::write(other.fd(), "theirs", 6) != 6) _exit(4);
            other.putInPlace();
        } catch (const std::system_error&) {
            _exit(1);
        }
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(made[0], &byte, 1), 1);
    ASSERT_EQ(leftoversIn(tree).size(), 1u);
    writeFileReplacing(tree.file("T.GIF"), test::toBytes("mine"), withoutUnnamedFiles());
    EXPECT_EQ(leftoversIn(tree).size(), 1u) << "the other run's file was removed";
    ASSERT_EQ(::write(goOn[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {made[0], made[1], goOn[0], goOn[1]}) ::close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other run failed";
    EXPECT_EQ(tree.readFile("OTHER.GIF"), "theirs");
    EXPECT_EQ(tree.readFile("T.GIF"), "mine");
    EXPECT_EQ(tree.fileNames(), (std::set<std::string>{"OTHER.GIF", "T.GIF"}));
}

// Each way of putting the file in place, with and without unnamed files.
struct PlaceCase {
    const char* name;
    bool unnamed;
    bool targetExists;
};

class OutputFilePlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(OutputFilePlaces, TheTargetHoldsTheNewBytesAndNothingElseStays) {
    const PlaceCase& row = GetParam();
    TempTree tree;
    if (row.targetExists) tree.writeFile("T.GIF", "old picture");
    writeFileReplacing(tree.file("T.GIF"), test::toBytes("new picture"),
                       row.unnamed ? BesideCalls{} : withoutUnnamedFiles());
    EXPECT_EQ(tree.readFile("T.GIF"), "new picture");
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"T.GIF"});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OutputFilePlaces,
    ::testing::Values(PlaceCase{"UnnamedNew", true, false}, PlaceCase{"UnnamedOverOld", true, true},
                      PlaceCase{"NamedNew", false, false}, PlaceCase{"NamedOverOld", false, true}),
    [](const ::testing::TestParamInfo<PlaceCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace doomtools::dmgraph
