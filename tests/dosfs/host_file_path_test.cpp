// Names of picture files and WADs on a real directory tree: which host path each one gives,
// or the message of the error it raises.

#include "dosfs/host_file_path.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using test::TempTree;
using test::WorkingDirectoryGuard;

// A host path ("{root}" stands for the tree's root), or the message of the PathError.
struct Outcome {
    std::string path;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    if (!outcome.error.empty()) return out << "error \"" << outcome.error << "\"";
    return out << "path \"" << outcome.path << "\"";
}

Outcome path(std::string text) {
    return {std::move(text), ""};
}
Outcome error(std::string message) {
    return {"", std::move(message)};
}

std::string withRootMarked(std::string hostPath, const std::string& root) {
    if (hostPath.starts_with(root)) hostPath.replace(0, root.size(), "{root}");
    return hostPath;
}

// The current directory is WORK, one level below the root of drive C:.
class FileTree {
  public:
    FileTree() {
        tree.writeFile("WORK/Pics/TitlePic.gif", "");
        tree.writeFile("WORK/Pics/vile[1.gif", "");
        tree.writeFile("WORK/Pics/Credit.Gifs", "");
        tree.makeDirectory("WORK/LongDirectoryName");
        tree.makeDirectory("WORK/TIE/Sub");
        tree.makeDirectory("WORK/TIE/sub");
        tree.writeFile("WORK/data", "a file, not the directory");
        tree.makeDirectory("WORK/DATA");
        tree.writeFile("WORK/notes.txt", "");
        tree.makeDirectory("OTHER");
        EXPECT_EQ(chdir((tree.root() / "WORK").c_str()), 0);
    }

    TempTree tree;
    WorkingDirectoryGuard cwd;
};

