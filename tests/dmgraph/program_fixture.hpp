#pragma once
// Small WADs that the program tests build themselves, and runs of the tool inside the test
// process, with its working directory in a temporary tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/images.hpp"
#include "pictures/palette.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::dmgraph::test {

using Bytes = std::vector<std::uint8_t>;

// Debian's freedoom package's Doom II game data, where the package puts it.
inline constexpr const char* freedoomWad = "/usr/share/games/doom/freedoom2.wad";

struct Lump {
    std::string name;
    Bytes data;
    bool operator==(const Lump&) const = default;
};

// Every entry a different colour but for twins: black at 0 and 247, index 4's colour again at
// 208. No cyan.
Palette twinPalette();
// PLAYPAL: the palette, then 13 more (the tool reads only the first).
Bytes playpalOf(const Palette& palette);

// An IWAD: the lumps from offset 12 in order, the directory last.
std::string wadBytes(const std::vector<Lump>& lumps);

// A picture of 6 x 9 with holes and several posts in most columns, offsets -5, 17; some of its
// pixels use index 247, the second black.
IndexedPicture holedPicture();
// 3 x 600: a full column, one with a hole every 100 rows, one opaque only below row 300.
IndexedPicture tallPicture();
// 257 x 1: every index once, and one hole: a GIF must free an index for it.
IndexedPicture everyIndexPicture();
Bytes flatOf(std::uint8_t first);
// A PPM of twinPalette()'s colours at `indices`, repeated over the image; -1 writes the key
// colour.
std::string ppmOf(int width, int height, const std::vector<int>& indices);
Bytes rawScreenOf(std::uint8_t first);

// The fixture WAD's lumps: PLAYPAL, HOLED, TALL, EVERYIDX, NOTAPIC, DUP (twice, the second
// differing), a lump stored as "lower", VILE\1, F_START FLOOR1 F_END, SCREEN.
std::vector<Lump> fixtureLumps();

// PLAYPAL, then lumps whose names hold `\` or `^`, the lump at entry i a 1 x 1 picture of
// index 10 + i: VILE\1, PAIR\1, PAIR^1, CAR^ET, A\B\C, A^B\C.
std::vector<Lump> caretNamedLumps();

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// The tree holds DOOM.WAD built from fixtureLumps() and is the working directory while it
// lives.
class ToolTree {
  public:
    ToolTree();

    RunResult run(std::vector<std::string> arguments,
                  std::optional<std::string> wadVariable = std::nullopt,
                  std::optional<std::string> iwadVariable = std::nullopt) const;

    picbatch::test::TempTree tree;

  private:
    picbatch::test::WorkingDirectoryGuard cwd_;
};

// The lumps of a WAD file, through the WAD layer.
std::vector<Lump> lumpsOf(const std::string& path);
// Indices to colours, with the key colour in holes: two pictures look alike when these match.
RgbImage coloursOf(const IndexedPicture& picture, const Palette& palette);

}  // namespace doomtools::dmgraph::test
