// Finding the tool's file, and the status a shell gives when there is none to start: 126 for
// a file that is there but cannot be run, 127 for none at all. The two are written out here;
// a swap of them would tell the user "not found" about a tool that only lacks its mode.

#include "exec/program_lookup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using test::TempTree;

// A finder's first lookup, which has nothing found before to take again: a search.
ProgramLookup lookUpProgram(const std::string& word, const char* searchPath) {
    ProgramFinder finder;
    return finder.find(word, searchPath);
}

// Directories: "run" holds a runnable tool, "plain" one without the execute bits, "dir" a
// directory of the tool's name, "none" nothing.
class ProgramLookupTest : public ::testing::Test {
  protected:
    ProgramLookupTest() {
        tree.writeFile("run/tool", "#!/bin/sh\n", true);
        tree.writeFile("plain/tool", "#!/bin/sh\n", false);
        tree.makeDirectory("dir/tool");
        tree.makeDirectory("none");
    }
    std::string at(const std::string& relative) const { return tree.file(relative); }
    std::string searchOf(std::initializer_list<const char*> folders) const {
        std::string path;
        for (const char* folder : folders) {
            if (!path.empty()) path += ':';
            path += at(folder);
        }
        return path;
    }

    TempTree tree;
};

TEST_F(ProgramLookupTest, AWordWithASlashIsTheFileItNames) {
    struct Case {
        const char* name;
        const char* file;
        std::optional<std::string> found;  // relative to the tree
        int status;
    };
    const Case cases[] = {
        {"runnable", "run/tool", "run/tool", 0},
        {"without execute bits", "plain/tool", std::nullopt, 126},
        {"a directory", "dir/tool", std::nullopt, 126},
        {"missing", "none/tool", std::nullopt, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A PATH with a runnable tool, which a word with a slash never searches.
        const ProgramLookup lookup = lookUpProgram(at(c.file), searchOf({"run"}).c_str());
        EXPECT_EQ(lookup.path, c.found ? std::optional(at(*c.found)) : std::nullopt);
        EXPECT_EQ(lookup.failureStatus, c.status);
    }
}

TEST_F(ProgramLookupTest, ABareWordIsSearchedInEachDirectoryOfPath) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> path;
        std::optional<std::string> found;
        int status;
    };
    const Case cases[] = {
        {"runnable", {"none", "run"}, "run/tool", 0},
        {"the first runnable wins over one without execute bits", {"plain", "run"}, "run/tool", 0},
        {"found but not runnable", {"none", "plain"}, std::nullopt, 126},
        {"only a directory of that name", {"dir", "none"}, std::nullopt, 126},
        {"missing everywhere", {"none"}, std::nullopt, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramLookup lookup = lookUpProgram("tool", searchOf(c.path).c_str());
        EXPECT_EQ(lookup.path, c.found ? std::optional(at(*c.found)) : std::nullopt);
        EXPECT_EQ(lookup.failureStatus, c.status);
    }
}

TEST_F(ProgramLookupTest, AnEmptyWordIsNotFound) {
    const ProgramLookup lookup = lookUpProgram("", searchOf({"run"}).c_str());
    EXPECT_EQ(lookup.path, std::nullopt);
    EXPECT_EQ(lookup.failureStatus, 127);
}