struct NameCase {
    std::string label;
    std::string typed;
    Outcome outcome;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

class HostFilePathTest : public testing::TestWithParam<NameCase> {
  protected:
    FileTree files;
};

TEST_P(HostFilePathTest, GivesItsHostPathOrSaysWhy) {
    const NameCase& c = GetParam();
    const std::string root = files.tree.root().string();
    Outcome outcome;
    try {
        outcome = path(withRootMarked(hostPathFor(c.typed, root), root));
    } catch (const PathError& raised) {
        outcome = error(raised.what());
    }
    EXPECT_EQ(outcome, c.outcome) << c.typed;
}

const NameCase nameCases[] = {
    {"newFileKeepsItsCase", "New.Gif", path("New.Gif")},
    {"existingFileInOtherCase", "pics\\TITLEPIC.GIF", path("Pics/TitlePic.gif")},
    {"existingFileExact", "Pics/TitlePic.gif", path("Pics/TitlePic.gif")},
    {"newFileInOtherCaseDirectory", "PICS\\New.Ppm", path("Pics/New.Ppm")},
    {"slashAndBackslashMixed", "pics/sub\\..\\TitlePic.GIF", path("Pics/TitlePic.gif")},
    {"lastPartNotFoundByItsShortForm", "pics\\CREDIT.GIF", path("Pics/CREDIT.GIF")},
    {"directoryFoundByItsShortForm", "LONGDIRE.CTO\\T.GIF", path("LongDirectoryName/T.GIF")},
    {"longDirectoryOtherCase", "longdirectoryname/T.GIF", path("LongDirectoryName/T.GIF")},
    {"longFileName", "pics\\a picture, named at length.ppm",
     path("Pics/a picture, named at length.ppm")},
    {"severalDots", "pics\\titlepic.gif.old", path("Pics/titlepic.gif.old")},
    {"directoryTieGoesToSmallest", "TIE\\SUB\\X.GIF", path("TIE/Sub/X.GIF")},
    {"directoryPreferredOnTheWay", "data\\X.GIF", path("DATA/X.GIF")},
    {"driveRoot", "C:\\WORK\\PICS\\titlepic.gif", path("{root}/WORK/Pics/TitlePic.gif")},
    {"lowerDriveAndSlashes", "c:/work/pics/T.GIF", path("{root}/WORK/Pics/T.GIF")},
    {"hostStyleAbsolute", "/work/pics/titlepic.gif", path("{root}/WORK/Pics/TitlePic.gif")},
    {"driveWithoutSeparatorIsRelative", "C:T.GIF", path("T.GIF")},
    {"relativeSubdirectory", ".\\pics\\T.GIF", path("Pics/T.GIF")},
    {"parentOfCurrent", "..\\other\\T.GIF", path("../OTHER/T.GIF")},
    {"dotsAppliedBeforeTheDisk", "nodir\\..\\T.GIF", path("T.GIF")},
    {"doubledSeparator", "pics\\\\T.GIF", path("Pics/T.GIF")},
    {"bracketsInAName", "pics\\VILE[1.GIF", path("Pics/vile[1.gif")},
    {"newNameWithBracket", "pics\\VILE]1.GIF", path("Pics/VILE]1.GIF")},
    {"backslashOfALumpName", "pics\\VILE\\1.GIF", error("no directory pics\\VILE")},
    {"missingDirectoryNamedAsTyped", "C:\\Work\\NoDir\\deeper\\T.GIF",
     error("no directory C:\\Work\\NoDir")},
    {"missingDirectoryHostStyle", "/WORK/pics/nodir/T.GIF", error("no directory /WORK/pics/nodir")},
    {"fileOnTheWay", "notes.txt\\T.GIF", error("notes.txt is not a directory")},
    {"otherDrive", "D:\\T.GIF", error("no drive D:, only C:")},
    {"trailingSeparator", "pics\\", error("names a directory, not a file")},
    {"endsInDotDot", "pics\\..", error("names a directory, not a file")},
    {"driveOnly", "C:", error("names a directory, not a file")},
    {"aboveTheRoot", "..\\..\\T.GIF", error("leads above the root of drive C:")},
    {"aboveTheRootFromRoot", "\\..\\T.GIF", error("leads above the root of drive C:")},
};

INSTANTIATE_TEST_SUITE_P(Names, HostFilePathTest, testing::ValuesIn(nameCases),
                         [](const testing::TestParamInfo<NameCase>& row) {
                             return row.param.label;
                         });

// Every name of the table with a directory, looked up again among the files of that
// directory listed once, gives what hostPathFor gives.
TEST(DirectoryFiles, FindEachNameAsHostPathForDoes) {
    FileTree files;
    const std::string root = files.tree.root().string();
    for (const NameCase& c : nameCases) {
        const std::size_t cut = c.typed.find_last_of("\\/");
        if (cut == std::string::npos) continue;
        SCOPED_TRACE(c.label);
        Outcome outcome;
        try {
            DirectoryFiles directory(c.typed.substr(0, cut), root);
            outcome = path(withRootMarked(directory.hostPathOf(c.typed.substr(cut + 1)), root));
        } catch (const PathError& raised) {
            outcome = error(raised.what());
        }
        EXPECT_EQ(outcome, c.outcome) << c.typed;
    }
}

// A name given once stands for a file made under it: a later name that differs only in case
// is that file, as it will be once the first is written.
TEST(DirectoryFiles, TakeEachNameGivenAsAFileMade) {
    FileTree files;
    DirectoryFiles directory("pics", files.tree.root().string());
    EXPECT_EQ(directory.hostPathOf("New.Gif"), "Pics/New.Gif");
    EXPECT_EQ(directory.hostPathOf("NEW.GIF"), "Pics/New.Gif");
    EXPECT_EQ(directory.hostPathOf("TITLEPIC.GIF"), "Pics/TitlePic.gif");
    EXPECT_EQ(hostPathFor("pics\\NEW.GIF", files.tree.root().string()), "Pics/NEW.GIF");
}

TEST(HostFilePathCurrentDirectory, GoneCurrentDirectoryFailsOnlyRelativeNames) {
    FileTree files;
    files.tree.makeDirectory("GONE");
    ASSERT_EQ(chdir((files.tree.root() / "GONE").c_str()), 0);
    ASSERT_EQ(rmdir((files.tree.root() / "GONE").c_str()), 0);
    const std::string root = files.tree.root().string();
    EXPECT_THROW(hostPathFor("T.GIF", root), PathError);
    EXPECT_EQ(hostPathFor("\\work\\t.gif", root), root + "/WORK/t.gif");
}

}  // namespace
}  // namespace doomtools::picbatch
