// scripts/run.sh as a user meets it on a terminal: where it starts picbatch, and what it says
// first when the directory has no WAD for dmgraph. The script runs from a copy of the checkout
// whose build is a stand-in: a picbatch that notes where and how it was started.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pty_program.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

class RunScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tree.makeDirectory("checkout/scripts");
        for (const char* script : {"run.sh", "packages.sh"}) {
            std::filesystem::copy_file(
                std::filesystem::path(PICBATCH_SOURCE_DIR) / "scripts" / script,
                tree.root() / "checkout/scripts" / script);
        }
        // Up to date as far as ninja can tell, so that the script builds nothing.
        tree.writeFile("checkout/build/build.ninja",
                       "build picbatch: phony\nbuild dmgraph: phony\n");
        tree.writeFile("checkout/build/picbatch",
                       "#!/bin/sh\n"
                       "{ pwd; echo \"DMGRAPH_WAD=${DMGRAPH_WAD-unset}\"; echo \"$*\"; } > "
                       "\"$RUN_RECORD\"\n",
                       true);
        tree.writeFile("checkout/build/dmgraph", "#!/bin/sh\n", true);
    }

    // Runs the script in `directory` (relative to the tree) with the arguments, sends the keys
    // once it waits for one, and returns its exit status.
    std::optional<int> run(const std::string& directory, std::vector<std::string> arguments,
                           const std::vector<std::string>& environment, const char* keys) {
        PtyProgram::Options options;
        options.arguments = {"bash", checkout() + "/scripts/run.sh"};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.environment = environment;
        options.environment.push_back("RUN_RECORD=" + tree.file("record"));
        options.environment.push_back("TERM=xterm-256color");
        options.unset = {"DMGRAPH_WAD", "COMSPEC"};
        options.workingDirectory = (tree.root() / directory).string();
        program = std::make_unique<PtyProgram>(options);
        if (keys != nullptr) {
            EXPECT_TRUE(program->waitForScreenText("or Esc to stop.", 60s)) << shown();
            program->send(keys);
        }
        return program->waitForExit(60s);
    }
    std::string checkout() const { return (tree.root() / "checkout").string(); }
    // All the script wrote, its long lines whole.
    std::string shown() const { return program ? program->output() : ""; }
    // What the stand-in picbatch noted: where it started, DMGRAPH_WAD, its arguments.
    std::string record() const {
        return std::filesystem::exists(tree.root() / "record") ? tree.readFile("record") : "";
    }

    TempTree tree;
    std::unique_ptr<PtyProgram> program;
};

// Elsewhere than the checkout picbatch starts where it is called, never in the demo: without
// a WAD it says so before the screen opens and waits for a key, Esc alone stopping.
TEST_F(RunScriptTest, StartsWhereItIsCalledAndWarnsOfNoWad) {
    struct Case {
        const char* name;
        std::vector<std::string> files;        // in the directory "mod"
        std::vector<std::string> environment;  // beside the unset DMGRAPH_WAD
        const char* keys;                      // null: no key is asked for
        std::vector<std::string> said;         // on the screen
        int status;
        bool started;
    };
    const std::string script = checkout() + "/scripts/run.sh";
    const std::string noWad = "run.sh: no DOOM.WAD in " + tree.file("mod") +
                              " and DMGRAPH_WAD is not set: dmgraph finds no WAD here.";
    const Case cases[] = {
        {"another WAD, a key",
         {"MYMOD.WAD", "Other.wad", "notes.txt"},
         {},
         " ",
         {noWad, "run.sh: WAD files here: MYMOD.WAD Other.wad",
          "run.sh: to work on MYMOD.WAD, start with",
          "    DMGRAPH_WAD=MYMOD.WAD bash " + script + " --png"},
         0,
         true},
        {"another WAD, Esc",
         {"MYMOD.WAD"},
         {},
         "\x1b",
         {noWad, "run.sh: stopped; picbatch was not started."},
         1,
         false},
        {"another WAD, a cursor key", {"MYMOD.WAD"}, {}, "\x1b[A", {noWad}, 0, true},
        {"no WAD at all",
         {"notes.txt"},
         {},
         "\r",
         {noWad, "run.sh: no WAD file here either; name one with DMGRAPH_WAD=/path/to/DOOM.WAD."},
         0,
         true},
        {"a DOOM.WAD in any case", {"doom.wad"}, {}, nullptr, {}, 0, true},
        {"DMGRAPH_WAD set", {"MYMOD.WAD"}, {"DMGRAPH_WAD=MYMOD.WAD"}, nullptr, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(tree.root() / "mod");
        std::filesystem::remove(tree.root() / "record");
        tree.makeDirectory("mod");
        for (const std::string& file : c.files) tree.writeFile("mod/" + file, "");
        EXPECT_EQ(run("mod", {"--png"}, c.environment, c.keys), c.status) << shown();
        for (const std::string& text : c.said) {
            EXPECT_NE(shown().find(text), std::string::npos) << text << "\n" << shown();
        }
        if (c.keys == nullptr) {
            EXPECT_EQ(shown().find("run.sh: "), std::string::npos) << shown();
        }
        const std::string wad = c.environment.empty() ? "unset" : "MYMOD.WAD";
        EXPECT_EQ(record(),
                  c.started ? tree.file("mod") + "\nDMGRAPH_WAD=" + wad + "\n--png\n" : "");
        EXPECT_FALSE(std::filesystem::exists(tree.root() / "checkout/build/demo"));
    }
}

// In the checkout itself, as the README's first command is given, the demo is made and
// picbatch starts in it.
TEST_F(RunScriptTest, InTheCheckoutStartsTheDemo) {
    if (!std::filesystem::exists("/usr/share/games/doom/freedoom2.wad")) {
        GTEST_SKIP() << "Debian's freedoom package is not installed";
    }
    EXPECT_EQ(run("checkout", {}, {}, nullptr), 0) << shown();
    const std::string demo = checkout() + "/build/demo";
    EXPECT_EQ(record(), demo + "\nDMGRAPH_WAD=unset\n\n");
    EXPECT_EQ(tree.readFile("checkout/build/demo/WAD.DIR"),
              "TITLEPIC\r\nSTBAR\r\nFLOOR0_1\r\nTROOA1\r\nVILE[1\r\n");
    EXPECT_EQ(std::filesystem::file_size(demo + "/DOOM.WAD"),
              std::filesystem::file_size("/usr/share/games/doom/freedoom2.wad"));
    EXPECT_NE(shown().find("run.sh: no DOOM.WAD in " + checkout() + "; starting in " + demo),
              std::string::npos)
        << shown();
}

}  // namespace
}  // namespace doomtools::picbatch
