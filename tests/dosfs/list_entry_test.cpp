// Entries written for the list reader: the bytes chosen for a text, and that a list file of
// them reads back as the texts, each one entry.

#include "dosfs/read_file_item.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/run_error.hpp"
#include "dosfs/list_file.hpp"
#include "dosfs/read_file_item.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using test::TempTree;
using test::WorkingDirectoryGuard;

struct EntryCase {
    std::string label;
    std::string text;
    std::optional<std::string> entry;  // none: no spelling reads back as the text
};

void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.label;
}

const EntryCase entryCases[] = {
    {"plain", "TROOA1", "TROOA1"},
    {"bracketsAndBackslash", "VILE[\\]1", "VILE[\\]1"},
    {"comma", "A,B", "\"A,B\""},
    {"commaLast", "AB,", "\"AB,\""},
    {"quoteInside", "A\"B", "A\"B"},
    {"quoteLast", "AB\"", "AB\""},
    {"quoteFirst", "\"AB", std::nullopt},
    {"quoteAndComma", "A\"B,C", std::nullopt},
    {"leadingSpace", " AB", "\" AB\""},
    {"trailingSpace", "AB ", "\"AB \""},
    {"spaceInside", "A B", "A B"},
    {"leadingTab", "\tAB", "\"\tAB\""},
    {"trailingTab", "AB\t", "AB\t"},
    {"carriageReturn", "A\rB", "\"A\rB\""},
    {"lineFeed", "A\nB", "\"A\nB\""},
    {"ctrlZ",
     "A\x1A"
     "B",
     std::nullopt},
    {"nul", std::string("A\0B", 3), std::nullopt},
    {"otherControl",
     "A\x1B"
     "B",
     "A\x1B"
     "B"},
    {"highByte", "CAF\x90", "CAF\x90"},
};

class ListEntryTest : public testing::TestWithParam<EntryCase> {
  protected:
    void SetUp() override { ASSERT_EQ(chdir(tree.root().c_str()), 0); }

    TempTree tree;
    WorkingDirectoryGuard cwd;
};

TEST_P(ListEntryTest, IsWrittenSoThatTheListReaderGivesItBack) {
    const EntryCase& c = GetParam();
    std::optional<std::string> entry = listEntryFor(c.text);
    ASSERT_EQ(entry, c.entry);
    if (!entry) return;

    // Between two other entries, so that a written entry that runs into its neighbours or
    // splits in two shows.
    tree.writeFile("LIST.DIR", "BEFORE\r\n" + *entry + "\r\nAFTER\r\n");
    ListFile list;
    list.open("LIST.DIR");
    std::vector<std::string> read;
    try {
        for (int i = 0; i < 4; ++i) read.push_back(readFileItem(list));
    } catch (const RunError& error) {
        EXPECT_EQ(error.number(), inputPastEndOfFile);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"BEFORE", c.text, "AFTER"}));
}

INSTANTIATE_TEST_SUITE_P(Texts, ListEntryTest, testing::ValuesIn(entryCases),
                         [](const testing::TestParamInfo<EntryCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::picbatch
