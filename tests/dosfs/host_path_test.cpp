// Typed list names on a real directory tree: which file each one reaches, or which error.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "base/run_error.hpp"
#include "dosfs/host_path.hpp"
#include "dosfs/list_file.hpp"
#include "dosfs/read_file_item.hpp"
#include "tests/support/raised_error.hpp"
#include "tests/support/temp_tree.hpp"
#include "tests/support/unprivileged_child.hpp"

namespace doomtools::picbatch {
namespace {

using test::reasonRaisedBy;
using test::TempTree;
using test::WorkingDirectoryGuard;

// The first entry of the list the name reaches, or the error number its open raised.
struct Outcome {
    std::string entry;
    ErrorNumber error = noError;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    if (outcome.error != noError) return out << "error " << outcome.error;
    return out << "entry \"" << outcome.entry << "\"";
}

Outcome entry(std::string text) {
    return {std::move(text), noError};
}
Outcome error(ErrorNumber number) {
    return {"", number};
}

Outcome openAndRead(const HostPath& host, const std::string& name) {
    ListFile list({}, host);
    try {
        list.open(name);
        return entry(readFileItem(list));
    } catch (const RunError& raised) {
        return error(raised.number());
    }
}

void makeSocket(const char* name) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name, sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// The tree the names are tried on. The current directory is WORK, one level below the root
// of drive C:. Each list's first entry tells which file was reached.
class HostTree {
  public:
    HostTree() {
        tree.writeFile("WORK/WAD.DIR", "WAD\r\n");
        tree.writeFile("WORK/pics.dir", "lower pics\r\n");
        tree.writeFile("WORK/sub/LIST.DIR", "sub list\r\n");
        tree.writeFile("WORK/LongDirectoryName/ENTRY.DIR", "long dir\r\n");
        tree.writeFile("WORK/EightChr/LIST.DIR", "eight\r\n");
        tree.writeFile("WORK/EIGHTDOT./LIST.DIR", "trailing dot\r\n");
        tree.writeFile("WORK/TIE/PICS.DIR", "PICS.DIR\r\n");
        tree.writeFile("WORK/TIE/Pics.Dir", "Pics.Dir\r\n");
        tree.writeFile("WORK/TIE/pics.dir", "pics.dir\r\n");
        tree.writeFile("WORK/data", "a file, not the directory\r\n");
        tree.writeFile("WORK/DATA/X.DIR", "data dir\r\n");
        tree.writeFile("WORK/WAD .DIR", "spaced\r\n");
        tree.writeFile("WORK/CACODEMON.DIR", "cacodemon\r\n");
        tree.writeFile("WORK/Longlistname.DIR", "long list\r\n");
        tree.writeFile("WORK/Several.Dots.DIR", "several dots\r\n");
        tree.writeFile("WORK/LongDirectoryName.Old/LIST.DIR", "long dir with a dot\r\n");
        tree.writeFile("WORK/PAIR/CACODEMOX.DIR", "second of the pair\r\n");
        tree.writeFile("WORK/PAIR/CACODEMON.DIR", "first of the pair\r\n");
        tree.writeFile("WORK/EXACT/CACODEMON.DIR", "long\r\n");
        tree.writeFile("WORK/EXACT/cacodemo.dir", "short\r\n");
        tree.makeDirectory("WORK/LISTS.DIR");
        tree.writeFile("OTHER/LIST.DIR", "other\r\n");
        std::filesystem::create_symlink("NOWHERE.DIR", tree.root() / "WORK/DANGLE.DIR");
        std::filesystem::create_symlink("WAD.DIR", tree.root() / "WORK/LINK.DIR");
        std::filesystem::create_directory_symlink("sub", tree.root() / "WORK/SUBLINK");
        tree.writeFile("WORK/LOCKED.DIR", "locked\r\n");
        chmod((tree.root() / "WORK/LOCKED.DIR").c_str(), 0);
        tree.writeFile("WORK/SHUT/X.DIR", "shut\r\n");
        chmod((tree.root() / "WORK/SHUT").c_str(), 0);
        work = tree.root() / "WORK";
        EXPECT_EQ(chdir(work.c_str()), 0);
        makeSocket("SOCK.DIR");
    }

