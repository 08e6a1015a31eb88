// The game judges the pictures: pictures extracted from freedoom2.wad by dmgraph, edited, and put
// into an empty PWAD through picbatch, as a user makes a replacement WAD. Debian's Doom engine
// then plays freedoom2.wad with the PWAD on a virtual display of the test's own, and its
// screenshots must show them: the edited title picture on the title screen, and at the start of
// the first level a recoloured pistol and recoloured floor and ceiling flats. Each check is made
// on a run of the IWAD alone too, beside it, where it must fail: a check that passes there
// proves nothing.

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

#include "dmgraph/palette_indices.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "pictures/palette.hpp"
#include "pictures/picture_files.hpp"
#include "tests/dmgraph/game_display.hpp"
#include "tests/dmgraph/picbatch_session.hpp"
#include "tests/dmgraph/program_fixture.hpp"
#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/temp_tree.hpp"
#include "tests/support/wad_builder.hpp"
#include "wad/wad_file.hpp"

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
// every one did here, and the margin lets pass a scaler that blends where rows meet.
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
// The raised pistol at the bottom middle of the view: the offsets of the IWAD's sprite (-138,
// -104) put its top left at column 139, row 120, and its lowest 16 rows behind the status bar.
// Its area holds it and the view around it.
constexpr int pistolLeft = 139;
constexpr int pistolTop = 120;
constexpr Area pistolAreas[] = {{130, 110, 200, 168}};
// The floor beside the pistol, down to the status bar.
constexpr Area floorAreas[] = {{0, 140, 130, 166}, {200, 150, 320, 166}};
// The ceiling of the passage, less a strip across it that lies too dark to tell colours apart.
constexpr Area ceilingAreas[] = {{40, 61, 220, 67}, {110, 70, 190, 76}};
// The wall over the passage, which no edited picture covers: the same in both runs.
constexpr Area wallAreas[] = {{0, 0, 320, 55}};
constexpr Area judgedAreas[] = {pistolAreas[0],  floorAreas[0],   floorAreas[1],
                                ceilingAreas[0], ceilingAreas[1], wallAreas[0]};

// The share of the pistol's own pixels that must show in its edited colour, and the most of the
// rest of its area that may (all of the first and none of the rest did): a pistol drawn 16 rows
// higher, as with a top offset of 0, shows three tenths of the rest.
constexpr double pistolCovered = 0.9;
constexpr double pistolSpilled = 0.1;
// The share of the floor's and the ceiling's areas that must show in their edited colours:
// nearly all of them did.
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

// Calls `visit` with the index of each of the screenshot's pixels inside the areas, and the
// frame's column and row it shows.
template <typename Visit>
void forEachIn(const RgbImage& shot, std::span<const Area> areas, Visit visit) {
    for (int y = 0; y < shot.height; ++y) {
        const int row = frameCoordinate(y, shot.height, frameHeight);
        for (int x = 0; x < shot.width; ++x) {
            const int column = frameCoordinate(x, shot.width, frameWidth);
            const auto within = [&](const Area& area) {
                return column >= area.left && column < area.right && row >= area.top &&
                       row < area.bottom;
            };
            if (std::any_of(areas.begin(), areas.end(), within)) {
                visit(static_cast<std::size_t>(y * shot.width + x), column, row);
            }
        }
    }
}

double shareOf(long long part, long long whole) {
    return whole == 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole);
}

