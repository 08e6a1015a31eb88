// Which file a picture path names when files matching it in different rounds are all present:
// a directory exactly as typed wins over one matching in any case, and that over one whose
// 8.3 form matches; the file itself exactly as typed wins over one matching in any case, and
// is never found by its 8.3 form. Extracting and inserting find the same file.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::ToolTree;

// One spelling for each round of the directory "LONGDIRE.CTO" and of the file "t.gif".
const std::vector<std::string> allDirectories{"LONGDIRE.CTO", "longdire.cto", "LongDirectoryName"};
const std::vector<std::string> fileNames{"t.gif", "T.GIF", "TitlePicture.gif"};

struct RoundCase {
    std::string label;
    std::vector<std::string> directories;  // those present, each with every file of fileNames
    std::string typed;
    std::string found;    // the file read by an insert and replaced by an extract; empty: none
    std::string created;  // the file an extract creates when none is found
};

void PrintTo(const RoundCase& c, std::ostream* out) {
    *out << c.label;
}

const RoundCase roundCases[] = {
    {"exactDirectoryAndExactFile", allDirectories, "LONGDIRE.CTO/t.gif", "LONGDIRE.CTO/t.gif", ""},
    {"exactDirectoryOverAnyCaseThatSortsFirst", allDirectories, "longdire.cto/t.gif",
     "longdire.cto/t.gif", ""},
    {"exactFileOverAnyCase", allDirectories, "LONGDIRE.CTO\\T.GIF", "LONGDIRE.CTO/T.GIF", ""},
    {"anyCaseFileWhenNoneIsExact", allDirectories, "LONGDIRE.CTO/T.gif", "LONGDIRE.CTO/T.GIF", ""},
    {"anyCaseDirectoryOverTheShortForm",
     {"longdire.cto", "LongDirectoryName"},
     "LONGDIRE.CTO/t.gif",
     "longdire.cto/t.gif",
     ""},
    {"shortFormDirectoryLast",
     {"LongDirectoryName"},
     "LONGDIRE.CTO/t.gif",
     "LongDirectoryName/t.gif",
     ""},
    {"fileNeverByItsShortForm", allDirectories, "LONGDIRE.CTO/TITLEPIC.GIF", "",
     "LONGDIRE.CTO/TITLEPIC.GIF"},
};

// A distinct colour for each file of the tree, so that a lump tells which file it came from.
std::map<std::string, std::uint8_t> treeIndices(const std::vector<std::string>& directories) {
    std::map<std::string, std::uint8_t> indices;
    std::uint8_t next = 10;
    for (const std::string& directory : directories) {
        for (const std::string& file : fileNames) indices[directory + "/" + file] = next++;
    }
    return indices;
}

std::string gifOfIndex(std::uint8_t index) {
    PalettedPicture gif{1, 1, {index}, test::twinPalette(), {}};
    Bytes bytes = writeGif(gif);
    return {bytes.begin(), bytes.end()};
}

class PicturePathRoundsTest : public testing::TestWithParam<RoundCase> {
  protected:
    void build(const RoundCase& c) {
        for (const auto& [path, index] : treeIndices(c.directories)) {
            tool.tree.writeFile(path, gifOfIndex(index));
        }
    }
    ToolTree tool;
};

TEST_P(PicturePathRoundsTest, InsertReadsTheFileOfTheEarliestRound) {
    const RoundCase& c = GetParam();
    build(c);
    test::RunResult result = tool.run({"HOLED", "-s", c.typed});
    if (c.found.empty()) {
        EXPECT_EQ(result.status, 1) << result.err;
        return;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<test::Lump> lumps = test::lumpsOf((tool.tree.root() / "DOOM.WAD").string());
    auto holed = std::find_if(lumps.begin(), lumps.end(),
                              [](const test::Lump& lump) { return lump.name == "HOLED"; });
    ASSERT_NE(holed, lumps.end());
    IndexedPicture picture = decodePicture(holed->data);
    ASSERT_EQ(picture.pixels.size(), 1u);
    EXPECT_EQ(picture.pixels[0], treeIndices(c.directories).at(c.found));
}

TEST_P(PicturePathRoundsTest, ExtractReplacesTheFileOfTheEarliestRound) {
    const RoundCase& c = GetParam();
    build(c);
    ASSERT_EQ(tool.run({"HOLED", "-e", c.typed}).status, 0);
    const std::string written = c.found.empty() ? c.created : c.found;
    Bytes bytes;
    for (char byte : tool.tree.readFile(written)) bytes.push_back(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(readGif(bytes).width, test::holedPicture().width) << written;
    for (const auto& [path, index] : treeIndices(c.directories)) {
        if (path != written) {
            EXPECT_EQ(tool.tree.readFile(path), gifOfIndex(index)) << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, PicturePathRoundsTest, testing::ValuesIn(roundCases),
                         [](const testing::TestParamInfo<RoundCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
