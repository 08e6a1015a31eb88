/*
 * Builds a small WAD in memory and runs the tool on it inside the test process. The picture makers
 * return palette indices row by row; fixtureLumps() encodes them as lumps, and wadBytes() lays
 * lumps out behind a header. ToolTree writes the result as DOOM.WAD and makes its tree the working
 * directory, so a run can name files relative to it. The contents come from fixed formulas, so a
 * test can build the same palette or picture again and compare it with what it reads back.
 */
#include "tests/dmgraph/program_fixture.hpp"

#include <unistd.h>

#include <sstream>

#include "dmgraph/run.hpp"
#include "pictures/lump_codecs.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph::test {
namespace {

// Appends four bytes, lowest first, as WAD integers are stored: 12 becomes 0C 00 00 00.
void putInt32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Keeps the low eight bits, so the formulas below may run past 255 and wrap: 7 * 37 = 259 gives 3.
std::uint8_t byteOf(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

Palette twinPalette() {
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        // Red equals the index, so entries differ whatever green and blue wrap to. Entry 4 is (4,
        // 148, 108), since 4 * 91 = 364 wraps to 108.
        palette.colours[static_cast<std::size_t>(i)] = {byteOf(i), byteOf(i * 37), byteOf(i * 91)};
    }
    // The twins are set after the loop, which would otherwise overwrite them.
    palette.colours[247] = black;
    palette.colours[208] = palette.colours[4];
    return palette;
}

Bytes playpalOf(const Palette& palette) {
    Bytes bytes;
    for (int copy = 0; copy < 14; ++copy) {
        for (const Rgb& colour : palette.colours) {
            // Later copies have red shifted by the copy number, so colours taken from the wrong
            // palette would not match.
            bytes.push_back(copy == 0 ? colour.red : byteOf(colour.red + copy));
            bytes.push_back(colour.green);
            bytes.push_back(colour.blue);
        }
    }
    return bytes;
}

std::string wadBytes(const std::vector<Lump>& lumps) {
    std::string data;
    std::string directory;
    // The header takes 12 bytes: the magic, the lump count and the directory's offset. After the
    // loop, offset is where the directory starts: 22 for a single lump of 10 bytes.
    std::uint32_t offset = 12;
    for (const Lump& lump : lumps) {
        putInt32(directory, offset);
        putInt32(directory, static_cast<std::uint32_t>(lump.data.size()));
        std::string name = lump.name;
        // Directory names are exactly 8 bytes: shorter ones are padded with NULs, longer ones cut.
        name.resize(8, '\0');
        directory += name;
        data.append(lump.data.begin(), lump.data.end());
        offset += static_cast<std::uint32_t>(lump.data.size());
    }
    std::string wad = "IWAD";
    putInt32(wad, static_cast<std::uint32_t>(lumps.size()));
    putInt32(wad, offset);
    return wad + data + directory;
}

IndexedPicture holedPicture() {
    IndexedPicture picture{6, 9, -5, 17, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            bool hole = (x + 2 * y) % 5 == 0 || (x == 5 && y < 4);
            // Indices other than 247 run from 16 to 69, clear of the other twins. In row 0, x = 0
            // and x = 5 are holes, x = 1 is 25 and x = 4 is 247.
            int index = (x + y) % 4 == 0 ? 247 : 16 + x * 9 + y;
            picture.pixels.push_back(static_cast<std::int16_t>(hole ? transparentPixel : index));
        }
    }
    return picture;
}

IndexedPicture tallPicture() {
    IndexedPicture picture{3, 600, 1, 600, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Column 0 has no holes and runs through all 256 indices, so this picture too leaves a
            // GIF no unused index for its holes.
            bool hole = (x == 1 && y % 100 == 50) || (x == 2 && y < 300);
            picture.pixels.push_back(
                static_cast<std::int16_t>(hole ? transparentPixel : (y + x * 50) % 256));
        }
    }
    return picture;
}

IndexedPicture everyIndexPicture() {
    IndexedPicture picture{257, 1, 0, 0, {}};
    for (int i = 0; i < 256; ++i) picture.pixels.push_back(static_cast<std::int16_t>(i));
    picture.pixels.push_back(transparentPixel);
    return picture;
}

