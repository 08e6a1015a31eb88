// Where a new lump goes and what it becomes; what a replaced one keeps.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "dmgraph/lump_kind_choice.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/support/png_builder.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::Lump;
using test::ppmOf;
using test::ToolTree;

// The lumps before and after an insert: the old ones unchanged, and in their order.
void expectOldLumpsKept(const std::vector<Lump>& before, const std::vector<Lump>& after,
                        std::size_t added) {
    ASSERT_EQ(after.size(), before.size() + 1);
    for (std::size_t i = 0, j = 0; i < after.size(); ++i) {
        if (i == added) continue;
        EXPECT_EQ(after[i], before[j]) << "entry " << i;
        ++j;
    }
}

TEST(Insert, NewPictureGoesLastWithZeroOffsetsAndAnUpperCaseName) {
    ToolTree tool;
    tool.tree.writeFile("NEW.PPM", ppmOf(3, 2, {-1, 5, 6, 247, 7, -1}));
    const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");
    test::RunResult result = tool.run({"newpic", "-s", "NEW.PPM"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "NEWPIC is new to DOOM.WAD: added as a graphic\n");

    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    expectOldLumpsKept(before, after, before.size());
    EXPECT_EQ(after.back().name, "NEWPIC");
    IndexedPicture picture = decodePicture(after.back().data);
    // The second black, 247, comes back as the first: colours are kept, not indices.
    EXPECT_EQ(picture, (IndexedPicture{3, 2, 0, 0, {-1, 5, 6, 0, 7, -1}}));
}

// The lump replaced is the one extracting finds under the name (as typed, else with each ^ read
// as \); a name that finds none is a new lump, named as typed.
TEST(Insert, NameReplacesTheLumpExtractingFindsElseAddsOneAsTyped) {
    struct NameCase {
        const char* typed;
        std::size_t entry;  // in caretNamedLumps(), or past them for a new lump
        const char* stored;
    };
    const NameCase cases[] = {
        {"VILE^1", 1, "VILE\\1"},
        {"PAIR^1", 3, "PAIR^1"},
        {"A^B^C", 5, "A\\B\\C"},
        {"new^1", 7, "NEW^1"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ToolTree tool;
        const std::vector<Lump> before = test::caretNamedLumps();
        tool.tree.writeFile("DOOM.WAD", test::wadBytes(before));
        tool.tree.writeFile("IN.PPM", ppmOf(2, 1, {3, 4}));
        test::RunResult result = tool.run({c.typed, "-s", "IN.PPM"});
        ASSERT_EQ(result.status, 0) << result.err;

        const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
        ASSERT_EQ(after.size(), std::max(before.size(), c.entry + 1));
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i != c.entry) {
                EXPECT_EQ(after[i], before[i]) << "entry " << i;
            }
        }
        EXPECT_EQ(after[c.entry].name, c.stored);
        EXPECT_EQ(decodePicture(after[c.entry].data).pixels, (std::vector<std::int16_t>{3, 4}));
    }
}

// A black picture over each kind of lump: where the lump had the second black, 247, it keeps
// it; everywhere else black is the first, 0. A picture of another shape keeps nothing, though
// it has as many pixels.
TEST(Insert, ReplacedLumpKeepsItsTwinIndexWhereThePixelKeepsItsColour) {
    struct TwinCase {
        const char* lumpName;
        std::size_t entry;  // in fixtureLumps()
        LumpKind kind;
        int width;
        int height;
        bool sameShape;
    };
    const TwinCase cases[] = {
        {"HOLED", 1, LumpKind::picture, 6, 9, true},
        {"HOLED", 1, LumpKind::picture, 9, 6, false},
        {"FLOOR1", 10, LumpKind::flat, 64, 64, true},
        {"SCREEN", 12, LumpKind::rawScreen, 320, 200, true},
    };
    for (const TwinCase& c : cases) {
        SCOPED_TRACE(std::string(c.lumpName) + " " + std::to_string(c.width));
        ToolTree tool;
        const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");
        tool.tree.writeFile("BLACK.PPM", ppmOf(c.width, c.height, {0}));
        test::RunResult result = tool.run({c.lumpName, "-s", "BLACK.PPM"});
        ASSERT_EQ(result.status, 0) << result.err;

        const std::vector<std::int16_t> old = decodeLump(c.kind, before[c.entry].data).pixels;
        const std::vector<std::int16_t> now =
            decodeLump(c.kind, test::lumpsOf("DOOM.WAD")[c.entry].data).pixels;
        ASSERT_EQ(now.size(), old.size());
        std::size_t kept = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            const std::int16_t expected = c.sameShape && old[i] == 247 ? 247 : 0;
            EXPECT_EQ(now[i], expected) << "pixel " << i;
            if (now[i] == 247) ++kept;
        }
        EXPECT_EQ(kept > 0, c.sameShape) << "the lump has some 247 to keep";
    }
}