// The finder of a batch keeps the file it found, but whatever happened on disk between two
// commands is what the second one finds, as a search would: each row changes the tree after
// a first lookup and names what the second must give.
TEST(ProgramFinderTest, SeesWhatChangedOnDiskBetweenCommands) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> firstPath;
        std::optional<std::string> firstFound;
        std::function<void(TempTree&)> between;
        std::initializer_list<const char*> secondPath;
        std::optional<std::string> secondFound;
        int secondStatus;
    };
    namespace fs = std::filesystem;
    const Case cases[] = {
        {"nothing changed",
         {"none", "run"},
         "run/tool",
         [](TempTree&) {},
         {"none", "run"},
         "run/tool",
         0},
        {"the tool removed",
         {"none", "run"},
         "run/tool",
         [](TempTree& t) { fs::remove(t.file("run/tool")); },
         {"none", "run"},
         std::nullopt,
         127},
        {"the tool's execute bits taken",
         {"run"},
         "run/tool",
         [](TempTree& t) { fs::permissions(t.file("run/tool"), fs::perms::owner_read); },
         {"run"},
         std::nullopt,
         126},
        {"the tool replaced by a file that cannot run",
         {"run"},
         "run/tool",
         [](TempTree& t) {
             t.writeFile("run/new", "#!/bin/sh\n", false);
             fs::rename(t.file("run/new"), t.file("run/tool"));
         },
         {"run"},
         std::nullopt,
         126},
        {"the tool replaced by a directory",
         {"run"},
         "run/tool",
         [](TempTree& t) {
             fs::remove(t.file("run/tool"));
             t.makeDirectory("run/tool");
         },
         {"run"},
         std::nullopt,
         126},
        {"a tool put in a directory before it",
         {"none", "run"},
         "run/tool",
         [](TempTree& t) { t.writeFile("none/tool", "#!/bin/sh\n", true); },
         {"none", "run"},
         "none/tool",
         0},
        {"a file before it made runnable",
         {"plain", "run"},
         "run/tool",
         [](TempTree& t) {
             fs::permissions(t.file("plain/tool"), fs::perms::owner_exec, fs::perm_options::add);
         },
         {"plain", "run"},
         "plain/tool",
         0},
        {"a tool that was missing put there",
         {"none"},
         std::nullopt,
         [](TempTree& t) { t.writeFile("none/tool", "#!/bin/sh\n", true); },
         {"none"},
         "none/tool",
         0},
        {"another PATH",
         {"run"},
         "run/tool",
         [](TempTree& t) { t.writeFile("other/tool", "#!/bin/sh\n", true); },
         {"other", "run"},
         "other/tool",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.writeFile("run/tool", "#!/bin/sh\n", true);
        tree.writeFile("plain/tool", "#!/bin/sh\n", false);
        tree.makeDirectory("none");
        const auto searchIn = [&tree](std::initializer_list<const char*> folders) {
            std::string path;
            for (const char* folder : folders)
                path += (path.empty() ? "" : ":") + tree.file(folder);
            return path;
        };
        const auto fileOf = [&tree](const std::optional<std::string>& relative) {
            return relative ? std::optional(tree.file(*relative)) : std::nullopt;
        };
        ProgramFinder finder;
        EXPECT_EQ(finder.find("tool", searchIn(c.firstPath).c_str()).path, fileOf(c.firstFound));
        c.between(tree);
        const ProgramLookup second = finder.find("tool", searchIn(c.secondPath).c_str());
        EXPECT_EQ(second.path, fileOf(c.secondFound));
        EXPECT_EQ(second.failureStatus, c.secondStatus);
        // And again, from what the second lookup kept.
        EXPECT_EQ(finder.find("tool", searchIn(c.secondPath).c_str()).path, fileOf(c.secondFound));
    }
}

// Another word is another program, whatever the last command found.
TEST_F(ProgramLookupTest, TheFinderOfABatchLooksUpAnotherWordAfresh) {
    tree.writeFile("run/other", "#!/bin/sh\n", true);
    ProgramFinder finder;
    const std::string path = searchOf({"run"});
    EXPECT_EQ(finder.find("tool", path.c_str()).path, at("run/tool"));
    EXPECT_EQ(finder.find("other", path.c_str()).path, at("run/other"));
    EXPECT_EQ(finder.find("missing", path.c_str()).failureStatus, 127);
    EXPECT_EQ(finder.find(at("plain/tool"), path.c_str()).failureStatus, 126);
    EXPECT_EQ(finder.find("tool", nullptr).path, std::nullopt);
}

}  // namespace
}  // namespace doomtools::picbatch
