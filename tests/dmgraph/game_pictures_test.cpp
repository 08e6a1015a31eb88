// The game judges the pictures: Debian's Doom engine plays freedoom2.wad with a PWAD of edited
// pictures on a virtual display of the test's own, and its screenshots must show them: the
// edited title picture on the title screen, and at the start of the first level a recoloured
// pistol and recoloured floor and ceiling flats. Each check is made on a run of the IWAD alone
// too, beside it, where it must fail: a check that passes there proves nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dmgraph/wad_pictures.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/palette.hpp"
#include "pictures/wad_file.hpp"
#include "tests/dmgraph/game_display.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/support/temp_tree.hpp"
#include "tests/support/wad_builder.hpp"

namespace doomtools::dmgraph {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// The engine's window at its own default size, filling the screen, so that the screenshot of
// the whole screen is the window. The engine scales its frame of 320 x 200 to it.
constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
constexpr int frameWidth = 320;
constexpr int frameHeight = 200;

// How far a pixel of the screenshot may lie from the palette's colour, summed over red, green
// and blue: the engine's conversion of its palette to the window's colours is a step or two off.
constexpr int colourTolerance = 6;

// The share of the title screen's pixels that must show the picture's colour at their place:
// all of them did, but a scaler that blended the boundaries between its rows may be allowed.
constexpr double titleShare = 0.98;

// Colours that keep their hue in every light the engine draws them in (see shadesOf).
constexpr std::uint8_t blue = 200;   // (0, 0, 255)
constexpr std::uint8_t red = 176;    // (255, 0, 0)
constexpr std::uint8_t green = 112;  // (119, 255, 111)

// At the start of MAP01 the player looks east down a passage: the floor before the player is
// the start room's AQF001, the ceiling in view the passage's AQF007 (the room's own ceiling
// lies above the top of the view).
constexpr const char* floorFlat = "AQF001";
constexpr const char* ceilingFlat = "AQF007";
constexpr const char* pistolSprite = "PISGA0";
const std::vector<std::string> firstLevel = {"-warp", "1", "-nomonsters", "-skill", "3"};

// Rectangles of the frame, right and bottom excluded. The view ends at row 168, where the
// status bar starts.
struct Area {
    int left;
    int top;
    int right;
    int bottom;
};
// Where the pistol is drawn: the bottom middle of the view.
constexpr Area pistolAreas[] = {{130, 120, 200, 168}};
// The floor beside the pistol, down to the status bar.
constexpr Area floorAreas[] = {{0, 140, 130, 166}, {200, 150, 320, 166}};
// The ceiling of the passage, less a strip across it that lies too dark to tell colours apart.
constexpr Area ceilingAreas[] = {{40, 61, 220, 67}, {110, 70, 190, 76}};
// The wall over the passage, which no edited picture covers: the same in both runs.
constexpr Area wallAreas[] = {{0, 0, 320, 55}};
constexpr Area judgedAreas[] = {pistolAreas[0],  floorAreas[0],   floorAreas[1],
                                ceilingAreas[0], ceilingAreas[1], wallAreas[0]};

// The share of an area's pixels that show the pistol, the floor and the ceiling in their
// edited colours: the pistol covers about two fifths of its area, the floor and the ceiling
// nearly all of theirs.
constexpr double pistolShare = 0.25;
constexpr double flatShare = 0.8;

int distance(Rgb a, Rgb b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// The frame's column or row that a pixel of the screenshot shows: the engine scales its frame by
// repeating each pixel, its rows 2.4 times on average.
int frameCoordinate(int at, int screenSide, int frameSide) {
    return at * frameSide / screenSide;
}

// The share of the screenshot's pixels that show the frame's colour at their place.
double shareShowing(const RgbImage& shot, const RgbImage& frame) {
    long long alike = 0;
    for (int y = 0; y < shot.height; ++y) {
        const int row = frameCoordinate(y, shot.height, frame.height);
        for (int x = 0; x < shot.width; ++x) {
            const int column = frameCoordinate(x, shot.width, frame.width);
            const Rgb wanted = frame.pixels[static_cast<std::size_t>(row * frame.width + column)];
            if (distance(shot.pixels[static_cast<std::size_t>(y * shot.width + x)], wanted) <=
                colourTolerance) {
                ++alike;
            }
        }
    }
    return static_cast<double>(alike) / static_cast<double>(shot.pixels.size());
}

// The share of the screenshot's pixels inside the areas whose colour passes `like`.
template <typename Like>
double shareIn(const RgbImage& shot, std::span<const Area> areas, Like like) {
    long long inside = 0;
    long long alike = 0;
    for (int y = 0; y < shot.height; ++y) {
        const int row = frameCoordinate(y, shot.height, frameHeight);
        for (int x = 0; x < shot.width; ++x) {
            const int column = frameCoordinate(x, shot.width, frameWidth);
            const auto within = [&](const Area& area) {
                return column >= area.left && column < area.right && row >= area.top &&
                       row < area.bottom;
            };
            if (std::none_of(areas.begin(), areas.end(), within)) continue;
            ++inside;
            if (like(static_cast<std::size_t>(y * shot.width + x))) ++alike;
        }
    }
    return inside == 0 ? 0 : static_cast<double>(alike) / static_cast<double>(inside);
}

// The share of the areas' pixels that are alike in two screenshots.
double shareAlike(const RgbImage& shot, const RgbImage& other, std::span<const Area> areas) {
    return shareIn(shot, areas, [&](std::size_t pixel) {
        return distance(shot.pixels[pixel], other.pixels[pixel]) <= colourTolerance;
    });
}

// Whether a screenshot shows the judged areas as the one before did: the screen wipe and the
// raising of the pistol are over. A light flickers down the passage, outside them.
class AtRest {
  public:
    bool operator()(const RgbImage& shot) {
        const bool still = previous_ && shareAlike(shot, *previous_, judgedAreas) == 1;
        previous_ = shot;
        return still;
    }

  private:
    std::optional<RgbImage> previous_;
};

bool anyNear(Rgb colour, const std::vector<Rgb>& shades) {
    return std::any_of(shades.begin(), shades.end(),
                       [&](Rgb shade) { return distance(colour, shade) <= colourTolerance; });
}

// Squares of 20 pixels in one colour over every other square of the picture: no screen of the
// game looks like it, and the squares between keep the picture's own pixels.
IndexedPicture chequered(IndexedPicture picture, std::uint8_t index) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if ((x / 20 + y / 20) % 2 == 0) {
                picture.pixels[static_cast<std::size_t>(y * picture.width + x)] = index;
            }
        }
    }
    return picture;
}

