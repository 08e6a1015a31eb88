// Small WADs at the edges of the container: what reading, updating and rewriting each must
// give, and that a batch of updates keeps the file near its compact size while a program
// holding an older directory keeps reading the bytes it pointed at.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_tree.hpp"
#include "tests/support/wad_builder.hpp"
#include "tests/wad/wad_snapshot.hpp"
#include "wad/format_error.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {
namespace {

using picbatch::test::TempTree;
using test::snapshotOf;
using test::toBytes;
using test::WadBuilder;
using test::WadSnapshot;

std::string withId(std::string bytes, const char* id) {
    bytes.replace(0, 4, id);
    return bytes;
}

std::string twoLumps() {
    return WadBuilder("PWAD").lump("A", "aaaa").lump("B", "bbbbbbbb").bytes();
}

// Ten lumps over one run of 100 bytes, each from a different start, and a pair sharing theirs.
std::string overlappingLumps() {
    WadBuilder builder("IWAD");
    std::string run;
    for (int i = 0; i < 100; ++i) run += static_cast<char>('0' + i % 64);
    builder.lump("RUN", run);
    for (int i = 1; i < 10; ++i) builder.alias("PART" + std::to_string(i), 0, i * 10, 100 - i * 10);
    builder.deadBytes(50).lump("ONE", "shared").alias("TWO", 10);
    return builder.bytes();
}

struct ContainerCase {
    const char* what;
    std::string bytes;
    const char* refusal;         // what opening says, or nullptr when the file is a WAD
    std::int64_t compactedSize;  // after compaction
};

std::ostream& operator<<(std::ostream& out, const ContainerCase& c) {
    return out << c.what;
}

class ContainerCases : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(ContainerCases, ReadUpdateAndCompact) {
    const ContainerCase& c = GetParam();
    TempTree tree;
    std::string path = tree.writeFile("X.WAD", c.bytes).string();
    if (c.refusal != nullptr) {
        for (bool forUpdate : {false, true}) {
            try {
                WadFile::open(path, forUpdate);
                ADD_FAILURE() << "opened, for update: " << forUpdate;
            } catch (const FormatError& error) {
                EXPECT_EQ(std::string(error.what()), c.refusal);
            }
        }
        EXPECT_THROW(compactWad(path), FormatError);
        EXPECT_EQ(test::readWhole(path), c.bytes);
        EXPECT_EQ(tree.fileNames(), std::set<std::string>{"X.WAD"});
        return;
    }
    WadSnapshot before = snapshotOf(path);
    {
        // An update leaves every byte of the file where it was and adds after its end.
        WadFile wad = WadFile::open(path, true);
        EXPECT_EQ(wad.compactSize(), c.compactedSize);
        wad.insert(wad.entries().size(), "NEW", toBytes("new"));
    }
    std::string updated = test::readWhole(path);
    ASSERT_GE(updated.size(), c.bytes.size());
    EXPECT_TRUE(updated.substr(12, c.bytes.size() - 12) == c.bytes.substr(12));
    EXPECT_EQ(updated.substr(0, 4), c.bytes.substr(0, 4));

    compactWad(path);
    WadSnapshot after = snapshotOf(path);
    EXPECT_EQ(after.id, before.id);
    after.entries.pop_back();
    after.lumps.pop_back();
    EXPECT_EQ(after.lumps, before.lumps);
    for (std::size_t i = 0; i < before.entries.size(); ++i) {
        for (std::size_t j = 0; j < before.entries.size(); ++j) {
            const LumpEntry& a = before.entries[i];
            const LumpEntry& b = before.entries[j];
            bool overlapped = a.size > 0 && b.size > 0 && a.offset < b.offset + b.size &&
                              b.offset < a.offset + a.size;
            if (!overlapped) continue;
            EXPECT_EQ(after.entries[i].offset - after.entries[j].offset,
                      before.entries[i].offset - before.entries[j].offset)
                << "lumps " << i << " and " << j << " overlap differently";
        }
    }
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(path)),
              c.compactedSize + 3 + 16);
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"X.WAD"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContainerCases,
    ::testing::Values(ContainerCase{"another identification", withId(twoLumps(), "ZZZZ"),
                                    "not a WAD: it starts with \"ZZZZ\", not IWAD or PWAD", 0},
                      ContainerCase{"lower-case identification", withId(twoLumps(), "pwad"),
                                    "not a WAD: it starts with \"pwad\", not IWAD or PWAD", 0},
                      ContainerCase{"control bytes in the identification",
                                    withId(twoLumps(), "\x1b[2J"),
                                    "not a WAD: it starts with \"\\x1B[2J\", not IWAD or PWAD", 0},
                      ContainerCase{"unreferenced bytes after the directory",
                                    twoLumps() + "tail of 17 bytes!", nullptr, 12 + 4 + 8 + 32},
                      ContainerCase{"overlapping and shared lumps", overlappingLumps(), nullptr,
                                    12 + 100 + 6 + 16 * 12}),
    [](const auto& row) {
        std::string name = row.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// Inserts, as dmgraph makes them, one WadFile each, into a WAD whose every lump is replaced
// over and over: the file never passes the bound, and a program that opened the WAD first and
// reads at the offsets it read then still finds the first bytes.
TEST(BoundedGrowth, ThreeHundredInsertsStayNearTheCompactSizeAndAnEarlyReaderIsNotFooled) {
    TempTree tree;
    WadBuilder builder("IWAD");
    for (int i = 0; i < 20; ++i) {
        builder.lump("LUMP" + std::to_string(i),
                     std::string(500 + 37 * i, static_cast<char>('a' + i)));
    }
    std::string path = builder.write(tree.file("DOOM.WAD")).string();
    WadSnapshot first = snapshotOf(path);
    int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    std::int64_t largestSeen = 0;
    bool rewritten = false;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("insert " + std::to_string(round));
        std::size_t index = static_cast<std::size_t>(round % 20);
        std::vector<std::uint8_t> data(400 + static_cast<std::size_t>(round % 7) * 90,
                                       static_cast<std::uint8_t>(round));
        std::int64_t compact = 0;
        {
            WadFile wad = WadFile::open(path, true);
            wad.keepNearCompactSize();
            wad.replace(index, data);
            compact = wad.compactSize();
            EXPECT_EQ(wad.fileSize(), static_cast<std::int64_t>(std::filesystem::file_size(path)));
        }
        auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
        if (size < largestSeen) rewritten = true;
        largestSeen = std::max(largestSeen, size);
        ASSERT_LE(size, compact + compact / 4 + static_cast<std::int64_t>(data.size()));
        ASSERT_EQ(snapshotOf(path).lumps[index], test::toText(data));
    }
    EXPECT_TRUE(rewritten) << "the WAD was never rewritten";
    for (std::size_t i = 0; i < first.entries.size(); ++i) {
        std::string read(static_cast<std::size_t>(first.entries[i].size), '\0');
        ASSERT_EQ(::pread(reader, read.data(), read.size(), first.entries[i].offset),
                  static_cast<ssize_t>(read.size()));
        EXPECT_EQ(read, first.lumps[i]) << "entry " << i;
    }
    ::close(reader);
    EXPECT_EQ(tree.fileNames(), std::set<std::string>{"DOOM.WAD"});
}

}  // namespace
}  // namespace doomtools::dmgraph