// The share of the screenshot's pixels inside the areas whose colour passes `like`.
template <typename Like>
double shareIn(const RgbImage& shot, std::span<const Area> areas, Like like) {
    long long inside = 0;
    long long alike = 0;
    forEachIn(shot, areas, [&](std::size_t pixel, int, int) {
        ++inside;
        if (like(pixel)) ++alike;
    });
    return shareOf(alike, inside);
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

// The two programs as the build made them, dmgraph found by picbatch first on PATH.
constexpr const char* dmgraphProgram = DMGRAPH_BINARY;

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

        runTool("mod.wad", {"--new-wad", "mod.wad"});
        ASSERT_EQ(tree.readFile("mod.wad"), std::string("PWAD\0\0\0\0\x0c\0\0\0", 12));
        tree.makeDirectory("pics");
        title = extracted("TITLEPIC");
        editedTitle = chequered(title, blue);
        editedPistol = filled(extracted(pistolSprite), green);
        editedFloor = filled(extracted(floorFlat), blue);
        editedCeiling = filled(extracted(ceilingFlat), red);
        for (const auto& [name, picture] :
             {std::pair{"TITLEPIC", &editedTitle}, std::pair{pistolSprite, &editedPistol},
              std::pair{floorFlat, &editedFloor}, std::pair{ceilingFlat, &editedCeiling}}) {
            writePicture(name, *picture);
        }
        tree.writeFile("PICS.DIR", std::string("TITLEPIC\r\n") + pistolSprite + "\r\n" + floorFlat +
                                       "\r\n" + ceilingFlat + "\r\n");
        insertThroughPicbatch();
    }

    // dmgraph run in the tree on the WAD named, to its end.
    void runTool(const std::string& wad, std::vector<std::string> arguments) const {
        test::ProcessOptions options;
        options.arguments = {dmgraphProgram};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.environment = {"DMGRAPH_WAD=" + wad};
        options.workingDirectory = tree.root();
        options.log = tree.root() / "dmgraph.log";
        test::outputOf(options);
    }

    // The lump as dmgraph extracts it from the IWAD into pics/NAME.GIF, read back in palette
    // indices.
    IndexedPicture extracted(const std::string& name) const {
        runTool("DOOM.WAD", {name, "-e", "pics/" + name + ".GIF"});
        const std::string file = tree.readFile("pics/" + name + ".GIF");
        return toIndexed(readGif(test::toBytes(file)), palette);
    }

    void writePicture(const std::string& name, const IndexedPicture& picture) const {
        const PaletteIndices indices = indicesWithTransparency(picture, palette, "GIF");
        const Bytes file = writeGif(
            {picture.width, picture.height, indices.indices, palette, indices.transparentIndex});
        tree.writeFile("pics/" + name + ".GIF", test::toText(file));
    }

    // The edited pictures go into the empty PWAD as a user puts them there: picbatch on a
    // terminal inserting the list's GIFs, running the real dmgraph on mod.wad beside the IWAD,
    // which tells dmgraph where each new lump goes (a sprite between sprite markers, a flat
    // between flat markers) and the pistol's offsets, which a GIF cannot carry.
    void insertThroughPicbatch() const {
        std::unique_ptr<picbatch::test::PtyProgram> session =
            test::startPicbatchSession(tree.root().string(), {"DMGRAPH_WAD=mod.wad"});
        picbatch::test::PtyProgram& picbatch = *session;
        ASSERT_TRUE(test::answerQuestions(picbatch, {{"(E)xtracting or (I)nserting?", "I"},
                                                     {"Image source directory", "pics\r"},
                                                     {"Location and name of .DIR file", "PICS\r"},
                                                     {"file format?", "G"}}));
        // Every run of the tool has ended when the summary shows: the WAD is whole.
        ASSERT_TRUE(picbatch.waitForScreenText(" 4  GIF images inserted."))
            << picbatch.screenText();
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

    // How much of the pistol's own pixels shows in its edited colour, where the engine draws the
    // sprite, and how much of the rest of its area.
    struct PistolShown {
        double covered = 0;
        double spilled = 0;
        bool enough() const { return covered >= pistolCovered && spilled <= pistolSpilled; }
    };
    PistolShown pistolShown(const RgbImage& shot) const {
        const std::vector<Rgb> shades = shadesOf(green);
        long long own = 0, ownShown = 0, rest = 0, restShown = 0;
        forEachIn(shot, pistolAreas, [&](std::size_t pixel, int column, int row) {
            const int x = column - pistolLeft;
            const int y = row - pistolTop;
            const bool itsOwn =
                x >= 0 && x < editedPistol.width && y >= 0 && y < editedPistol.height &&
                editedPistol.pixels[static_cast<std::size_t>(y * editedPistol.width + x)] !=
                    transparentPixel;
            const bool shown = anyNear(shot.pixels[pixel], shades);
            (itsOwn ? own : rest) += 1;
            (itsOwn ? ownShown : restShown) += shown ? 1 : 0;
        });
        return {shareOf(ownShown, own), shareOf(restShown, rest)};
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

    const auto floor = [&](const RgbImage& shot) { return shareOfShades(shot, floorAreas, blue); };
    const auto ceiling = [&](const RgbImage& shot) {
        return shareOfShades(shot, ceilingAreas, red);
    };
    const auto told = [&](const RgbImage& shot) {
        const PistolShown pistol = pistolShown(shot);
        return "pistol " + std::to_string(pistol.covered) + " covered, " +
               std::to_string(pistol.spilled) + " around; floor " + std::to_string(floor(shot)) +
               ", ceiling " + std::to_string(ceiling(shot));
    };
    const test::ScreenWait modded =
        withPwad->waitFor([&, rest = AtRest()](const RgbImage& shot) mutable {
            return rest(shot) && pistolShown(shot).enough() && floor(shot) >= flatShare &&
                   ceiling(shot) >= flatShare;
        });
    ASSERT_TRUE(modded.shown) << "after " << modded.after.count() << " ms: " << told(modded.last)
                              << "\n"
                              << withPwad->logTail();

    // The IWAD's run is judged once it shows the same view, at rest: the wall over the passage
    // as in the frame that passed.
    const test::ScreenWait plain =
        alone->waitFor([&, rest = AtRest()](const RgbImage& shot) mutable {
            return rest(shot) && shareAlike(shot, *modded.shown, wallAreas) >= 0.95;
        });
    ASSERT_TRUE(plain.shown) << "the IWAD's run never came to rest on the same view\n"
                             << alone->logTail();
    const RgbImage& unmodded = *plain.shown;
    EXPECT_FALSE(pistolShown(unmodded).enough())
        << "the IWAD's pistol passes for the edited one: " << told(unmodded);
    EXPECT_LT(floor(unmodded), flatShare)
        << "the IWAD's floor passes for the edited one: " << told(unmodded);
    EXPECT_LT(ceiling(unmodded), flatShare)
        << "the IWAD's ceiling passes for the edited one: " << told(unmodded);
}

}  // namespace
}  // namespace doomtools::dmgraph