// Every opaque pixel in one colour: the outline stays, the shading goes.
IndexedPicture filled(IndexedPicture picture, std::uint8_t index) {
    for (std::int16_t& pixel : picture.pixels) {
        if (pixel != transparentPixel) pixel = index;
    }
    return picture;
}

// One run of the engine in the directory that holds the WADs, on a display of its own, with a
// home of its own, where the engine keeps its settings and caches. The engine goes before its
// display.
class GameRun {
  public:
    GameRun(const std::filesystem::path& directory, const std::string& name,
            const std::vector<std::string>& arguments)
        : directory_(directory),
          name_(name),
          display_(screenWidth, screenHeight, directory / (name + "-xvfb.log")),
          game_(gameOptions(arguments)) {}

    test::ScreenWait waitFor(const std::function<bool(const RgbImage&)>& shows) {
        return waitForScreen(display_, game_, shows, 20s);
    }
    std::string logTail() const { return test::tailOf(directory_ / (name_ + "-game.log")); }

  private:
    test::ProcessOptions gameOptions(const std::vector<std::string>& arguments) const {
        const std::filesystem::path home = directory_ / (name_ + "-home");
        std::filesystem::create_directory(home);
        test::ProcessOptions options;
        options.arguments = {test::gameProgram,
                             "-iwad",
                             "DOOM.WAD",
                             "-window",
                             "-geom",
                             std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "w",
                             "-nosound"};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.environment = {"DISPLAY=" + display_.name(), "HOME=" + home.string(),
                               "SDL_AUDIODRIVER=dummy"};
        options.workingDirectory = directory_;
        options.log = directory_ / (name_ + "-game.log");
        return options;
    }

    std::filesystem::path directory_;
    std::string name_;
    test::VirtualDisplay display_;
    test::OwnedProcess game_;
};