std::string ppmOf(int width, int height, const std::vector<int>& indices) {
    const Palette palette = twinPalette();
    std::string text = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int i = 0; i < width * height; ++i) {
        // The list must not be empty, as its size is the divisor. With 8 indices, pixel 8 starts
        // again at the first.
        int index = indices[static_cast<std::size_t>(i) % indices.size()];
        Rgb colour = index < 0 ? keyColour : palette.colours[static_cast<std::size_t>(index)];
        text += {static_cast<char>(colour.red), static_cast<char>(colour.green),
                 static_cast<char>(colour.blue)};
    }
    return text;
}

Bytes flatOf(std::uint8_t first) {
    Bytes bytes(4096);
    // 4096 bytes are a 64 x 64 flat. From 30, byte 226 wraps to index 0.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = byteOf(first + static_cast<int>(i));
    return bytes;
}

Bytes rawScreenOf(std::uint8_t first) {
    Bytes bytes(64000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Row number plus a pattern of 7 that runs on across row ends, so neighbouring rows differ
        // by more than one step: from 100, byte 0 is 100 and byte 320 is 100 + 1 + 5 = 106.
        bytes[i] = byteOf(first + static_cast<int>(i / 320 + i % 7));
    }
    return bytes;
}

std::vector<Lump> fixtureLumps() {
    IndexedPicture small{2, 2, 0, 0, {1, 2, 3, 4}};
    IndexedPicture other{2, 2, 0, 0, {9, 9, 9, 9}};
    // The order matters: round_trip_test.cpp names lumps by their position here, HOLED at 1 up to
    // SCREEN at 12, so a lump inserted before them shifts its table.
    return {
        {"PLAYPAL", playpalOf(twinPalette())},
        {"HOLED", encodePicture(holedPicture())},
        {"TALL", encodePicture(tallPicture())},
        {"EVERYIDX", encodePicture(everyIndexPicture())},
        {"NOTAPIC", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"DUP", encodePicture(small)},
        {"DUP", encodePicture(other)},
        {"lower", encodePicture(small)},
        {"VILE\\1", encodePicture(small)},
        {"F_START", {}},
        {"FLOOR1", flatOf(30)},
        {"F_END", {}},
        {"SCREEN", rawScreenOf(100)},
    };
}

std::vector<Lump> caretNamedLumps() {
    std::vector<Lump> lumps{{"PLAYPAL", playpalOf(twinPalette())}};
    for (const char* name : {"VILE\\1", "PAIR\\1", "PAIR^1", "CAR^ET", "A\\B\\C", "A^B\\C"}) {
        // Taken before the push, so size() is the new lump's own entry number: VILE\1 at entry 1
        // gets index 11.
        const auto index = static_cast<std::int16_t>(10 + lumps.size());
        lumps.push_back({name, encodePicture({1, 1, 0, 0, {index}})});
    }
    return lumps;
}

ToolTree::ToolTree() {
    tree.writeFile("DOOM.WAD", wadBytes(fixtureLumps()));
    // The members, the directory guard among them, are constructed before this body changes the
    // directory.
    EXPECT_EQ(chdir(tree.root().c_str()), 0);
}

RunResult ToolTree::run(std::vector<std::string> arguments, std::optional<std::string> wadVariable,
                        std::optional<std::string> iwadVariable) const {
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    result.status = runDmgraph(arguments,
                               {wadVariable ? wadVariable->c_str() : nullptr,
                                iwadVariable ? iwadVariable->c_str() : nullptr},
                               out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::vector<Lump> lumpsOf(const std::string& path) {
    WadFile wad = WadFile::open(path, false);
    std::vector<Lump> lumps;
    for (std::size_t i = 0; i < wad.entries().size(); ++i) {
        // Markers such as F_START have size 0 and get empty data without a read.
        lumps.push_back(
            {wad.entries()[i].name, wad.entries()[i].size == 0 ? Bytes{} : wad.read(i)});
    }
    return lumps;
}

RgbImage coloursOf(const IndexedPicture& picture, const Palette& palette) {
    // Twins look the same here: a pixel that went from 247 to 0 still matches, so compare lump
    // bytes where the index matters.
    return toRgb(picture, palette, keyColour);
}

}  // namespace doomtools::dmgraph::test