TEST(Insert, ReplacedFlatStaysInsideTheMarkers) {
    ToolTree tool;
    tool.tree.writeFile("FLOOR1.PPM", ppmOf(64, 64, {3, 4, 5}));
    const std::vector<Lump> before = test::lumpsOf("DOOM.WAD");
    ASSERT_EQ(tool.run({"floor1", "-s", "floor1.ppm"}).status, 0);

    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    ASSERT_EQ(after.size(), before.size());
    const std::size_t flat = 10;  // FLOOR1 in fixtureLumps()
    EXPECT_EQ(after[flat].name, "FLOOR1");
    EXPECT_TRUE(WadFile::open("DOOM.WAD", false).isFlat(flat));
    EXPECT_EQ(decodeFlat(after[flat].data).pixels[4], 4);
}

TEST(Insert, NewSquareWithAHoleIsAPicture) {
    ToolTree tool;
    tool.tree.writeFile("HOLE.PPM", ppmOf(64, 64, {3, -1, 5}));
    ASSERT_EQ(tool.run({"HOLESQ", "-s", "HOLE.PPM"}).status, 0);
    const std::vector<Lump> after = test::lumpsOf("DOOM.WAD");
    EXPECT_EQ(after.back().name, "HOLESQ");
    EXPECT_TRUE(isPictureLump(after.back().data));
}

