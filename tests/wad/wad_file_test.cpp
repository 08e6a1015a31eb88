// Reading a WAD: its directory checked against the file, lookups as the game does them, and
// the flat namespace in every marker form.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cctype>

#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/temp_tree.hpp"
#include "tests/support/wad_builder.hpp"
#include "wad/format_error.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {
namespace {

using picbatch::test::TempTree;
using test::putInt32;
using test::toText;
using test::WadBuilder;

// Builds small WADs byte by byte, writes them to a temporary tree and checks what WadFile makes of
// them. Intact files are compared with what the builder recorded, and damaged ones are made by
// patching 32-bit fields at known offsets and must be refused at open. The layout is a 12-byte
// header with the lump count at 4 and the directory offset at 8, then the lumps, then 16-byte
// entries of offset, size and name. The three tables run one test body per row, so a new case
// usually needs only a new row.
TEST(WadReading, EntriesAndLumpsAsStored) {
    TempTree tree;
    WadBuilder builder("IWAD");
    builder.lump("PLAYPAL", "palette")
        .marker("S_START")
        .lump("VILE[1", "frame one")
        .lump("VILE\\1", "frame two")
        .lump("vile]1", "kept lower case")
        .lump("LONGNAME", "eight bytes, no NUL")
        .marker("S_END");
    std::string path = builder.write(tree.file("DOOM.WAD"));

    WadFile wad = WadFile::open(path, false);
    EXPECT_EQ(wad.id(), "IWAD");
    std::vector<LumpEntry> expected;
    for (const auto& entry : builder.entries()) {
        // The expected entries come from the builder's own record, so the comparison covers
        // offset, size and name of markers as well as lumps.
        expected.push_back({entry.offset, entry.size, LumpName(entry.name)});
    }
    EXPECT_EQ(wad.entries(), expected);
    EXPECT_EQ(toText(wad.read(2)), "frame one");
    EXPECT_EQ(toText(wad.read(4)), "kept lower case");
    // LONGNAME fills all eight bytes of the name field, so a reader that waited for a NUL would
    // run into whatever follows the field.
    EXPECT_EQ(toText(wad.read(5)), "eight bytes, no NUL");
    EXPECT_TRUE(wad.read(1).empty());
}

TEST(WadReading, NameEndsAtItsFirstNul) {
    TempTree tree;
    std::string bytes = WadBuilder().lump("AB", "data").bytes();
    // With one lump the file ends in that lump's directory entry, and the entry ends in its name:
    // 12 + 4 + 16 = 32 bytes, so the name starts at 24.
    std::size_t nameAt = bytes.size() - 8;
    // "AB" and its NUL take bytes 0 to 2 of the field, so the junk goes into bytes 3 to 5 and
    // leaves the terminator in place.
    bytes.replace(nameAt + 3, 3, "xyz");  // after the NUL that ends "AB"
    tree.writeFile("X.WAD", bytes);
    WadFile wad = WadFile::open(tree.file("X.WAD"), true);
    EXPECT_EQ(wad.entries().at(0).name, "AB");
    EXPECT_EQ(wad.find("ab"), 0u);
    // An update writes the name back as it reads, without the bytes after the NUL.
    wad.insert(1, "CD", std::vector<std::uint8_t>{1});
    std::string after = test::readWhole(tree.file("X.WAD"));
    // The insert moves the directory, so its place is read from the header again instead of being
    // reused from the old bytes.
    auto directory = static_cast<std::size_t>(test::int32At(after, 8));
    // Adding 8 skips the offset and size of entry 0. The explicit length of 8 keeps the NULs,
    // which would otherwise end the literal after "AB".
    EXPECT_EQ(after.substr(directory + 8, 8), std::string("AB\0\0\0\0\0\0", 8));
}

// A marker's offset means nothing: freedoom's point at the next lump, others hold anything.
TEST(WadReading, MarkersAreNeverRead) {
    TempTree tree;
    WadBuilder builder;
    // On a lump with bytes in it, either offset would make the open fail, as the damage table
    // shows. Here the entries have size 0, so both the open and the reads must ignore them.
    builder.marker("P_START", -5).lump("WALL", "w").marker("P_END", 0x7fffffff);
    WadFile wad = WadFile::open(builder.write(tree.file("X.WAD")), false);
    ASSERT_EQ(wad.entries().size(), 3u);
    EXPECT_TRUE(wad.read(0).empty());
    EXPECT_TRUE(wad.read(2).empty());
    EXPECT_EQ(toText(wad.read(1)), "w");
}

TEST(WadReading, EmptyDirectory) {
    TempTree tree;
    // A lump count of zero is valid: the open succeeds and a lookup returns an empty optional
    // rather than throwing.
    WadFile wad = WadFile::open(WadBuilder("IWAD").write(tree.file("X.WAD")), false);
    EXPECT_TRUE(wad.entries().empty());
    EXPECT_FALSE(wad.find("PLAYPAL"));
}

// One row of the damage table: the edit is applied in place to the bytes of an intact WAD, and the
// message need only be a part of the error's text.
struct DamagedWad {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;  // part of the FormatError's text
};

// GoogleTest prints a parameter through this operator, so a failing row is reported by its
// description instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const DamagedWad& damaged) {
    return out << damaged.what;
}

