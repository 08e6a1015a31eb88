// The .DIR format: list data as bytes on disk, the entries they give, and what ends them.

#include <gtest/gtest.h>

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

// The bytes of one list file, the entries they must give and the error that follows the last of
// them. Rows without an ending expect the end of the data.
struct FormatCase {
    std::string name;
    std::string bytes;
    std::vector<std::string> entries;
    ErrorNumber ending = inputPastEndOfFile;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

struct ReadOutcome {
    std::vector<std::string> entries;
    ErrorNumber ending = noError;
};

// Collects entries until a read raises an error or the limit is reached. A failed read adds
// nothing, and an ending of noError means that the limit stopped the loop.
ReadOutcome readUntilError(ListFile& list, std::size_t limit) {
    ReadOutcome outcome;
    try {
        while (outcome.entries.size() < limit) outcome.entries.push_back(readFileItem(list));
    } catch (const RunError& error) {
        outcome.ending = error.number();
    }
    return outcome;
}

// The separator follows the last item as well: two items with a comma give "PIC0,PIC1,". The rows
// built on this also show that a final separator starts no empty entry.
std::string numbered(int count, const std::string& separator) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += "PIC" + std::to_string(i) + separator;
    return bytes;
}

std::vector<std::string> numberedEntries(int count) {
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i) entries.push_back("PIC" + std::to_string(i));
    return entries;
}

std::vector<FormatCase> formatCases() {
    // Kept as strings rather than literals so that the rows below can join them with a plus sign.
    const std::string cr = "\r", lf = "\n", crlf = "\r\n";
    std::vector<FormatCase> cases = {
        {"crLfLines", "PICA" + crlf + "PICB" + crlf, {"PICA", "PICB"}},
        {"emptyLineAndNoFinalLineEnd", "PICA" + crlf + crlf + "PICB", {"PICA", "", "PICB"}},
        {"commaSeparates", "A,B" + crlf, {"A", "B"}},
        {"lineFeedAloneJoins", "A" + lf + "B" + lf, {"AB"}},
        {"carriageReturnAlone", "A" + cr + "B" + cr, {"A", "B"}},
        {"lineFeedsThenOneCarriageReturnDropped", "A\n\n\rB\r\n", {"AB"}},
        {"lineFeedAfterLineEndDropped", "A\r\n\nB", {"A", "B"}},
        {"emptyData", "", {}},
        {"spacesOnly", "     ", {}},
        {"spacesAfterLastEntry", "A" + crlf + "   ", {"A"}},
        {"lineOfSpacesIsEmptyEntry", "A" + crlf + "   " + crlf + "B", {"A", "", "B"}},
        {"quotedKeepsSpaceAndComma", "\"X Y\",Z", {"X Y", "Z"}},
        {"quotedWithComma", "\"A,B\"" + crlf + "C", {"A,B", "C"}},
        {"quotedKeepsLineEnds", "\"A\r\nB\"\r\nC", {"A\r\nB", "C"}},
        {"quotedUnclosedRunsToEnd", "\"A,B", {"A,B"}},
        {"emptyQuoted", "\"\"" + crlf + "B", {"", "B"}},
        {"spacesBeforeCommaAfterQuote", "\"AB\"   ,C", {"AB", "C"}},
        {"textAfterQuoteStartsNextEntry", "\"AB\"CD" + crlf, {"AB", "CD"}},
        {"spacesAroundEntry", "   A B   " + crlf, {"A B"}},
        {"tabBeforeEntry", "\tA" + crlf, {"A"}},
        {"quoteAfterTabIsOrdinary", "\t\"A,B\"" + crlf, {"A", "B\""}},
        {"nulBytesDropped", std::string("A\0B\r\n\0\r\n", 8), {"AB", ""}},
        {"onlyCtrlZ", "\x1A", {}},
        {"ctrlZEndsData", "A" + crlf + "\x1A" + "B" + crlf + "C", {"A"}},
        {"ctrlZInsideEntry",
         "AB\x1A"
         "CD",
         {"AB"}},
        {"lastLineWithoutLineEnd", "A" + crlf + "LAST", {"A", "LAST"}},
        {"thousandEntries", numbered(1000, crlf), numberedEntries(1000)},
        {"commaSeparatedAcrossBlocks", numbered(300, ","), numberedEntries(300)},
    };

    // An entry whose bytes straddle the first block boundary, and one whose CR LF does.
    std::string straddling(510, 'S');
    // "A" and its line end take 3 bytes, so 509 of the S's fill the first 512-byte block and the
    // last one is the first byte of the second.
    cases.push_back(
        {"entrySplitAcrossBlocks", "A" + crlf + straddling + crlf + "B", {"A", straddling, "B"}});
    // 511 C's put the carriage return on the last byte of the first block and its line feed on the
    // first byte of the second. A lost line feed match would spoil the empty entry that follows.
    std::string upToCr(511, 'C');
    cases.push_back({"lineEndSplitAcrossBlocks", upToCr + crlf + crlf + "B", {upToCr, "", "B"}});
    // The data fill the block exactly, so Ctrl-Z is met only after a second read. It ends the
    // entry and hides what follows.
    std::string fullBlock(512, 'F');
    cases.push_back({"ctrlZFirstOfSecondBlock", fullBlock + "\x1A" + "MORE", {fullBlock}});

    // The longest text an entry can have. One more character reaches maxTextLength, and the read
    // then raises illegalFunctionCall instead of giving a shortened entry.
    std::string longest(maxTextLength - 1, 'L');
    cases.push_back({"entryOf32766", longest + crlf + "B", {longest, "B"}});
    cases.push_back({"entryOf32767", longest + "L" + crlf + "B", {}, illegalFunctionCall});
    // The opening quote is gathered too, so it counts.
    cases.push_back({"quotedEntryOf32766", "\"" + longest + "\"" + crlf, {}, illegalFunctionCall});
    return cases;
}

class ListFormatTest : public testing::TestWithParam<FormatCase> {
  protected:
    void SetUp() override { ASSERT_EQ(chdir(tree.root().c_str()), 0); }

    // Destroyed after cwd, being declared first, so the tree outlasts the guard.
    TempTree tree;
    WorkingDirectoryGuard cwd;
};

TEST_P(ListFormatTest, GivesEntriesThenItsEnding) {
    const FormatCase& c = GetParam();
    tree.writeFile("LIST.DIR", c.bytes);
    ListFile list;
    list.open("LIST.DIR");

    // One read more than there are entries: a row with two entries needs the third read to raise
    // its ending. A surplus entry shows up in the comparison, and a reader that never ends is
    // still stopped.
    ReadOutcome outcome = readUntilError(list, c.entries.size() + 1);
    EXPECT_EQ(outcome.entries, c.entries);
    EXPECT_EQ(outcome.ending, c.ending);
    // Rows that end in illegalFunctionCall are left out, since that error concerns one entry and
    // not the end of the data.
    if (c.ending == inputPastEndOfFile) {
        // The end stays: every later read raises it again.
        for (int i = 0; i < 2; ++i) {
            try {
                readFileItem(list);
                ADD_FAILURE() << "read past the end gave an entry";
            } catch (const RunError& error) {
                EXPECT_EQ(error.number(), inputPastEndOfFile);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DirFormat, ListFormatTest, testing::ValuesIn(formatCases()),
                         [](const testing::TestParamInfo<FormatCase>& row) {
                             // Used in the test's name, so row names must be unique and without
                             // spaces or punctuation.
                             return row.param.name;
                         });

}  // namespace
}  // namespace doomtools::picbatch