    TempTree tree;
    WorkingDirectoryGuard cwd;
    std::filesystem::path work;
};

struct NameCase {
    std::string label;
    std::string typed;
    Outcome outcome;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

class HostNameTest : public testing::TestWithParam<NameCase> {
  protected:
    HostTree host;
};

TEST_P(HostNameTest, ReachesItsListOrFails) {
    const NameCase& c = GetParam();
    EXPECT_EQ(openAndRead(HostPath(host.tree.root().string()), c.typed), c.outcome) << c.typed;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

const NameCase nameCases[] = {
    {"asTyped", "WAD.DIR", entry("WAD")},
    {"lowerCaseTyped", "wad.dir", entry("WAD")},
    {"lowerCaseOnDisk", "PICS.DIR", entry("lower pics")},
    {"subdirectory", "sub\\list.DIR", entry("sub list")},
    {"slashSeparates", "SUB/LIST.DIR", entry("sub list")},
    {"symlinkedDirectory", "sublink\\LIST.DIR", entry("sub list")},
    {"driveWithoutSeparator", "C:WAD.DIR", entry("WAD")},
    {"lowerDrive", "c:wad.DIR", entry("WAD")},
    {"fromRoot", "\\WORK\\WAD.DIR", entry("WAD")},
    {"fromRootWithSlashes", "/work/wad.dir", entry("WAD")},
    {"driveAndRoot", "C:\\WORK\\WAD.DIR", entry("WAD")},
    {"driveAndRootMixedCase", "c:/Work/Wad.Dir", entry("WAD")},
    {"otherDrive", "D:WAD.DIR", error(deviceUnavailable)},
    {"otherDriveFromRoot", "d:\\WORK\\WAD.DIR", error(deviceUnavailable)},
    {"eightCharacterDirectory", "EIGHTCHR\\LIST.DIR", entry("eight")},
    {"eightCharacterDirectoryLower", "eightchr\\list.dir", entry("eight")},
    // Eight characters have no dot in their short form: a disk name with one is another name.
    {"eightCharactersAreNoNameWithATrailingDot", "EIGHTDOT\\LIST.DIR", error(pathNotFound)},
    {"longDirectoryAsOnDisk", "LongDirectoryName\\ENTRY.DIR", entry("long dir")},
    {"longDirectoryOtherCase", "LONGDIRECTORYNAME\\entry.dir", entry("long dir")},
    {"longDirectoryShaped", "LONGDIRE.CTO\\ENTRY.DIR", entry("long dir")},
    {"longDirectoryShapedLower", "longdire.cto\\ENTRY.DIR", entry("long dir")},
    {"longDirectoryCutShort", "LONGDIRE\\ENTRY.DIR", error(pathNotFound)},
    {"extensionCutToThree", "WAD.DIRX", entry("WAD")},
    // A disk name with a base of more than 8 is found by its first 8 and its extension's 3.
    {"longListShaped", "CACODEMO.DIR", entry("cacodemon")},
    {"longListShapedLower", "cacodemo.dir", entry("cacodemon")},
    {"longListTypedWhole", "CACODEMON.DIR", error(badFileName)},
    {"longListOfMixedCase", "LONGLIST.DIR", entry("long list")},
    {"longListCutShorter", "LONGLIS.DIR", error(fileNotFound)},
    {"severalDotsOnDiskHaveNoShape", "SEVERAL.DIR", error(fileNotFound)},
    {"longDirectoryWithADotShaped", "LONGDIRE.OLD\\LIST.DIR", entry("long dir with a dot")},
    // Two names of one 8.3 form: the byte-wise smallest is the one opened, never the other.
    {"longPairGoesToSmallest", "PAIR\\CACODEMO.DIR", entry("first of the pair")},
    {"longPairOtherCase", "pair\\Cacodemo.Dir", entry("first of the pair")},
    {"caseBlindWinsOverShaped", "EXACT\\CACODEMO.DIR", entry("short")},
    {"tieGoesToSmallest", "TIE\\pics.DIR", entry("PICS.DIR")},
    {"exactWinsOverTie", "TIE\\Pics.Dir", entry("Pics.Dir")},
    {"exactLowerWins", "TIE\\pics.dir", entry("pics.dir")},
    {"directoryPreferredOnTheWay", "data\\X.DIR", entry("data dir")},
    {"spaceInName", "WAD .DIR", entry("spaced")},
    {"missingFile", "MISSING.DIR", error(fileNotFound)},
    {"missingDirectory", "NODIR\\WAD.DIR", error(pathNotFound)},
    {"missingDirectories", "NODIR\\DEEPER\\X.DIR", error(pathNotFound)},
    {"fileAsDirectory", "WAD.DIR\\X.DIR", error(pathNotFound)},
    {"dotPart", ".\\WAD.DIR", entry("WAD")},
    {"dotDotAfterPart", "sub\\..\\WAD.DIR", entry("WAD")},
    {"dotDotToCurrentParent", "..\\WORK\\WAD.DIR", entry("WAD")},
    {"dotDotToSibling", "..\\OTHER\\LIST.DIR", entry("other")},
    {"dotDotFromRoot", "C:\\WORK\\sub\\..\\..\\OTHER\\LIST.DIR", entry("other")},
    {"dotDotAfterPartLowerCase", "sub\\..\\wad.dir", entry("WAD")},
    {"dotDotToSiblingLowerCase", "..\\other\\list.dir", entry("other")},
    {"dotAndLongDirectoryFromRoot", "c:/Work/./LongDirectoryName/entry.dir", entry("long dir")},
    {"climbAboveRoot", "..\\..\\WAD.DIR", error(badFileName)},
    {"climbAboveRootFromRoot", "C:\\..\\WAD.DIR", error(badFileName)},
    {"climbAboveRootLater", "\\WORK\\..\\..\\X.DIR", error(badFileName)},
    {"directoryAsList", "LISTS.DIR", error(pathFileAccessError)},
    {"directoryLeftByDots", "sub\\..", error(pathFileAccessError)},
    {"danglingSymlink", "DANGLE.DIR", error(fileNotFound)},
    {"symlinkToFile", "link.dir", entry("WAD")},
    {"socket", "SOCK.DIR", error(deviceUnavailable)},
    {"secondDot", "PICS.LST.DIR", error(badFileName)},
    {"baseOfNine", "PICTURELI.DIR", error(badFileName)},
    {"baseOfNineInDirectory", "LONGDIRECTORY.X\\WAD.DIR", error(badFileName)},
    {"emptyLastPart", "sub\\.DIR", error(badFileName)},
    {"leadingDot", ".WAD.DIR", error(badFileName)},
    {"twoLeadingDots", "..WAD.DIR", error(badFileName)},
    {"threeDots", "...\\WAD.DIR", error(badFileName)},
    {"doubleSeparator", "sub\\\\LIST.DIR", error(badFileName)},
    {"trailingSeparator", "sub\\", error(badFileName)},
    {"driveOnly", "C:", error(badFileName)},
    {"rootOnly", "C:\\", error(badFileName)},
    {"asterisk", "W*.DIR", error(badFileName)},
    {"questionMark", "WA?.DIR", error(badFileName)},
    {"plus", "A+B.DIR", error(badFileName)},
    {"comma", "A,B.DIR", error(badFileName)},
    {"colon", "AB:.DIR", error(badFileName)},
    {"semicolon", "A;B.DIR", error(badFileName)},
    {"less", "A<B.DIR", error(badFileName)},
    {"equals", "A=B.DIR", error(badFileName)},
    {"greater", "A>B.DIR", error(badFileName)},
    {"leftBracket", "A[B.DIR", error(badFileName)},
    {"rightBracket", "A]B.DIR", error(badFileName)},
    {"bar", "A|B.DIR", error(badFileName)},
    {"doubleQuote", "A\"B.DIR", error(badFileName)},
    {"controlCharacter",
     "A\x1F"
     "B.DIR",
     error(badFileName)},
    {"keyboardWordWithoutColon", "KYBD.DIR", error(fileNotFound)},
    {"longestName", repeated(".\\", 61) + "WAD.DIR", entry("WAD")},
    {"oneCharacterTooLong", repeated(".\\", 58) + "sub\\..\\WAD.DIR", error(badFileName)},
};

INSTANTIATE_TEST_SUITE_P(Names, HostNameTest, testing::ValuesIn(nameCases),
                         [](const testing::TestParamInfo<NameCase>& row) {
                             return row.param.label;
                         });

// Every refusal says why: the host path it tried, up to where it failed, or the name as typed
// when no disk was asked. {work} and {root} stand for the host paths of WORK and the root.
TEST(HostPathReasons, EachRefusalSaysWhatWasTriedAndWhy) {
    struct Case {
        const char* typed;
        std::string reason;
    };
    const Case cases[] = {
        {"MISSING.DIR", "{work}/MISSING.DIR: no such file"},
        {"DANGLE.DIR", "{work}/DANGLE.DIR: no such file"},
        {"SUB\\NONE.DIR", "{work}/sub/NONE.DIR: no such file"},
        {"..\\other\\NONE.DIR", "{root}/OTHER/NONE.DIR: no such file"},
        {"\\WORK\\NONE.DIR", "{root}/WORK/NONE.DIR: no such file"},
        {"NODIR\\DEEPER\\X.DIR", "{work}/NODIR: no such directory"},
        {"WAD.DIR\\X.DIR", "{work}/WAD.DIR: not a directory"},
        {"LISTS.DIR", "{work}/LISTS.DIR: a directory, not a list"},
        {"sub\\..", "{work}: a directory, not a list"},
        {"SOCK.DIR", "{work}/SOCK.DIR: no such device or address"},
        {"D:WAD.DIR", "D:WAD.DIR: no drive D:, only C:"},
        {"d:\\WORK\\WAD.DIR", "d:\\WORK\\WAD.DIR: no drive D:, only C:"},
        {"CACODEMON.DIR", "CACODEMON.DIR: more than 8 characters before the dot; type CACODEMO"},
        {"lists\\Longlistname.DIR",
         "lists\\Longlistname.DIR: more than 8 characters before the dot; type Longlist"},
        {"LONGDIRECTORY.X\\WAD.DIR",
         "LONGDIRECTORY.X\\WAD.DIR: LONGDIRECTORY.X: more than 8 characters before the dot; type "
         "LONGDIRE.X"},
        {"PICS.LST.DIR", "PICS.LST.DIR: a DOS name has one dot at most"},
        {".WAD.DIR", ".WAD.DIR: a name cannot begin with a dot"},
        {"W*.DIR", "W*.DIR: a DOS name cannot hold *"},
        {"A\\B|C.DIR", "A\\B|C.DIR: a DOS name cannot hold |"},
        {"A\x1F"
         "B.DIR",
         "A\x1F"
         "B.DIR: a DOS name cannot hold a control character"},
        {"CAF\x82\\A+.DIR", "CAF\xC3\xA9\\A+.DIR: a DOS name cannot hold +"},
        {"sub\\\\LIST.DIR", "sub\\\\LIST.DIR: two separators with no name between them"},
        {"C:", "C:: no file name after the drive or the last separator"},
        {"..\\..\\WAD.DIR", "..\\..\\WAD.DIR: leads above the root of drive C:"},
    };
    HostTree host;
    const std::string root = host.tree.root().string();
    const HostPath path(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string expected = c.reason;
        for (auto [mark, replacement] :
             {std::pair{"{work}", host.work.string()}, std::pair{"{root}", root}}) {
            if (auto at = expected.find(mark); at != std::string::npos)
                expected.replace(at, std::string_view(mark).size(), replacement);
        }
        EXPECT_EQ(reasonRaisedBy([&] { ListFile({}, path).open(c.typed); }), expected);
    }
    const std::string tooLong = repeated(".\\", 58) + "sub\\..\\WAD.DIR";
    EXPECT_EQ(reasonRaisedBy([&] { ListFile({}, path).open(tooLong); }),
              tooLong + ": longer than 129 characters");
}

TEST(HostPathLimits, LongestNamesAreCountedAsTyped) {
    EXPECT_EQ((repeated(".\\", 61) + "WAD.DIR").size(), 129u);
    EXPECT_EQ((repeated(".\\", 58) + "sub\\..\\WAD.DIR").size(), 130u);
}

// A current directory far deeper than the host's path limit: relative names still work and
// are not made longer by it.
TEST(HostPathDeepDirectory, RelativeNamesStillWork) {
    HostTree host;
    const std::string level(200, 'd');
    const int depth = 30;
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdir(level.c_str(), 0755), 0);
        ASSERT_EQ(chdir(level.c_str()), 0);
    }
    host.tree.writeFile("unused", "");  // the tree stays writable; the deep part is relative
    {
        std::ofstream("WAD.DIR") << "deep\r\n";
        std::ofstream("../UP.DIR") << "one up\r\n";
    }
    HostPath path(host.tree.root().string());
    EXPECT_EQ(openAndRead(path, "WAD.DIR"), entry("deep"));
    EXPECT_EQ(openAndRead(path, "..\\up.dir"), entry("one up"));
    EXPECT_EQ(openAndRead(path, repeated("..\\", depth) + "WAD.DIR"), entry("WAD"));
    EXPECT_EQ(openAndRead(path, repeated("..\\", depth + 2) + "WAD.DIR"), error(badFileName));
    EXPECT_EQ(openAndRead(path, "C:\\WORK\\WAD.DIR"), entry("WAD"));