TEST(Insert, GifTransparentIndexAndKeyColourBothMakeHoles) {
    ToolTree tool;
    PalettedPicture gif;
    gif.width = 4;
    gif.height = 1;
    gif.palette = test::twinPalette();
    gif.palette.colours[9] = keyColour;
    gif.indices = {9, 2, 3, 3};
    gif.transparentIndex = 3;
    Bytes bytes = writeGif(gif);
    tool.tree.writeFile("KEYS.GIF", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(tool.run({"HOLED", "-s", "KEYS.GIF"}).status, 0);
    WadFile wad = WadFile::open("DOOM.WAD", false);
    IndexedPicture picture = decodePicture(wad.read(*wad.find("HOLED")));
    EXPECT_EQ(picture, (IndexedPicture{4, 1, -5, 17, {-1, 2, -1, -1}}));
}

// A PNG of twinPalette()'s colours at `indices`, repeated over the image, with a grAb of
// `offsets` when given; -1 is a hole (alpha 0).
test::PngLayout pngLayoutOf(int width, int height, const std::vector<int>& indices) {
    const Palette palette = test::twinPalette();
    test::PngLayout layout = test::pngLayout(width, height, 8, test::pngRgba, {});
    for (int i = 0; i < width * height; ++i) {
        int index = indices[static_cast<std::size_t>(i) % indices.size()];
        Rgb colour = index < 0 ? black : palette.colours[static_cast<std::size_t>(index)];
        layout.samples.insert(layout.samples.end(),
                              {colour.red, colour.green, colour.blue, index < 0 ? 0u : 255u});
    }
    return layout;
}

std::string pngOf(int width, int height, const std::vector<int>& indices,
                  std::optional<PictureOffsets> offsets) {
    test::PngLayout layout = pngLayoutOf(width, height, indices);
    if (offsets) layout = test::withGrab(layout, offsets->left, offsets->top);
    test::PngBytes bytes = test::pngFile(layout);
    return {bytes.begin(), bytes.end()};
}

// An APNG of two frames: its default image, the IDAT one, is the first frame; the second
// comes in fdAT chunks after it.
TEST(Insert, AnAnimatedPngGivesItsDefaultImageAndSaysSo) {
    ToolTree tool;
    std::vector<test::PngChunk> chunks = test::pngChunks(pngLayoutOf(3, 2, {-1, 5, 6}));
    const std::vector<test::PngChunk> second = test::pngChunks(pngLayoutOf(3, 2, {7}));
    const auto frameControl = [](std::uint32_t sequence) {
        test::PngBytes data;
        for (std::uint32_t field : {sequence, 3u, 2u, 0u, 0u}) test::putPngUint32(data, field);
        data.insert(data.end(), {0, 1, 0, 10, 0, 0});  // a tenth of a second, no disposal
        return test::PngChunk{"fcTL", data};
    };
    test::PngBytes frameData;
    test::putPngUint32(frameData, 2);
    frameData.insert(frameData.end(), second[1].data.begin(), second[1].data.end());
    test::PngBytes animation;
    test::putPngUint32(animation, 2);  // frames
    test::putPngUint32(animation, 0);  // played for ever
    // IHDR, acTL, fcTL, IDAT, fcTL, fdAT, IEND
    chunks.insert(chunks.begin() + 1, {{"acTL", animation}, frameControl(0)});
    chunks.insert(chunks.end() - 1, {frameControl(1), {"fdAT", frameData}});
    const test::PngBytes file = test::pngFile(chunks);
    tool.tree.writeFile("ANIM.PNG", std::string(file.begin(), file.end()));
    const test::RunResult result = tool.run({"HOLED", "-s", "ANIM.PNG"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err,
              "dmgraph: ANIM.PNG: an animated PNG: its default image is inserted, and the "
              "animation is not used\n");
    WadFile wad = WadFile::open("DOOM.WAD", false);
    const IndexedPicture picture = decodePicture(wad.read(*wad.find("HOLED")));
    EXPECT_EQ(picture.pixels,
              (std::vector<std::int16_t>{transparentPixel, 5, 6, transparentPixel, 5, 6}));
}

struct GrabCase {
    const char* label;
    const char* lumpName;
    int width;
    int height;
    std::optional<PictureOffsets> grab;
    LumpKind kind;            // what the lump is after the insert
    PictureOffsets expected;  // its offsets then
};

// A grAb gives a picture lump its offsets, replaced or new; without one a replaced picture
// keeps its own and a new graphic has 0, 0. A flat or a raw screen has no offsets to take.
TEST(Insert, PngGrabGivesAPictureItsOffsets) {
    const GrabCase cases[] = {
        {"replaced picture with grAb",
         "HOLED",
         3,
         2,
         PictureOffsets{-30, 40},
         LumpKind::picture,
         {-30, 40}},
        {"replaced picture without grAb keeps its own",
         "HOLED",
         3,
         2,
         {},
         LumpKind::picture,
         {-5, 17}},
        {"replaced picture with grAb of 0, 0",
         "TALL",
         3,
         2,
         PictureOffsets{0, 0},
         LumpKind::picture,
         {0, 0}},
        {"new picture with grAb",
         "NEWPIC",
         3,
         2,
         PictureOffsets{32767, -32768},
         LumpKind::picture,
         {32767, -32768}},
        {"new picture without grAb", "NEWPIC", 3, 2, {}, LumpKind::picture, {0, 0}},
        {"replaced flat ignores grAb",
         "FLOOR1",
         64,
         64,
         PictureOffsets{5, 6},
         LumpKind::flat,
         {0, 0}},
        {"new opaque square with grAb is a picture with its offsets",
         "NEWSPR",
         64,
         64,
         PictureOffsets{5, 6},
         LumpKind::picture,
         {5, 6}},
        {"new opaque square without grAb is a picture too",
         "NEWFLAT",
         64,
         64,
         {},
         LumpKind::picture,
         {0, 0}},
        {"replaced raw screen ignores grAb",
         "SCREEN",
         320,
         200,
         PictureOffsets{5, 6},
         LumpKind::rawScreen,
         {0, 0}},
    };
    for (const GrabCase& c : cases) {
        SCOPED_TRACE(c.label);
        ToolTree tool;
        // The 3 x 2 pictures have a hole; every square or screen is opaque, so that only the
        // grAb can make a new square a picture.
        const std::vector<int> colours =
            c.width == 3 ? std::vector<int>{-1, 5, 6} : std::vector<int>{6, 5, 7};
        tool.tree.writeFile("IN.PNG", pngOf(c.width, c.height, colours, c.grab));
        test::RunResult result = tool.run({c.lumpName, "-s", "IN.PNG"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");

        WadFile wad = WadFile::open("DOOM.WAD", false);
        std::optional<std::size_t> index = wad.find(c.lumpName);
        ASSERT_TRUE(index);
        std::vector<std::uint8_t> data = wad.read(*index);
        EXPECT_EQ(kindOfLump(data, wad.isFlat(*index)), c.kind);
        IndexedPicture picture = decodeLump(c.kind, data);
        EXPECT_EQ((PictureOffsets{picture.leftOffset, picture.topOffset}), c.expected);
        EXPECT_EQ(picture.pixels[1], 5);
    }
}

// A picture extracted with -b comes back with its holes black: the insert is done, and told.
TEST(Insert, APictureThatLosesEveryHoleIsWarnedOf) {
    struct Case {
        const char* label;
        const char* lumpName;
        std::vector<int> colours;
        const char* warning;
    };
    const Case cases[] = {
        {"holes made black",
         "HOLED",
         {5, 6, 0},
         "dmgraph: IN.PPM: no transparent pixels, where the graphic HOLED had 14; it is now "
         "opaque (was it extracted with -b?)\n"},
        {"one hole kept", "HOLED", {5, -1, 0}, ""},
        {"a picture that had none", "DUP", {5, 6, 0}, ""},
        {"a new picture", "NEWPIC", {5, 6, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ToolTree tool;
        const int width = std::string(c.lumpName) == "DUP" ? 2 : 6;
        const int height = std::string(c.lumpName) == "DUP" ? 2 : 9;
        tool.tree.writeFile("IN.PPM", ppmOf(width, height, c.colours));
        test::RunResult result = tool.run({c.lumpName, "-s", "IN.PPM"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, c.warning);
        WadFile wad = WadFile::open("DOOM.WAD", false);
        IndexedPicture picture = decodePicture(wad.read(*wad.find(c.lumpName)));
        EXPECT_EQ(picture.pixels[0], 5);
    }
}

// A directory that takes no new file while it lives, its files still writable: immutable for
// root, whom permissions do not stop, and without write permission for anyone else.
class ClosedDirectory {
  public:
    explicit ClosedDirectory(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_(path) {
        if (::geteuid() == 0) {
            closed_ = ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0;
            int immutable = flags_ | FS_IMMUTABLE_FL;
            closed_ = closed_ && ::ioctl(fd_, FS_IOC_SETFLAGS, &immutable) == 0;
        } else {
            closed_ = ::chmod(path.c_str(), 0555) == 0;
        }
    }
    ~ClosedDirectory() {
        if (::geteuid() == 0) {
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        } else {
            ::chmod(path_.c_str(), 0755);
        }
        ::close(fd_);
    }
    bool closed() const { return closed_; }

  private:
    int fd_;
    std::filesystem::path path_;
    int flags_ = 0;
    bool closed_ = false;
};

// An update that would take the WAD past its bound rewrites it; where its directory takes no
// new file, the update appends instead and says so once, so that every later one works too:
// an insert, a deletion and a whole list's inserts alike.
TEST(Insert, ARewriteTheDirectoryRefusesBecomesAnAppend) {
    const std::vector<std::vector<std::string>> updates = {
        {"HOLED", "-s", "HOLED.PPM"},
        {"--delete", "DUP"},
        {"--each", "LIST.DIR", "-s", ".", "--format", "ppm", "--quiet"},
    };
    for (const std::vector<std::string>& update : updates) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(update[0] +
                         (refused ? ": directory refuses a new file" : ": directory takes one"));
            ToolTree tool;
            tool.tree.writeFile("HOLED.PPM", ppmOf(6, 9, {1, 2, -1}));
            tool.tree.writeFile("LIST.DIR", "HOLED\r\n");
            const std::filesystem::path wad = tool.tree.root() / "DOOM.WAD";
            // Dead bytes after the directory, far more than a quarter of the compact size.
            std::ofstream(wad, std::ios::binary | std::ios::app) << std::string(1 << 16, '\0');
            const auto before = std::filesystem::file_size(wad);
            std::optional<ClosedDirectory> closed;
            if (refused) {
                closed.emplace(tool.tree.root());
                ASSERT_TRUE(closed->closed());
            }
            const test::RunResult result = tool.run(update);
            closed.reset();
            ASSERT_EQ(result.status, 0) << result.err;
            const std::regex warning(
                "dmgraph: DOOM.WAD: cannot be compacted in its directory \\(cannot create a new "
                "file beside it: [A-Za-z ]+\\), so the update was appended and the WAD grows\n");
            if (refused) {
                EXPECT_TRUE(std::regex_search(result.err, warning)) << result.err;
                EXPECT_GT(std::filesystem::file_size(wad), before);
            } else {
                EXPECT_FALSE(std::regex_search(result.err, warning)) << result.err;
                EXPECT_LT(std::filesystem::file_size(wad), before);
            }
            WadFile file = WadFile::open(wad.string(), false);
            if (update[0] == "--delete") {
                EXPECT_EQ(file.entries().size(), test::fixtureLumps().size() - 1);
            } else {
                EXPECT_EQ(decodePicture(file.read(*file.find("HOLED"))).pixels[0], 1);
            }
        }
    }
}

TEST(Insert, CompactAfterInsertsDropsTheDeadBytesAndKeepsEveryLump) {
    ToolTree tool;
    tool.tree.writeFile("NEW.PPM", ppmOf(5, 5, {1, 2, -1}));
    ASSERT_EQ(tool.run({"HOLED", "-s", "NEW.PPM"}).status, 0);
    ASSERT_EQ(tool.run({"NEWPIC", "-s", "NEW.PPM"}).status, 0);
    const std::vector<Lump> updated = test::lumpsOf("DOOM.WAD");
    const auto grownSize = std::filesystem::file_size(tool.tree.root() / "DOOM.WAD");

    test::RunResult result = tool.run({"--compact"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(test::lumpsOf("DOOM.WAD"), updated);
    EXPECT_EQ(std::filesystem::file_size(tool.tree.root() / "DOOM.WAD"),
              test::wadBytes(updated).size());
    EXPECT_LT(test::wadBytes(updated).size(), grownSize);
}

}  // namespace
}  // namespace doomtools::dmgraph