class DamagedWads : public ::testing::TestWithParam<DamagedWad> {};

// Entry 0 "FIRST" (4 bytes at 12), entry 1 "SECOND" (6 bytes at 16), directory at 22.
constexpr std::size_t directoryAt = 22;
// An entry is 16 bytes, so this is 38. Within an entry the offset is at +0, the size at +4 and the
// name at +8.
constexpr std::size_t secondEntryAt = directoryAt + 16;

TEST_P(DamagedWads, AreRefusedWithTheirFault) {
    TempTree tree;
    std::string bytes = WadBuilder().lump("FIRST", "1234").lump("SECOND", "567890").bytes();
    // Checked before the damage is done, because the rows patch fixed positions: if the builder
    // laid the file out differently, they would hit the wrong fields.
    ASSERT_EQ(test::int32At(bytes, 8), static_cast<std::int32_t>(directoryAt));
    GetParam().damage(bytes);
    tree.writeFile("BAD.WAD", bytes);
    try {
        WadFile::open(tree.file("BAD.WAD"), false);
        // FAIL returns from the test, so an open that succeeds never reaches the message check.
        FAIL() << "no FormatError";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
            << error.what();
    }
}

// The intact file is 12 + 10 + 2 * 16 = 54 bytes, and several rows sit right at a limit. A header
// of 11 bytes is one short, and SECOND with 39 bytes at offset 16 would end at 55, one past the
// end. A count of 0x7fffffff times 16 does not fit in 32 bits, so the size of the directory has to
// be computed in a wider type to be refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedWads,
    ::testing::Values(
        DamagedWad{"empty file", [](std::string& b) { b.clear(); }, "too short for a WAD"},
        DamagedWad{"short header", [](std::string& b) { b.resize(11); }, "too short for a WAD"},
        DamagedWad{"negative lump count", [](std::string& b) { putInt32(b, 4, -1); },
                   "negative number of lumps"},
        DamagedWad{"negative directory offset", [](std::string& b) { putInt32(b, 8, -16); },
                   "negative directory offset"},
        DamagedWad{"lump count too large for the file",
                   [](std::string& b) { putInt32(b, 4, 0x7fffffff); }, "does not fit"},
        DamagedWad{"directory past the end",
                   [](std::string& b) { putInt32(b, 8, static_cast<std::int32_t>(b.size())); },
                   "does not fit"},
        DamagedWad{"truncated directory", [](std::string& b) { b.resize(b.size() - 5); },
                   "does not fit"},
        DamagedWad{"lump past the end", [](std::string& b) { putInt32(b, secondEntryAt + 4, 39); },
                   "\"SECOND\" (entry 1) of 39 bytes at offset 16 runs past the end"},
        DamagedWad{"lump offset past the end",
                   [](std::string& b) { putInt32(b, secondEntryAt, 1000); }, "past the end"},
        DamagedWad{"offset and size past 2^31 together",
                   [](std::string& b) {
                       // Each value fits a signed 32-bit field, but their sum is 0xffffffe0, which
                       // wraps to -32 in 32 bits and would then look smaller than the file.
                       putInt32(b, secondEntryAt, 0x7ffffff0);
                       putInt32(b, secondEntryAt + 4, 0x7ffffff0);
                   },
                   "past the end"},
        DamagedWad{"negative lump size", [](std::string& b) { putInt32(b, directoryAt + 4, -4); },
                   "\"FIRST\" (entry 0) has a negative size"},
        DamagedWad{"negative lump offset", [](std::string& b) { putInt32(b, directoryAt, -4); },
                   "has a negative offset"},
        DamagedWad{"unprintable name in the message",
                   [](std::string& b) {
                       // Overwrites the F of FIRST. The message must show the byte as an escape,
                       // not put it out raw.
                       b[directoryAt + 8] = '\x01';
                       // The odd name alone is not the fault under test; the negative size makes
                       // the open fail with a message that quotes the name.
                       putInt32(b, directoryAt + 4, -4);
                   },
                   "\"\\x01IRST\""}));

