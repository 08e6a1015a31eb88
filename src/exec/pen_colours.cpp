#include "exec/pen_colours.hpp"

#include <array>

namespace picbatch {
namespace {

constexpr int defaultForeground = 7;
constexpr int defaultBackground = 0;
constexpr int bright = 8;

// ANSI order is black, red, green, yellow, blue, magenta, cyan, white; the PC's is black,
// blue, green, cyan, red, magenta, brown, light grey.
constexpr std::array<int, 8> pcFromAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
    int red, green, blue;
};

constexpr std::array<Rgb, 16> pcPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

int nearestPcColour(int red, int green, int blue) {
    int best = 0;
    long bestDistance = -1;
    for (int colour = 0; colour < 16; ++colour) {
        const Rgb& p = pcPalette[static_cast<std::size_t>(colour)];
        long distance = (red - p.red) * (red - p.red) + (green - p.green) * (green - p.green) +
                        (blue - p.blue) * (blue - p.blue);
        if (bestDistance < 0 || distance < bestDistance) {
            best = colour;
            bestDistance = distance;
        }
    }
    return best;
}

int pcColourOf(const VTermColor& colour, int defaultColour, const VTermState* state) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return defaultColour;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        int index = colour.indexed.idx;
        return pcFromAnsi[static_cast<std::size_t>(index % 8)] + (index >= 8 ? bright : 0);
    }
    VTermColor rgb = colour;
    vterm_state_convert_color_to_rgb(state, &rgb);
    return nearestPcColour(rgb.rgb.red, rgb.rgb.green, rgb.rgb.blue);
}

}  // namespace

PenColours::PenColours() : foreground_(defaultForeground), background_(defaultBackground) {
    update();
}

void PenColours::set(VTermAttr attribute, const VTermValue& value, const VTermState* state) {
    switch (attribute) {
        case VTERM_ATTR_BOLD:
            bold_ = value.boolean != 0;
            break;
        case VTERM_ATTR_BLINK:
            blink_ = value.boolean != 0;
            break;
        case VTERM_ATTR_REVERSE:
            reverse_ = value.boolean != 0;
            break;
        case VTERM_ATTR_FOREGROUND:
            foreground_ = pcColourOf(value.color, defaultForeground, state);
            break;
        case VTERM_ATTR_BACKGROUND:
            background_ = pcColourOf(value.color, defaultBackground, state);
            break;
        default:
            return;
    }
    update();
}

void PenColours::update() {
    int text = foreground_;
    if (bold_ && text < bright) text += bright;
    int back = background_ % bright;
    if (reverse_) {
        int swapped = back;
        back = text % bright;
        text = swapped;
    }
    attribute_ = static_cast<std::uint8_t>((blink_ ? 128 : 0) + 16 * back + text);
    blankAttribute_ = static_cast<std::uint8_t>(16 * (background_ % bright) + defaultForeground);
}

}  // namespace picbatch
