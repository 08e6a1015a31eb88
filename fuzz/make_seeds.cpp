// Writes the seed corpora of the fuzz targets into the folder given, one folder per target:
// `make_seeds fuzz/corpus`. The pictures, the WAD and the lumps are made by the tool's own
// writers and encoders, so every seed is something the readers must take, and nothing is
// copied from a game file. The child-output seeds are kept by hand and not touched here.
//
// FuzzedDataProvider takes the targets' bytes from the front of an input and their numbers
// from its back, so the seeds that drive steps are built the same way (see ProviderInput).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console_steps.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/palette.hpp"
#include "pictures/picture_files.hpp"
#include "support/png_builder.hpp"
#include "support/wad_builder.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

class SeedWriter {
  public:
    explicit SeedWriter(fs::path corpus) : corpus_(std::move(corpus)) {}

    void write(std::string_view target, std::string_view name,
               std::span<const std::uint8_t> bytes) {
        const fs::path folder = corpus_ / target;
        fs::create_directories(folder);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void write(std::string_view target, std::string_view name, std::string_view text) {
        write(target, name, bytesOf(text));
    }

  private:
    fs::path corpus_;
};

// An input as FuzzedDataProvider reads it: byte strings from the front, numbers of one byte
// each from the back, in the order the target asks for them.
class ProviderInput {
  public:
    void number(std::uint8_t value) { back_.push_back(value); }
    void number(ConsoleStep step) { number(static_cast<std::uint8_t>(step)); }
    void bytes(std::string_view text) { front_.append(text); }
    // What ConsumeRandomLengthString reads back as exactly `text`: a backslash doubled, the
    // string ended by a backslash and another byte.
    void randomLengthString(std::string_view text) {
        for (char c : text) {
            front_ += c;
            if (c == '\\') front_ += '\\';
        }
        front_ += "\\n";
    }
    Bytes done() const {
        Bytes result(front_.begin(), front_.end());
        result.insert(result.end(), back_.rbegin(), back_.rend());
        return result;
    }

