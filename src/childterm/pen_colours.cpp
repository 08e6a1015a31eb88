/*
 * Turns pen changes reported by the terminal library into PC attribute bytes. Each handled change
 * is reduced to a flag or a PC colour and stored, then both attributes are worked out afresh from
 * the whole stored pen, so the order in which bold, reverse and colours arrive does not matter.
 * Other pen attributes leave everything as it was.
 */
#include "childterm/pen_colours.hpp"

#include "screen/pc_colours.hpp"

namespace doomtools::picbatch {
namespace {

int pcColourOfPen(const VTermColor& colour, int defaultColour, const VTermState* state) {
    // Tested first because a default colour also carries an indexed or RGB value, which would
    // otherwise be converted in its place.
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return defaultColour;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < paletteSize) {
        return pcColourOf(colour.indexed.idx);
    }
    VTermColor rgb = colour;
    vterm_state_convert_color_to_rgb(state, &rgb);
    return nearestPcColour({rgb.rgb.red, rgb.rgb.green, rgb.rgb.blue});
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
            foreground_ = pcColourOfPen(value.color, defaultForeground, state);
            break;
        case VTERM_ATTR_BACKGROUND:
            background_ = pcColourOfPen(value.color, defaultBackground, state);
            break;
        default:
            return;
    }
    update();
}

void PenColours::update() {
    int text = foreground_;
    if (bold_ && !isBright(text)) text += brightHalf;
    int back = background_ % brightHalf;
    // Bold is applied before the swap and the new background then loses its bright half: bold
    // light grey 7 on black 0 becomes 15 on 0, and reversed 0 on 7.
    if (reverse_) {
        int swapped = back;
        back = text % brightHalf;
        text = swapped;
    }
    attribute_ = makeAttribute(text, back, blink_);
    blankAttribute_ = makeAttribute(defaultForeground, background_ % brightHalf);
}

}  // namespace doomtools::picbatch