// Thousands of entries, as a game's WAD holds: every one is read, and a fault far down the
// directory is told with its own entry number.
TEST(WadReading, LongDirectoryIsReadWholeAndNumberedThroughout) {
    TempTree tree;
    constexpr int count = 3000;
    WadBuilder builder;
    for (int i = 0; i < count; ++i) builder.lump("L" + std::to_string(i), std::to_string(i));
    std::string bytes = builder.bytes();
    tree.writeFile("LONG.WAD", bytes);
    WadFile wad = WadFile::open(tree.file("LONG.WAD"), false);
    ASSERT_EQ(wad.entries().size(), std::size_t{count});
    // Besides both ends and a middle entry, 511 and 512 lie on either side of byte 8192 of the
    // directory (512 * 16), where a reader working in blocks could slip.
    for (std::size_t index : {std::size_t{0}, std::size_t{511}, std::size_t{512}, std::size_t{1777},
                              std::size_t{count - 1}}) {
        EXPECT_EQ(wad.entries()[index].name, "L" + std::to_string(index));
        EXPECT_EQ(toText(wad.read(index)), std::to_string(index));
    }

    // Entry 2345 starts 37520 bytes into the directory, and its size field is 4 bytes further on.
    std::size_t entryAt = static_cast<std::size_t>(test::int32At(bytes, 8)) + 16 * 2345;
    putInt32(bytes, entryAt + 4, -1);
    tree.writeFile("LONG.WAD", bytes);
    try {
        WadFile::open(tree.file("LONG.WAD"), false);
        FAIL() << "no FormatError";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("\"L2345\" (entry 2345) has a negative size"),
                  std::string::npos)
            << error.what();
    }
}

TEST(WadReading, LumpMayEndAtTheLastByte) {
    TempTree tree;
    std::string bytes = WadBuilder().lump("FIRST", "1234").lump("SECOND", "567890").bytes();
    // The size becomes 54 - 16 = 38, so the lump ends exactly at the end of the file, one byte
    // less than the refused 39. It also covers the directory, which is allowed: only the file's
    // end limits a lump.
    putInt32(bytes, secondEntryAt + 4, static_cast<std::int32_t>(bytes.size() - 16));
    tree.writeFile("X.WAD", bytes);
    EXPECT_EQ(WadFile::open(tree.file("X.WAD"), false).read(1).size(), bytes.size() - 16);
}

TEST(WadOpening, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    TempTree tree;
    tree.makeDirectory("DIR.WAD");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain blocking open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(tree.file("FIFO.WAD").c_str(), 0600), 0);
    EXPECT_THROW(WadFile::open(tree.file("DIR.WAD"), false), FormatError);
    EXPECT_THROW(WadFile::open(tree.file("FIFO.WAD"), false), FormatError);
}