  private:
    std::string front_;
    std::vector<std::uint8_t> back_;
};

// Key chunks: milliseconds since the last one, whether the deadline wakes the caller first,
// and the bytes. Sequences cut across reads, a lone Esc that times out, Esc before a key.
struct KeyChunk {
    std::uint8_t gapMs;
    bool wake;
    std::string_view bytes;
};
struct KeySeed {
    std::string_view name;
    std::vector<KeyChunk> chunks;
};

void writeKeySeeds(SeedWriter& seeds) {
    const std::vector<KeySeed> table = {
        {"arrows_split", {{0, false, "\x1b["}, {2, false, "A\x1b"}, {1, false, "[1;5D"}}},
        {"lone_escape", {{0, false, "\x1b"}, {30, true, "x"}, {0, false, "\x1b"}}},
        {"alt_letter", {{0, false, "\x1bx\x1bO"}, {5, false, "P"}}},
        {"unambiguous_pause", {{0, false, "\x1b[57362u"}, {0, false, "\x1b[57361;5u"}}},
        {"break_mark", {{0, false, "\xff"}, {3, false, "\x00\x00\xff\xff"}}},
        {"utf8_split", {{0, false, "caf\xc3"}, {4, false, "\xa9 \xe2\x94"}, {40, false, "\x80"}}},
        {"linux_console", {{0, false, "\x1b[[A\x1b[P"}, {1, false, "\x1b[2~\x1b[3;2~"}}},
        {"meta_bit", {{0, false, "\xc2\x83\xc2\x9b"}}},
    };
    for (const KeySeed& seed : table) {
        ProviderInput input;
        for (const KeyChunk& chunk : seed.chunks) {
            input.number(chunk.gapMs);
            input.number(chunk.wake ? 1 : 0);
            input.number(static_cast<std::uint8_t>(chunk.bytes.size()));
            input.bytes(chunk.bytes);
        }
        seeds.write("key_decoder", seed.name, input.done());
    }
}

// The first byte says whether the source reads ahead after a line end: 1 a file, 0 the
// keyboard.
void writeListItemSeeds(SeedWriter& seeds) {
    using namespace std::string_view_literals;
    const std::pair<std::string_view, std::string_view> table[] = {
        {"crlf_entries", "\x01TITLEPIC\r\nCREDIT\r\nHELP1\r\n"},
        {"quoted_comma", "\x01\"NAME, WITH A COMMA\"\r\n  BLANKS  ,NEXT\r\n"},
        {"line_feeds", "\x01ONE\nTWO\n\n\rTHREE\rFOUR"},
        {"ctrl_z_and_nul",
         "\x01"
         "A\x1a"
         "B\r\n\"C\x00"
         "D\"  E,\r\n"sv},
        {"keyboard", "\x00KEY\rMORE\r\n"sv},
        {"quote_then_text", "\x01\"Q\"TAIL\r\n\"UNCLOSED"},
    };
    for (const auto& [name, bytes] : table) seeds.write("list_item", name, bytes);
}

// Names for the tree of name_tree.cpp, whose working directory is DOOM/SUB.
void writeListNameSeeds(SeedWriter& seeds) {
    const std::pair<std::string_view, std::string_view> table[] = {
        {"here", "HERE.DIR"},
        {"root_list", "C:\\WAD.DIR"},
        {"up_twice", "..\\..\\pics.dir"},
        {"two_cases", "..\\..\\PICS.DIR"},
        {"above_root", "../../../../WAD.DIR"},
        {"case_blind", "c:/doom/title.dir"},
        {"eight_three", "\\LONGDIRE.CTO\\LONGLIST.DIR"},
        {"long_exact", "\\LongDirectoryName\\LongListName.dir"},
        {"pc_accent", "\\CAF\x90\\LIST.DIR"},
        {"through_link", "\\link\\SUB\\HERE.DIR"},
        {"other_drive", "D:\\WAD.DIR"},
        {"device", "KYBD:.DIR"},
        {"bad_characters", "\\A*B\\C+D.E.F"},
    };
    for (const auto& [name, text] : table) seeds.write("list_name", name, text);
}

void writeConsoleSeeds(SeedWriter& seeds) {
    using enum ConsoleStep;
    {
        ProviderInput input;
        input.number(setColours);
        input.number(15);  // yellow
        input.number(2);   // on blue
        input.number(writeLine);
        input.randomLengthString("* * * * PICBATCH V1.0 * * * *");
        input.number(writeNumber);
        for (int part : {1, 0x40, 0, 0, 0})
            input.number(static_cast<std::uint8_t>(part));  // sign, then fraction
        input.number(toggleKeyLine);
        input.number(write);
        input.randomLengthString("Image destination directory? \x07");
        seeds.write("console_print", "questions", input.done());
    }
    {
        ProviderInput input;
        input.number(positionCursor);
        input.number(24);
        input.number(79);
        input.number(writeRaw);
        input.randomLengthString("wrap\tTAB\x1c\x1d\x1e\x1f\x0b\r\n");
        input.number(teletype);
        input.randomLengthString("tool line\r\nnext\rline\n\x0c");
        input.number(reclaimFromChild);
        input.number(27);
        input.number(85);
        input.number(writeGlyph);
        input.number(13);
        seeds.write("console_print", "moves_and_scrolls", input.done());
    }
}

doomtools::dmgraph::Palette grey() {
    doomtools::dmgraph::Palette palette;
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        palette.colours[i] = {level, level, static_cast<std::uint8_t>(255 - i)};
    }
    return palette;
}

// A picture with a hole in the middle of each column and offsets, the shape sprites have.
doomtools::dmgraph::IndexedPicture sprite(int width, int height) {
    doomtools::dmgraph::IndexedPicture picture{width, height, -3, 7, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool hole = y > height / 3 && y < height / 2 && x % 2 == 0;
            picture.pixels.push_back(hole ? doomtools::dmgraph::transparentPixel
                                          : static_cast<std::int16_t>((x * 7 + y * 3) % 256));
        }
    }
    return picture;
}

doomtools::dmgraph::IndexedPicture flat() {
    doomtools::dmgraph::IndexedPicture picture{
        doomtools::dmgraph::flatSide, doomtools::dmgraph::flatSide, 0, 0, {}};
    for (int i = 0; i < doomtools::dmgraph::flatSide * doomtools::dmgraph::flatSide; ++i) {
        picture.pixels.push_back(static_cast<std::int16_t>(i % 251));
    }
    return picture;
}