class GamePictures : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* needed :
             {test::freedoomWad, test::xvfbProgram, test::xwdProgram, test::gameProgram}) {
            ASSERT_TRUE(std::filesystem::exists(needed))
                << needed << " is absent: scripts/packages.sh installs the packages the tests need";
        }
        std::filesystem::copy_file(test::freedoomWad, tree.root() / "DOOM.WAD");
        const WadFile iwad = WadFile::open(tree.file("DOOM.WAD"), false);
        palette = wadPalette(iwad);
        colormap = iwad.read(iwad.find("COLORMAP").value());
        title = readPictureLump(iwad, "TITLEPIC").picture;
        editedTitle = chequered(title, blue);
        editedPistol = filled(readPictureLump(iwad, pistolSprite).picture, green);
        editedFloor = filled(readPictureLump(iwad, floorFlat).picture, blue);
        editedCeiling = filled(readPictureLump(iwad, ceilingFlat).picture, red);
        writeModWad();
    }

    // The replacements, with the markers that make the engine take them as a sprite and as
    // flats: the doubled opening markers leave the IWAD's own ranges whole.
    void writeModWad() const {
        test::WadBuilder()
            .lump("TITLEPIC", encodePicture(editedTitle))
            .marker("SS_START")
            .lump(pistolSprite, encodePicture(editedPistol))
            .marker("S_END")
            .marker("FF_START")
            .lump(floorFlat, encodeFlat(editedFloor))
            .lump(ceilingFlat, encodeFlat(editedCeiling))
            .marker("F_END")
            .write(tree.root() / "mod.wad");
    }

    // The engine with the PWAD or without it.
    std::unique_ptr<GameRun> startGame(const std::string& name, bool withPwad,
                                       std::vector<std::string> arguments) const {
        if (withPwad) arguments.insert(arguments.begin(), {"-file", "mod.wad"});
        return std::make_unique<GameRun>(tree.root(), name, arguments);
    }

    // The colours a palette index takes on screen in any light: the engine darkens what it
    // draws of the level by drawing each pixel through one of COLORMAP's 32 maps, lightest
    // first. The greys and black that a colour fades to in the darkest maps are left out, as
    // every colour shares them.
    std::vector<Rgb> shadesOf(std::uint8_t index) const {
        std::vector<Rgb> shades;
        for (std::size_t map = 0; map < 32; ++map) {
            const Rgb shade = palette.colours[colormap.at(map * 256 + index)];
            const auto [low, high] = std::minmax({shade.red, shade.green, shade.blue});
            if (high - low >= 24) shades.push_back(shade);
        }
        return shades;
    }

    // The share of the area's pixels in a shade of the colour.
    double shareOfShades(const RgbImage& shot, std::span<const Area> areas,
                         std::uint8_t index) const {
        const std::vector<Rgb> shades = shadesOf(index);
        return shareIn(shot, areas,
                       [&](std::size_t pixel) { return anyNear(shot.pixels[pixel], shades); });
    }

    picbatch::test::TempTree tree;
    Palette palette;
    Bytes colormap;
    IndexedPicture title;
    IndexedPicture editedTitle;
    IndexedPicture editedPistol;
    IndexedPicture editedFloor;
    IndexedPicture editedCeiling;
};

TEST_F(GamePictures, TheTitleScreenShowsTheEditedTitlePicture) {
    const RgbImage edited = test::coloursOf(editedTitle, palette);
    const RgbImage original = test::coloursOf(title, palette);
    const auto showing = [](const RgbImage& picture) {
        return
            [&picture](const RgbImage& shot) { return shareShowing(shot, picture) >= titleShare; };
    };
    // Side by side, each on its display: the two runs take the time of one.
    const auto withPwad = startGame("pwad", true, {});
    const auto alone = startGame("iwad", false, {});

    const test::ScreenWait modded = withPwad->waitFor(showing(edited));
    ASSERT_TRUE(modded.shown) << "after " << modded.after.count() << " ms the screen showed "
                              << shareShowing(modded.last, edited)
                              << " of the edited title picture\n"
                              << withPwad->logTail();
    const test::ScreenWait plain = alone->waitFor(showing(original));
    ASSERT_TRUE(plain.shown) << "after " << plain.after.count() << " ms the screen showed "
                             << shareShowing(plain.last, original) << " of the title picture\n"
                             << alone->logTail();
    EXPECT_FALSE(showing(edited)(*plain.shown))
        << "the IWAD's own title screen passes for the edited one";
}

TEST_F(GamePictures, TheFirstLevelShowsTheEditedPistolAndFlats) {
    const auto withPwad = startGame("pwad", true, firstLevel);
    const auto alone = startGame("iwad", false, firstLevel);

    const auto pistol = [&](const RgbImage& shot) {
        return shareOfShades(shot, pistolAreas, green);
    };
    const auto floor = [&](const RgbImage& shot) { return shareOfShades(shot, floorAreas, blue); };
    const auto ceiling = [&](const RgbImage& shot) {
        return shareOfShades(shot, ceilingAreas, red);
    };
    const test::ScreenWait modded =
        withPwad->waitFor([&, rest = AtRest()](const RgbImage& shot) mutable {
            return rest(shot) && pistol(shot) >= pistolShare && floor(shot) >= flatShare &&
                   ceiling(shot) >= flatShare;
        });
    ASSERT_TRUE(modded.shown) << "after " << modded.after.count() << " ms: pistol "
                              << pistol(modded.last) << ", floor " << floor(modded.last)
                              << ", ceiling " << ceiling(modded.last) << "\n"
                              << withPwad->logTail();

    // The IWAD's run is judged once it shows the same view, at rest: the wall over the passage
    // as in the frame that passed.
    const test::ScreenWait plain =
        alone->waitFor([&, rest = AtRest()](const RgbImage& shot) mutable {
            return rest(shot) && shareAlike(shot, *modded.shown, wallAreas) >= 0.95;
        });
    ASSERT_TRUE(plain.shown) << "the IWAD's run never came to rest on the same view\n"
                             << alone->logTail();
    EXPECT_LT(pistol(*plain.shown), pistolShare) << "the IWAD's pistol passes for the edited one";
    EXPECT_LT(floor(*plain.shown), flatShare) << "the IWAD's floor passes for the edited one";
    EXPECT_LT(ceiling(*plain.shown), flatShare) << "the IWAD's ceiling passes for the edited one";
}

}  // namespace
}  // namespace doomtools::dmgraph