TEST(WadOpening, MissingFileIsASystemError) {
    TempTree tree;
    try {
        WadFile::open(tree.file("NONE.WAD"), false);
        FAIL() << "opened a missing file";
    } catch (const std::system_error& error) {
        // Comparing with std::errc goes through the error condition, so the system's own ENOENT
        // matches.
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

// One row of the lookup table; an empty optional means the name must not be found.
struct Lookup {
    const char* wanted;
    std::optional<std::size_t> found;
};

std::ostream& operator<<(std::ostream& out, const Lookup& lookup) {
    return out << '"' << lookup.wanted << '"';
}

class Lookups : public ::testing::TestWithParam<Lookup> {};

// Each lump holds its own index as text, and the rows expect these indexes. Dup at 4 and DUP at 5
// are the same name once case is ignored, so a lookup of "dup" must give 5.
TEST_P(Lookups, IgnoreCaseAndTakeTheLastMatch) {
    TempTree tree;
    WadBuilder builder;
    builder.lump("TITLEPIC", "0")
        .lump("VILE[1", "1")
        .lump("VILE\\1", "2")
        .lump("VILE]1", "3")
        .lump("Dup", "4")
        .lump("DUP", "5")
        .lump("mixed", "6")
        .lump(
            "\xC1"
            "1",
            "7")
        .lump("@1", "8");
    WadFile wad = WadFile::open(builder.write(tree.file("X.WAD")), false);
    EXPECT_EQ(wad.find(GetParam().wanted), GetParam().found);
}

// TITLE and TITLEPICS check that the whole name counts: a prefix does not match, and nine
// characters must not be cut to eight and so find TITLEPIC. The literals with \xC1 and \xE1 are
// split because a hex escape would otherwise take in the digit 1 as well.
INSTANTIATE_TEST_SUITE_P(
    Table, Lookups,
    ::testing::Values(Lookup{"TITLEPIC", 0}, Lookup{"titlePic", 0}, Lookup{"vile[1", 1},
                      Lookup{"VILE\\1", 2}, Lookup{"Vile]1", 3},
                      // ASCII puts { | } 32 above [ \ ], as a-z above A-Z.
                      Lookup{"VILE{1", std::nullopt}, Lookup{"VILE|1", std::nullopt},
                      Lookup{"VILE}1", std::nullopt}, Lookup{"dup", 5}, Lookup{"MIXED", 6},
                      Lookup{"TITLE", std::nullopt}, Lookup{"TITLEPICS", std::nullopt},
                      Lookup{"NOTHERE", std::nullopt},
                      // Only A-Z have a small form: not a byte past 127, nor ` (just below a).
                      Lookup{"\xC1"
                             "1",
                             7},
                      Lookup{"\xE1"
                             "1",
                             std::nullopt},
                      Lookup{"@1", 8}, Lookup{"`1", std::nullopt}));

// A layout is a list of words: those ending in _START or _END are markers, the others lumps.
struct NamespaceLayout {
    // A word's position in the list is its entry index, so in "F_START A F_END" the closing marker
    // is 2.
    const char* layout;
    // Each lump's namespace in order: s a sprite, f a flat, p a patch, - none.
    const char* spaces;
    // Where a new sprite, flat and patch goes: the closing marker's index, or - for none.
    const char* ends;
};

std::ostream& operator<<(std::ostream& out, const NamespaceLayout& layout) {
    return out << layout.layout;
}

class NamespaceLayouts : public ::testing::TestWithParam<NamespaceLayout> {};

// Takes the word by value because it upper-cases its own copy; the caller still writes the
// original spelling, such as f_start, into the WAD.
bool isMarkerWord(std::string word) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto endsWith = [&](std::string_view end) {
        // The length test must come first: for a word shorter than the ending, the unsigned
        // subtraction would wrap and compare would throw.
        return word.size() >= end.size() &&
               word.compare(word.size() - end.size(), end.size(), end.data()) == 0;
    };
    return endsWith("_START") || endsWith("_END");
}

TEST_P(NamespaceLayouts, FollowOnePairOfMarkersEach) {
    TempTree tree;
    WadBuilder builder;
    std::istringstream words(GetParam().layout);
    for (std::string word; words >> word;) {
        if (isMarkerWord(word)) {
            builder.marker(word);
        } else {
            // The content must not be empty, as the loop below tells lumps from markers by their
            // size.
            builder.lump(word, "lump");
        }
    }
    WadFile wad = WadFile::open(builder.write(tree.file("X.WAD")), false);
    std::string spaces;
    for (std::size_t i = 0; i < wad.entries().size(); ++i) {
        if (wad.entries()[i].size == 0) continue;
        constexpr const char letters[] = "-sfp";
        // The enum value is the index into the letters, so none, sprites, flats and patches must
        // keep the values 0 to 3.
        spaces += letters[static_cast<int>(wad.namespaceOf(i))];
    }
    EXPECT_EQ(spaces, GetParam().spaces);
    std::string ends;
    // This order fixes how the expected ends are written: sprites, flats, patches, even where the
    // patches come before the flats in the file.
    for (WadNamespace space : {WadNamespace::sprites, WadNamespace::flats, WadNamespace::patches}) {
        std::optional<std::size_t> end = wad.namespaceEnd(space);
        // For "PLAYPAL F_START A B F_END C" this builds "- 4 -": no sprites, flats closed by entry
        // 4, no patches.
        ends += (ends.empty() ? "" : " ") + (end ? std::to_string(*end) : "-");
    }
    EXPECT_EQ(ends, GetParam().ends);
    // Lumps outside all markers have no closing marker, so asking for the end of none gives
    // nothing in every layout.
    EXPECT_EQ(wad.namespaceEnd(WadNamespace::none), std::nullopt);
}

// In the row where the later pair wins, A lies between valid markers yet counts as no flat: only
// C, before the FF_END at 6, does. Inner markers such as F1_START neither end the outer namespace
// nor start their own, so the nested row closes at the F_END at 6.
INSTANTIATE_TEST_SUITE_P(
    Table, NamespaceLayouts,
    ::testing::Values(
        NamespaceLayout{"PLAYPAL F_START A B F_END C", "-ff-", "- 4 -"},
        NamespaceLayout{"FF_START A FF_END", "f", "- 2 -"},
        NamespaceLayout{"FF_START A F_END", "f", "- 2 -"},
        NamespaceLayout{"F_START A FF_END", "f", "- 2 -"},
        NamespaceLayout{"f_start A f_end", "f", "- 2 -"},
        NamespaceLayout{"F_START F1_START A F1_END F2_START F2_END F_END B", "f-", "- 6 -"},
        NamespaceLayout{"A B C", "---", "- - -"},
        // The later pair wins, as the game's lookup finds the last F_END.
        NamespaceLayout{"F_START A F_END B FF_START C FF_END", "--f", "- 6 -"},
        // An opening marker after the last closing one opens nothing.
        NamespaceLayout{"F_START A F_END FF_START B", "f-", "- 2 -"},
        NamespaceLayout{"F_START A", "-", "- - -"}, NamespaceLayout{"A F_END", "-", "- - -"},
        NamespaceLayout{"F_END A F_START B", "--", "- - -"},
        // The game's own order of namespaces, each in either spelling.
        NamespaceLayout{"S_START A S_END P_START P1_START B P1_END P_END F_START C F_END", "spf",
                        "2 10 7"},
        NamespaceLayout{"SS_START A S_END PP_START B PP_END FF_START C F_END D", "spf-", "2 8 5"},
        NamespaceLayout{"S_START A SS_END X", "s-", "2 - -"},
        // Markers of one namespace open nothing in another.
        NamespaceLayout{"S_START A F_END", "-", "- - -"}));

}  // namespace
}  // namespace doomtools::dmgraph
