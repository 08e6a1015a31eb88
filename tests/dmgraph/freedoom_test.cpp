// Every picture and flat of Debian's freedoom1.wad and freedoom2.wad goes out as PPM and as GIF
// and back in byte for byte: the same colours at the same indices, a colour the palette holds
// twice included, and the same offsets. Each lump makes the trip alone in a small WAD that
// holds it, the palette and, for a flat, the flat markers, so that no insert grows one big
// file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "dmgraph/run.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/palette.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::freedoomWad;
using test::Lump;

constexpr int reportedFailures = 10;

// The problem of one step, or empty when it went well.
std::string runQuietly(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    int status = runDmgraph(arguments, nullptr, out, err);
    if (status == 0 && out.str().empty() && err.str().empty()) return "";
    return arguments[1] + " gave status " + std::to_string(status) + ": " + err.str();
}

IndexedPicture decodeAs(LumpKind kind, const Bytes& data) {
    return kind == LumpKind::flat ? decodeFlat(data) : decodePicture(data);
}

// The problem with one lump's trip through the file, or empty when the small WAD came back
// byte for byte. A lump that differs is told by what an eye would see first.
std::string tripProblem(const std::vector<Lump>& smallWad, std::size_t lumpIndex, LumpKind kind,
                        const Palette& palette, const std::string& file) {
    {
        std::string bytes = test::wadBytes(smallWad);
        std::ofstream("DOOM.WAD", std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string& name = smallWad[lumpIndex].name;
    for (const char* step : {"-e", "-s"}) {
        std::string problem = runQuietly({name, step, file});
        if (!problem.empty()) return problem;
    }
    std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    if (after == smallWad) return "";
    if (after.size() != smallWad.size()) return "the WAD has other entries";
    IndexedPicture old = decodeAs(kind, smallWad[lumpIndex].data);
    IndexedPicture now = decodeAs(kind, after[lumpIndex].data);
    if (test::coloursOf(now, palette) != test::coloursOf(old, palette)) return "colours differ";
    if (now.leftOffset != old.leftOffset || now.topOffset != old.topOffset) {
        return "offsets differ";
    }
    if (now.pixels != old.pixels) return "the same colours at other indices";
    return "the same picture in other bytes";
}

struct FreedoomWad {
    const char* path;
    std::vector<const char*> someLumps;  // pictures and flats of each kind, which must trip
};

void PrintTo(const FreedoomWad& wad, std::ostream* out) {
    *out << wad.path;
}

// DUMMY2 is a flat all of 247, the second black; WIURH0 a fully transparent 1 x 1 picture.
const FreedoomWad freedoomWads[] = {
    {"/usr/share/games/doom/freedoom1.wad",
     {"TITLEPIC", "HELP1", "STBAR", "TROOA1", "WIURH0", "FLOOR0_1", "F_SKY1", "DUMMY2"}},
    {"/usr/share/games/doom/freedoom2.wad",
     {"TITLEPIC", "STBAR", "TROOA1", "VILE\\1", "FLOOR0_1", "F_SKY1", "DUMMY2"}},
};

class FreedoomTrip : public testing::TestWithParam<FreedoomWad> {};

TEST_P(FreedoomTrip, EveryPictureAndFlatComesBackByteForByteThroughPpmAndGif) {
    const FreedoomWad& wad = GetParam();
    if (!std::filesystem::exists(wad.path)) {
        GTEST_SKIP() << wad.path
                     << " is absent: install Debian's freedoom package (apt-get install freedoom)";
    }
    WadFile source = WadFile::open(wad.path, false);
    const Bytes playpal = source.read(*source.find("PLAYPAL"));
    const Palette palette = firstPalette(playpal);
    picbatch::test::TempTree tree;
    picbatch::test::WorkingDirectoryGuard cwd;
    ASSERT_EQ(chdir(tree.root().c_str()), 0);

    // Every lump makes its trips, so that the count of those that came back is the whole WAD's
    // however many fail; only the first failures are told.
    int failures = 0;
    std::size_t trips = 0;
    std::size_t identical = 0;
    std::set<std::string> tripped;
    for (std::size_t i = 0; i < source.entries().size(); ++i) {
        if (source.entries()[i].size == 0) continue;
        Bytes data = source.read(i);
        bool flat = source.isFlat(i);
        bool picture = isPictureLump(data);
        if (!picture && !(flat && data.size() == 4096)) continue;
        LumpKind kind = picture ? LumpKind::picture : LumpKind::flat;

        std::vector<Lump> smallWad{{"PLAYPAL", playpal}};
        if (flat) smallWad.push_back({"F_START", {}});
        smallWad.push_back({source.entries()[i].name, data});
        if (flat) smallWad.push_back({"F_END", {}});
        bool cameBack = true;
        for (const char* file : {"LUMP.PPM", "LUMP.GIF"}) {
            std::string problem = tripProblem(smallWad, flat ? 2 : 1, kind, palette, file);
            if (problem.empty()) continue;
            cameBack = false;
            if (++failures <= reportedFailures) {
                ADD_FAILURE() << source.entries()[i].name.view() << " through " << file << ": "
                              << problem;
            }
        }
        ++trips;
        if (cameBack) ++identical;
        tripped.insert(source.entries()[i].name);
    }
    std::cout << wad.path << ": " << identical << " of " << trips
              << " pictures and flats came back byte for byte through PPM and GIF\n";
    EXPECT_EQ(failures, 0) << failures << " trips failed";
    // A wrong idea of which lumps are pictures would test little and pass.
    for (const char* name : wad.someLumps) {
        EXPECT_TRUE(tripped.contains(name)) << name << " made no trip";
    }
}

INSTANTIATE_TEST_SUITE_P(Freedoom, FreedoomTrip, testing::ValuesIn(freedoomWads),
                         [](const testing::TestParamInfo<FreedoomWad>& row) {
                             return row.index == 0 ? "freedoom1" : "freedoom2";
                         });

// Pictures (TITLEPIC with no offsets, sprites with theirs, a status bar), a flat and a sprite
// with [ in its name go out as PNG and back into a copy of the whole WAD, which then holds
// every lump byte for byte as before: the colours, the holes and the grAb's offsets all
// survive, and a replaced lump is encoded as the game's own tools encoded it.
TEST(Freedoom, PicturesComeBackFromPngByteForByte) {
    ASSERT_TRUE(std::filesystem::exists(freedoomWad))
        << freedoomWad << " is absent: scripts/packages.sh installs Debian's freedoom package";
    picbatch::test::TempTree tree;
    picbatch::test::WorkingDirectoryGuard cwd;
    ASSERT_EQ(chdir(tree.root().c_str()), 0);
    std::filesystem::copy_file(freedoomWad, "DOOM.WAD");
    for (const char* name : {"TITLEPIC", "TROOA1", "POSSA2A8", "STBAR", "FLOOR0_1", "VILE[1"}) {
        const std::string file = std::string(name) + ".PNG";
        for (const char* step : {"-e", "-s"}) {
            EXPECT_EQ(runQuietly({name, step, file}), "") << name;
        }
    }
    EXPECT_EQ(test::lumpsOf("DOOM.WAD"), test::lumpsOf(freedoomWad));
}

}  // namespace
}  // namespace doomtools::dmgraph
