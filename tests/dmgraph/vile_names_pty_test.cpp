// The arch-vile's frames of freedoom2.wad, whose names hold [, \ and ], through both programs
// as a user drives them: a list made by the built dmgraph, picbatch on a pseudo-terminal
// extracting every entry into a picture directory and inserting each back with the built
// dmgraph found on PATH, and the WAD byte for byte as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/dmgraph/picbatch_session.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::dmgraph {
namespace {

using namespace std::chrono_literals;
using picbatch::test::modePrompt;
using picbatch::test::PtyProgram;

constexpr const char* freedoomWad = "/usr/share/games/doom/freedoom2.wad";
// A run of all the entries, a tool started for each, under the sanitizers too.
constexpr auto runTimeout = 180s;

// The entries of a list file with CR LF line ends and no quoted entry.
std::vector<std::string> entriesOf(const std::string& list) {
    std::vector<std::string> entries;
    for (std::size_t at = 0, end; (end = list.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
        entries.push_back(list.substr(at, end - at));
    }
    return entries;
}

class VileNamesPtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(freedoomWad)) {
            GTEST_SKIP() << freedoomWad << " is absent: install Debian's freedoom package";
        }
        std::filesystem::copy_file(freedoomWad, tree.root() / "FREEDOOM2.WAD");
        tree.makeDirectory("pics");
    }

    // The list a user makes for picbatch, written by the built tool as a user would run it.
    std::vector<std::string> makeList() {
        const std::string command = "cd '" + tree.root().string() +
                                    "' && DMGRAPH_WAD=FREEDOOM2.WAD " DMGRAPH_BINARY
                                    " --list 'VILE*' "
                                    "> WAD.DIR 2> list.err";
        EXPECT_EQ(std::system(command.c_str()), 0) << tree.readFile("list.err");
        EXPECT_EQ(tree.readFile("list.err"), "");
        return entriesOf(tree.readFile("WAD.DIR"));
    }

    void start() {
        program = test::startPicbatchSession(tree.root().string(), {"DMGRAPH_WAD=FREEDOOM2.WAD"});
        ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
    }

    bool screenHas(const std::string& text, std::chrono::milliseconds timeout) {
        return program->waitForScreenText(text, timeout);
    }

    picbatch::test::TempTree tree;
    std::unique_ptr<PtyProgram> program;
};

TEST_F(VileNamesPtyTest, EveryFrameGoesOutThroughPicbatchAndBackByteForByte) {
    const std::vector<std::string> names = makeList();
    ASSERT_EQ(names.size(), 145u);
    std::set<std::string> files;
    for (const std::string& name : names) {
        EXPECT_EQ(name.find('\\'), std::string::npos) << name;
        files.insert(name + ".GIF");
    }
    for (const char* name : {"VILE[1", "VILE^1", "VILE]1", "VILE^8"}) {
        EXPECT_TRUE(files.contains(std::string(name) + ".GIF")) << name;
    }
    const std::string count = " 145  GIF images";

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(test::answerQuestions(*program, {{"(E)xtracting or (I)nserting?", "E"},
                                                 {"Image destination directory", "pics\r"},
                                                 {"Location and name of .DIR file", "\r"},
                                                 {"file format?", "g"},
                                                 {"black backround (Y/N)?", "n"}}));
    ASSERT_TRUE(screenHas(count + " created.", runTimeout)) << program->screenText();
    EXPECT_TRUE(screenHas(" 145  images worked with.", 1s)) << program->screenText();
    EXPECT_TRUE(screenHas("Writing pics\\" + names.back() + ".GIF!", 1s)) << program->screenText();
    EXPECT_EQ(program->screenText().find("failed"), std::string::npos) << program->screenText();
    EXPECT_EQ(tree.fileNames("pics"), files);

    ASSERT_TRUE(program->waitForText(9, modePrompt, 30s)) << program->screenText();
    ASSERT_TRUE(test::answerQuestions(*program, {{"(E)xtracting or (I)nserting?", "I"},
                                                 {"Image source directory", "pics\r"},
                                                 {"Location and name of .DIR file", "\r"},
                                                 {"file format?", "g"}}));
    ASSERT_TRUE(screenHas(count + " inserted.", runTimeout)) << program->screenText();
    // The result line names DOOM.WAD whichever WAD the tool was given.
    EXPECT_TRUE(screenHas("Image " + names.back() + ".GIF inserted into DOOM.WAD.", 1s))
        << program->screenText();
    EXPECT_EQ(program->screenText().find("failed"), std::string::npos) << program->screenText();

    ASSERT_TRUE(program->waitForText(9, modePrompt, 30s)) << program->screenText();
    program->send("\x1b");
    EXPECT_EQ(program->waitForExit(), 0);
    EXPECT_EQ(test::lumpsOf(tree.file("FREEDOOM2.WAD")), test::lumpsOf(freedoomWad));
}

}  // namespace
}  // namespace doomtools::dmgraph
