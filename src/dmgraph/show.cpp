/*
 * Turns one lump or picture file into terminal text. showPicture has lumpPicture or filePicture
 * fill a ShownPicture, so that the steps after it are the same for both sources. The image goes to
 * drawPicture first and caption comes last, because the caption reads the scale and the fate of
 * the origin from the finished Drawing.
 */
#include "dmgraph/show.hpp"

#include <stdexcept>

#include "base/text.hpp"
#include "dmgraph/file_failure.hpp"
#include "dmgraph/half_block_drawing.hpp"
#include "dmgraph/lump_kind_choice.hpp"
#include "dmgraph/read_image.hpp"
#include "dmgraph/shown_name.hpp"
#include "dmgraph/wad_location.hpp"
#include "dmgraph/wad_pictures.hpp"

namespace doomtools::dmgraph {
namespace {

// What is drawn and what its caption says of it.
struct ShownPicture {
    std::string name;  // as the caption shows it
    RgbImage image;
    std::optional<PictureOffsets> offsets;  // none for a flat, a raw screen, a file without grAb
    std::string kind;                       // "picture", "flat", "raw screen", "PNG file"
};

const char* fileKind(PictureFormat format) {
    switch (format) {
        case PictureFormat::ppm:
            return "PPM file";
        case PictureFormat::gif:
            return "GIF file";
        case PictureFormat::png:
            break;
    }
    return "PNG file";
}

ShownPicture lumpPicture(const Command& command, const char* wadVariable,
                         const char* iwadVariable) {
    WadLocation wad = locateWad(wadVariable);
    ReferenceIwad reference(iwadVariable, wad);
    // Each step on the lump runs inside aboutFile with the WAD's name, so that a failure is told
    // with the file it concerns.
    WadFile file = aboutFile(wad.name, [&] { return WadFile::open(wad.hostPath, false); });
    LumpPicture lump = aboutFile(wad.name, [&] { return readPictureLump(file, command.lumpName); });
    Palette palette = playPalette(file, wad, reference);
    ShownPicture shown;
    shown.name = upperCase(command.lumpName);
    shown.image = aboutFile(wad.name, [&] { return toRgb(lump.picture, palette, keyColour); });
    // A picture sets its offsets even when both are 0, so the caption can tell "offsets 0, 0" from
    // "no offsets".
    if (lump.kind == LumpKind::picture) {
        shown.offsets = PictureOffsets{lump.picture.leftOffset, lump.picture.topOffset};
    }
    shown.kind = kindName(lump.kind);
    return shown;
}

ShownPicture filePicture(const Command& command) {
    const std::string& path = command.picturePath;
    PictureFile read = aboutFile(path, [&] { return readImage(path, command.format); });
    return {shownName(path), std::move(read.image), read.offsets, fileKind(command.format)};
}

// Where an origin too far out to draw lies, from the picture's edges.
std::string whereOriginLies(const PictureOffsets& origin, int width, int height) {
    // At least one offset must lie outside the picture: with both inside, the text stays empty and
    // the insert below throws. For a width of 16, left -5 gives "5 left of" and left 16, the first
    // column past the edge, gives "1 right of".
    std::string across;
    if (origin.left < 0) across = std::to_string(-origin.left) + " left of";
    if (origin.left >= width) across = std::to_string(origin.left - width + 1) + " right of";
    std::string down;
    if (origin.top < 0) down = std::to_string(-origin.top) + " above";
    if (origin.top >= height) down = std::to_string(origin.top - height + 1) + " below";
    // The unit goes in at the first space, so only the first number carries it: "5 left of and 3
    // above" becomes "5 pixels left of and 3 above".
    std::string where = across.empty() ? down : down.empty() ? across : across + " and " + down;
    where.insert(where.find(' '), " pixels");
    return "origin " + where + " the picture, too far out to draw";
}

std::string caption(const ShownPicture& shown, const Drawing& drawing, bool markOrigin) {
    const RgbImage& image = shown.image;
    std::string text = shown.name + "  " + std::to_string(image.width) + " x " +
                       std::to_string(image.height) + "  ";
    if (shown.offsets) {
        text += "offsets " + std::to_string(shown.offsets->left) + ", " +
                std::to_string(shown.offsets->top);
    } else {
        text += "no offsets";
    }
    text += "  " + shown.kind + "  scale ";
    // A reduced picture is captioned as a fraction, "1/3" for a scaleDown of 3; otherwise the
    // caption gives scaleUp as a whole number.
    text += drawing.scaleDown > 1 ? "1/" + std::to_string(drawing.scaleDown)
                                  : std::to_string(drawing.scaleUp);
    if (markOrigin && shown.offsets && !drawing.originDrawn) {
        text += "  " + whereOriginLies(*shown.offsets, image.width, image.height);
    }
    return text + "\n";
}

}  // namespace

std::string showPicture(const Command& command, const char* wadVariable, const char* iwadVariable,
                        const TerminalFacts& terminal) {
    // Checked before any WAD or picture file is opened, so an unsuitable locale is reported first
    // whatever state the files are in.
    if (!isUtf8(terminal.codeset)) {
        throw std::runtime_error(
            "--show draws with the half blocks U+2580 and U+2584, which the locale's character "
            "set " +
            terminal.codeset + " cannot write; choose a UTF-8 locale, such as LANG=C.UTF-8");
    }
    // An empty picturePath means a lump was named; parseShow sets either the path or the lump
    // name.
    ShownPicture shown = command.picturePath.empty()
                             ? lumpPicture(command, wadVariable, iwadVariable)
                             : filePicture(command);
    DrawingRequest request;
    // A mode given with --colours wins; the environment is consulted only without one.
    request.mode = command.show.colours.value_or(colourModeFor(terminal.colorTerm, terminal.term));
    request.columns = terminal.columns;
    request.scaleUp = command.show.scale;
    // The request carries an origin only when marking was asked for, and even then it stays empty
    // for a picture without offsets.
    if (command.show.markOrigin) request.origin = shown.offsets;
    Drawing drawing = drawPicture(shown.image, request);
    return drawing.lines + caption(shown, drawing, command.show.markOrigin);
}

}  // namespace doomtools::dmgraph
