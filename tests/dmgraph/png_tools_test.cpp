// The PNGs dmgraph writes, as general-purpose tools read them (netpbm's pngtopam for the pixels
// and their alpha, pngcheck for the chunks), and PNGs that netpbm's pnmtopng writes in its
// other forms, as dmgraph reads them: the same lump as from the PPM they were made from.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dmgraph/wad_pictures.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/support/png_builder.hpp"
#include "tests/support/wad_builder.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {
namespace {

using test::Bytes;
using test::ToolTree;

// The command's exit status and standard output, run by the shell in the working directory.
struct ShellResult {
    int status = -1;
    std::string out;
};

ShellResult shell(const std::string& command) {
    ShellResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.out.append(buffer, got);
    }
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The pixels of the PAM that `pngtopam -alphapam` writes: RGB and alpha, 8 bits each.
std::vector<std::uint8_t> rgbaSamples(const std::string& pam, int width, int height) {
    std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " +
                         std::to_string(height) +
                         "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    EXPECT_TRUE(pam.starts_with(header)) << pam.substr(0, 80);
    return {pam.begin() + static_cast<std::ptrdiff_t>(header.size()), pam.end()};
}

struct WrittenCase {
    const char* label;
    const char* lumpName;
    bool black;                             // extracted with -b
    std::optional<PictureOffsets> offsets;  // the grAb expected
};

TEST(PngTools, OurPngsReadTheSameInNetpbmAndPassPngcheck) {
    const WrittenCase cases[] = {
        {"picture with holes", "HOLED", false, PictureOffsets{-5, 17}},
        {"picture with holes made black", "HOLED", true, PictureOffsets{-5, 17}},
        {"tall picture", "TALL", false, PictureOffsets{1, 600}},
        {"flat", "FLOOR1", false, {}},
        {"raw screen", "SCREEN", false, {}},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.label);
        ToolTree tool;
        std::vector<std::string> arguments{c.lumpName, "-e", "OUT.PNG"};
        if (c.black) arguments.push_back("-b");
        ASSERT_EQ(tool.run(arguments).status, 0);
        WadFile wad = WadFile::open("DOOM.WAD", false);
        const IndexedPicture picture = readPictureLump(wad, c.lumpName).picture;
        const Palette palette = test::twinPalette();

        ShellResult check = shell("pngcheck -v OUT.PNG");
        EXPECT_EQ(check.status, 0) << check.out;
        const std::size_t grabLine = check.out.find("chunk grAb");
        const std::size_t imageLine = check.out.find("chunk IDAT");
        ASSERT_NE(imageLine, std::string::npos) << check.out;
        EXPECT_EQ(grabLine != std::string::npos, c.offsets.has_value()) << check.out;
        if (c.offsets) {
            EXPECT_LT(grabLine, imageLine);
        }

        const Bytes file = test::toBytes(tool.tree.readFile("OUT.PNG"));
        std::optional<test::PngBytes> grab;
        for (const test::FoundChunk& chunk : test::chunksOf(file)) {
            if (chunk.type == "grAb") grab = chunk.data;
        }
        if (c.offsets) {
            EXPECT_EQ(grab, test::grabData(c.offsets->left, c.offsets->top));
        } else {
            EXPECT_EQ(grab, std::nullopt);
        }

        // The holes show the key colour to a reader that ignores tRNS.
        ShellResult pam = shell("pngtopam -alphapam OUT.PNG");
        ASSERT_EQ(pam.status, 0);
        const RgbImage colours = toRgb(picture, palette, c.black ? black : keyColour);
        std::vector<std::uint8_t> expected;
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            const bool hole = picture.pixels[i] == transparentPixel && !c.black;
            expected.insert(expected.end(),
                            {colours.pixels[i].red, colours.pixels[i].green, colours.pixels[i].blue,
                             static_cast<std::uint8_t>(hole ? 0 : 255)});
        }
        EXPECT_EQ(rgbaSamples(pam.out, picture.width, picture.height), expected);
    }
}

// A picture with holes in cyan, as dmgraph writes a PPM; the mask is 0 at the holes.
constexpr int width = 5;
constexpr int height = 3;
const std::vector<int> indices{-1, 5, 6, 247, 7, 9, -1, 200};

std::string maskPgm() {
    std::string pgm = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int i = 0; i < width * height; ++i) {
        pgm += indices[static_cast<std::size_t>(i) % indices.size()] < 0 ? '\0' : '\xFF';
    }
    return pgm;
}

struct MadeCase {
    const char* label;
    const char* command;    // makes MADE.PNG
    const char* reference;  // the PPM whose lump it must give
};

TEST(PngTools, NetpbmPngsOfEveryFormGiveTheLumpOfTheirPpm) {
    const MadeCase cases[] = {
        {"RGB", "pnmtopng -force IN.PPM", "IN.PPM"},
        {"RGB 16-bit", "pamdepth 65535 IN.PPM | pnmtopng -force", "IN.PPM"},
        {"RGB interlaced", "pnmtopng -force -interlace IN.PPM", "IN.PPM"},
        {"RGBA, the holes black", "pnmtopng -force -alpha=MASK.PGM BLACK.PPM", "IN.PPM"},
        {"RGBA 16-bit interlaced",
         // A mask of maxval 255 would be stored as alpha 255 of 65535: partly transparent.
         "pamdepth 65535 MASK.PGM > MASK16.PGM && "
         "pamdepth 65535 BLACK.PPM | pnmtopng -force -interlace -alpha=MASK16.PGM",
         "IN.PPM"},
        {"paletted with tRNS", "pnmtopng -transparent =rgb:00/ff/ff IN.PPM", "IN.PPM"},
        {"grey", "ppmtopgm IN.PPM | pnmtopng -force", "GREY.PPM"},
        {"grey 16-bit interlaced", "ppmtopgm IN.PPM | pamdepth 65535 | pnmtopng -force -interlace",
         "GREY.PPM"},
    };
    for (const MadeCase& c : cases) {
        SCOPED_TRACE(c.label);
        ToolTree tool;
        tool.tree.writeFile("IN.PPM", test::ppmOf(width, height, indices));
        std::string black = test::ppmOf(width, height, indices);
        for (std::size_t at = black.size() - 3 * width * height; at < black.size(); at += 3) {
            if (black.compare(at, 3, "\x00\xFF\xFF", 3) == 0) black.replace(at, 3, 3, '\0');
        }
        tool.tree.writeFile("BLACK.PPM", black);
        tool.tree.writeFile("MASK.PGM", maskPgm());
        ASSERT_EQ(shell("ppmtopgm IN.PPM | pgmtoppm white > GREY.PPM").status, 0);
        ShellResult made = shell(std::string(c.command) + " > MADE.PNG");
        ASSERT_EQ(made.status, 0);

        test::RunResult fromPng = tool.run({"FROMPNG", "-s", "MADE.PNG"});
        ASSERT_EQ(fromPng.status, 0) << fromPng.err;
        test::RunResult fromPpm = tool.run({"FROMPPM", "-s", c.reference});
        ASSERT_EQ(fromPpm.status, 0) << fromPpm.err;
        WadFile wad = WadFile::open("DOOM.WAD", false);
        EXPECT_EQ(wad.read(*wad.find("FROMPNG")), wad.read(*wad.find("FROMPPM")));
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
