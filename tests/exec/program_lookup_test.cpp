// Finding the tool's file, and the status a shell gives when there is none to start: 126 for
// a file that is there but cannot be run, 127 for none at all. The two are written out here;
// a swap of them would tell the user "not found" about a tool that only lacks its mode.

#include "exec/program_lookup.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using test::TempTree;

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

}  // namespace
}  // namespace doomtools::picbatch