    // Taken down from the inside: the whole path is too long to be removed by name.
    ASSERT_EQ(unlink("WAD.DIR"), 0);
    ASSERT_EQ(unlink("../UP.DIR"), 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(chdir(".."), 0);
        ASSERT_EQ(rmdir(level.c_str()), 0);
    }
}

TEST(HostPathCurrentDirectory, OutsideTheRootOrGoneHasNoDrive) {
    HostTree host;
    HostPath insideSub((host.work / "sub").string());
    EXPECT_EQ(openAndRead(insideSub, "LIST.DIR"), error(deviceUnavailable));
    EXPECT_EQ(openAndRead(insideSub, "\\LIST.DIR"), entry("sub list"));

    host.tree.makeDirectory("GONE");
    ASSERT_EQ(chdir((host.tree.root() / "GONE").c_str()), 0);
    ASSERT_EQ(rmdir((host.tree.root() / "GONE").c_str()), 0);
    HostPath path(host.tree.root().string());
    EXPECT_EQ(openAndRead(path, "X.DIR"), error(deviceUnavailable));
    EXPECT_EQ(openAndRead(path, "\\WORK\\WAD.DIR"), entry("WAD"));
}

// The error number of the open, 0 when the list opened, as the child's exit status.
int openInUnprivilegedChild(const std::filesystem::path& work, const std::string& root,
                            const std::string& name) {
    constexpr int cannotEnterWork = 252;
    return test::exitStatusOfUnprivilegedChild([&] {
        if (chdir(work.c_str()) != 0) return cannotEnterWork;
        return static_cast<int>(openAndRead(HostPath(root), name).error);
    });
}

TEST(HostPathPermissions, DeniedAccessIsPathFileAccessError) {
    HostTree host;
    const std::string root = host.tree.root().string();
    int control = openInUnprivilegedChild(host.work, root, "WAD.DIR");
    if (control == test::cannotGiveUpRoot) GTEST_SKIP() << "cannot give up root here";
    ASSERT_EQ(control, 0) << "the child cannot reach the tree";
    EXPECT_EQ(openInUnprivilegedChild(host.work, root, "LOCKED.DIR"), pathFileAccessError);
    EXPECT_EQ(openInUnprivilegedChild(host.work, root, "SHUT\\X.DIR"), pathFileAccessError);
    EXPECT_EQ(openInUnprivilegedChild(host.work, root, "shut\\x.dir"), pathFileAccessError);
}

// The child tells by its status whether the refusal named the path it tried.
TEST(HostPathPermissions, DeniedAccessSaysSo) {
    HostTree host;
    const std::string root = host.tree.root().string();
    const std::string work = host.work.string();
    struct Case {
        const char* typed;
        std::string reason;
    };
    const Case cases[] = {
        {"LOCKED.DIR", work + "/LOCKED.DIR: permission denied"},
        // SHUT is entered (O_PATH needs no permission); the list in it is what is refused.
        {"shut\\x.dir", work + "/SHUT/x.dir: permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int said = test::exitStatusOfUnprivilegedChild([&] {
            if (chdir(host.work.c_str()) != 0) return 2;
            return reasonRaisedBy([&] { ListFile({}, HostPath(root)).open(c.typed); }) == c.reason
                       ? 0
                       : 1;
        });
        if (said == test::cannotGiveUpRoot) GTEST_SKIP() << "cannot give up root here";
        EXPECT_EQ(said, 0);
    }
}

}  // namespace
}  // namespace doomtools::picbatch
