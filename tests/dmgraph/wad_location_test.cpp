// Which WAD the tool opens: DMGRAPH_WAD as a DOS or host name, else DOOM.WAD in any case.

#include "dmgraph/wad_location.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dmgraph/file_failure.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::dmgraph {
namespace {

using picbatch::test::TempTree;
using picbatch::test::WorkingDirectoryGuard;

class WadLocationTest : public testing::Test {
  protected:
    WadLocationTest() {
        tree.writeFile("work/doom.wad", "IWAD");
        tree.writeFile("work/Wads/Mine.Wad", "PWAD");
        tree.makeDirectory("empty");
        EXPECT_EQ(chdir((tree.root() / "work").c_str()), 0);
    }

    // The tree's root as a DOS name: C: and the host path with backslashes.
    std::string dosRoot() const {
        std::string name = "C:" + tree.root().string();
        for (char& c : name) {
            if (c == '/') c = '\\';
        }
        return name;
    }

    TempTree tree;
    WorkingDirectoryGuard cwd;
};

TEST_F(WadLocationTest, DoomWadInTheCurrentDirectoryInAnyCase) {
    WadLocation unset = locateWad(nullptr);
    EXPECT_EQ(unset.name, "DOOM.WAD");
    EXPECT_EQ(unset.hostPath, "doom.wad");
    WadLocation empty = locateWad("");
    EXPECT_EQ(empty.name, "DOOM.WAD");
    EXPECT_EQ(empty.hostPath, "doom.wad");
}

TEST_F(WadLocationTest, MissingDoomWadKeepsItsNameForTheOpenToRefuse) {
    ASSERT_EQ(chdir((tree.root() / "empty").c_str()), 0);
    EXPECT_EQ(locateWad(nullptr).hostPath, "DOOM.WAD");
}

TEST_F(WadLocationTest, VariableNamesTheWad) {
    const std::string root = tree.root().string();
    EXPECT_EQ(locateWad("wads/mine.wad").hostPath, "Wads/Mine.Wad");
    EXPECT_EQ(locateWad((root + "/work/WADS/MINE.WAD").c_str()).hostPath,
              root + "/work/Wads/Mine.Wad");
    const std::string dosName = dosRoot() + "\\WORK\\wads\\mine.wad";
    WadLocation wad = locateWad(dosName.c_str());
    EXPECT_EQ(wad.name, dosName);
    EXPECT_EQ(wad.hostPath, root + "/work/Wads/Mine.Wad");
}

TEST_F(WadLocationTest, MissingDirectoryIsAFailureAboutTheWad) {
    try {
        locateWad("nodir\\my.wad");
        ADD_FAILURE() << "a missing directory was accepted";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.file, "nodir\\my.wad");
        EXPECT_STREQ(failure.what(), "no directory nodir");
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