void writePictureSeeds(SeedWriter& seeds) {
    seeds.write("picture_lump", "sprite", doomtools::dmgraph::encodePicture(sprite(5, 9)));
    seeds.write("picture_lump", "tall", doomtools::dmgraph::encodePicture(sprite(2, 300)));
    seeds.write("picture_lump", "one_pixel", doomtools::dmgraph::encodePicture(sprite(1, 1)));
    seeds.write("flat", "flat", doomtools::dmgraph::encodeFlat(flat()));
    seeds.write("flat", "short", bytesOf("\x01\x02\x03"));

    const doomtools::dmgraph::Palette palette = grey();
    const doomtools::dmgraph::RgbImage image =
        doomtools::dmgraph::toRgb(sprite(6, 4), palette, doomtools::dmgraph::keyColour);
    seeds.write("ppm", "p6", doomtools::dmgraph::writePpm(image));
    seeds.write("ppm", "p3_comments",
                "P3\n# a comment\n2 1 # more\n65535\n0 65535 3 # mid\n1 2 3\n");
    seeds.write("ppm", "p6_maxval_1", "P6 1 1 1\n\x01\x00\x01");

    const doomtools::dmgraph::IndexedPicture indexed = sprite(6, 4);
    doomtools::dmgraph::PalettedPicture gif{
        indexed.width, indexed.height, {}, palette, std::nullopt};
    for (std::int16_t pixel : indexed.pixels) {
        gif.indices.push_back(
            pixel == doomtools::dmgraph::transparentPixel ? 255 : static_cast<std::uint8_t>(pixel));
    }
    seeds.write("gif", "opaque", doomtools::dmgraph::writeGif(gif));
    gif.transparentIndex = 255;
    seeds.write("gif", "transparent", doomtools::dmgraph::writeGif(gif));

    doomtools::dmgraph::PalettedPicture png{gif.width, gif.height, gif.indices, palette,
                                            std::nullopt};
    seeds.write("png", "opaque", doomtools::dmgraph::writePng(png));
    png.transparentIndex = 255;
    const doomtools::dmgraph::PictureOffsets offsets{-3, 40};
    seeds.write("png", "transparent_offsets", doomtools::dmgraph::writePng(png, offsets));
    namespace test = doomtools::dmgraph::test;
    seeds.write("png", "grey_2_bit",
                test::pngFile(test::pngLayout(3, 2, 2, test::pngGrey, {0, 1, 2, 3, 2, 1})));
    test::PngLayout rgba16 = test::interlaced(test::pngLayout(3, 3, 16, test::pngRgba, {}));
    for (unsigned pixel = 0; pixel < 9; ++pixel) {
        rgba16.samples.insert(rgba16.samples.end(),
                              {pixel * 7000, 300, 65535 - pixel, pixel == 4 ? 0u : 65535u});
    }
    seeds.write("png", "rgba_16_interlaced", test::pngFile(rgba16));
    seeds.write("png", "rgb_with_trns",
                test::pngFile(test::pngLayout(2, 1, 8, test::pngRgb, {1, 2, 3, 4, 5, 6}, {},
                                              {0, 4, 0, 5, 0, 6})));
}

void writeWadSeeds(SeedWriter& seeds) {
    Bytes playpal;
    for (const doomtools::dmgraph::Rgb& colour : grey().colours) {
        playpal.insert(playpal.end(), {colour.red, colour.green, colour.blue});
    }
    const Bytes picture = doomtools::dmgraph::encodePicture(sprite(5, 9));
    const Bytes floor = doomtools::dmgraph::encodeFlat(flat());
    doomtools::dmgraph::test::WadBuilder wad("IWAD");
    wad.lump("PLAYPAL", playpal)
        .lump("TITLEPIC", picture)
        .marker("F_START")
        .lump("FLOOR0_1", floor)
        .marker("F_END")
        .lump("vile[1", picture)
        .alias("TITLEPIC", 1);
    seeds.write("wad_directory", "iwad", wad.bytes());
    doomtools::dmgraph::test::WadBuilder pwad("PWAD");
    pwad.marker("FF_START").lump("A", bytesOf("x")).marker("FF_END").deadBytes(5);
    seeds.write("wad_directory", "pwad_dead_bytes", pwad.bytes());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS-FOLDER\n");
        return 2;
    }
    SeedWriter seeds{fs::path(argv[1])};
    writeKeySeeds(seeds);
    writeListItemSeeds(seeds);
    writeListNameSeeds(seeds);
    writeConsoleSeeds(seeds);
    writePictureSeeds(seeds);
    writeWadSeeds(seeds);
    return 0;
}
