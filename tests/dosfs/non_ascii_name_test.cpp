// Names holding characters beyond ASCII on a tree whose names are UTF-8, as Linux writes them:
// typed in the PC character set or in UTF-8, found through every lookup round, and checked by
// the typed characters rather than by their UTF-8 bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/run_error.hpp"
#include "dosfs/host_file_path.hpp"
#include "dosfs/host_path.hpp"
#include "dosfs/list_file.hpp"
#include "dosfs/read_file_item.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using test::TempTree;
using test::WorkingDirectoryGuard;

// PC codes of the letters used below.
#define E_ACUTE "\x82"
#define CAPITAL_E_ACUTE "\x90"
#define A_GRAVE "\x85"
// Their UTF-8 spellings on the disk.
#define UTF8_E_ACUTE "\xC3\xA9"
#define UTF8_A_GRAVE "\xC3\xA0"

// The current directory is WORK, one level below the root of drive C:.
class NonAsciiTree {
  public:
    NonAsciiTree() {
        tree.writeFile("WORK/caf" UTF8_E_ACUTE "/LIST.DIR", "cafe list\r\n");
        tree.writeFile("WORK/Caf" UTF8_E_ACUTE "LongName/LIST.DIR", "long cafe\r\n");
        tree.writeFile("WORK/r" UTF8_E_ACUTE "sum" UTF8_E_ACUTE ".dir", "resume\r\n");
        tree.writeFile("WORK/" UTF8_E_ACUTE UTF8_E_ACUTE UTF8_E_ACUTE UTF8_E_ACUTE UTF8_E_ACUTE
                           UTF8_E_ACUTE UTF8_E_ACUTE UTF8_E_ACUTE ".DIR",
                       "eight\r\n");
        tree.writeFile("WORK/" UTF8_A_GRAVE ".DIR", "a grave\r\n");
        tree.writeFile("WORK/Pics/caf" UTF8_E_ACUTE ".gif", "");
        EXPECT_EQ(chdir((tree.root() / "WORK").c_str()), 0);
    }

    std::string root() const { return tree.root().string(); }

    TempTree tree;
    WorkingDirectoryGuard cwd;
};

// The first entry of the list the name reaches, or "error N".
std::string listReachedBy(const NonAsciiTree& tree, const std::string& name) {
    ListFile list({}, HostPath(tree.root()));
    try {
        list.open(name);
        return readFileItem(list);
    } catch (const RunError& raised) {
        return "error " + std::to_string(raised.number());
    }
}

struct ListNameCase {
    const char* label;
    std::string typed;
    std::string reached;
};

TEST(NonAsciiListName, ReachesTheUtf8NameOnDisk) {
    const ListNameCase cases[] = {
        {"typed in the PC character set", "caf" E_ACUTE "\\LIST.DIR", "cafe list"},
        {"typed in UTF-8", "caf" UTF8_E_ACUTE "\\LIST.DIR", "cafe list"},
        {"capitals typed", "CAF" CAPITAL_E_ACUTE "\\LIST.DIR", "cafe list"},
        {"from the root", "C:\\WORK\\CAF" CAPITAL_E_ACUTE "\\list.dir", "cafe list"},
        {"file typed in capitals", "R" CAPITAL_E_ACUTE "SUM" CAPITAL_E_ACUTE ".DIR", "resume"},
        {"long directory by its 8.3 cut", "CAF" CAPITAL_E_ACUTE "LONG.NAM\\LIST.DIR", "long cafe"},
        {"long directory cut in lower case", "caf" E_ACUTE "long.nam\\LIST.DIR", "long cafe"},
        // Eight typed characters before the dot, sixteen bytes on the disk: the checks count
        // what was typed.
        {"eight characters before the dot",
         E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE ".DIR", "eight"},
        {"nine characters before the dot",
         E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE ".DIR",
         "error 64"},
        {"accent without a capital is matched as it is", A_GRAVE ".dir", "a grave"},
        {"other accented letter", "a.DIR", "error 53"},
        {"other accent", "caf" A_GRAVE "\\LIST.DIR", "error 76"},
    };
    NonAsciiTree tree;
    for (const ListNameCase& c : cases) {
        EXPECT_EQ(listReachedBy(tree, c.typed), c.reached) << c.label;
    }
}

struct FileNameCase {
    const char* label;
    std::string typed;
    std::string hostPath;
};

TEST(NonAsciiFileName, GivesTheUtf8HostPath) {
    const FileNameCase cases[] = {
        {"existing file typed in the PC character set", "pics\\CAF" CAPITAL_E_ACUTE ".GIF",
         "Pics/caf" UTF8_E_ACUTE ".gif"},
        {"existing file typed in UTF-8", "Pics/caf" UTF8_E_ACUTE ".gif",
         "Pics/caf" UTF8_E_ACUTE ".gif"},
        {"new file in a typed directory", "CAF" CAPITAL_E_ACUTE "\\n" E_ACUTE ".ppm",
         "caf" UTF8_E_ACUTE "/n" UTF8_E_ACUTE ".ppm"},
        {"directory by its 8.3 cut", "caf" E_ACUTE "long.nam/X.GIF",
         "Caf" UTF8_E_ACUTE "LongName/X.GIF"},
    };
    NonAsciiTree tree;
    for (const FileNameCase& c : cases) {
        EXPECT_EQ(hostPathFor(c.typed, tree.root()), c.hostPath) << c.label;
    }
}

}  // namespace
}  // namespace doomtools::picbatch
