#pragma once
// The PC text palette: the sixteen colour numbers by name, the attribute byte a cell carries,
// the order in which a terminal counts the same hues, and the red, green and blue of each.

#include <cstdint>

namespace doomtools::picbatch {

inline constexpr int paletteSize = 16;
// Colours 8-15 are the bright halves of 0-7, in the same order.
inline constexpr int brightHalf = 8;

namespace colours {

inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int lightGrey = 7;
inline constexpr int darkGrey = 8;
inline constexpr int lightBlue = 9;
inline constexpr int lightGreen = 10;
inline constexpr int lightCyan = 11;
inline constexpr int lightRed = 12;
inline constexpr int lightMagenta = 13;
inline constexpr int yellow = 14;
inline constexpr int brightWhite = 15;

// The foreground number that shows a colour blinking: the colour plus 16.
constexpr int blinking(int colour) {
    return colour + paletteSize;
}

}  // namespace colours

constexpr bool isBright(int colour) {
    return colour >= brightHalf;
}

// The attribute byte: bits 0-3 the text colour 0-15, bits 4-6 the background 0-7, bit 7
// blink. Higher bits of either colour are dropped, so a background 8-15 shows as 0-7.
constexpr std::uint8_t makeAttribute(int text, int background, bool blink = false) {
    return static_cast<std::uint8_t>((blink ? 0x80 : 0) | (background & 0x07) << 4 | (text & 0x0F));
}
constexpr int textColourOf(std::uint8_t attribute) {
    return attribute & 0x0F;
}
constexpr int backgroundOf(std::uint8_t attribute) {
    return (attribute >> 4) & 0x07;
}
constexpr bool blinks(std::uint8_t attribute) {
    return (attribute & 0x80) != 0;
}

// What the screen starts in, and what a cell holds before anything is written to it.
inline constexpr std::uint8_t lightGreyOnBlack = makeAttribute(colours::lightGrey, colours::black);

// The attribute for the colour numbers a program gives: a foreground of 16-31 is 0-15
// blinking, a background of 8-15 shows as 0-7. The numbers are in range already.
constexpr std::uint8_t attributeOfColourNumbers(int foreground, int background) {
    return makeAttribute(foreground % paletteSize, background % brightHalf,
                         foreground >= paletteSize);
}

// A terminal numbers the eight hues black, red, green, yellow, blue, magenta, cyan, white;
// the PC black, blue, green, cyan, red, magenta, brown, light grey. Both put the bright
// halves at 8-15. These turn a colour 0-15 from one numbering into the other.
int terminalColourOf(int pcColour);
int pcColourOf(int terminalColour);

struct Rgb {
    int red;
    int green;
    int blue;
};

// The colour as the PC's palette shows it.
Rgb paletteRgb(int pcColour);

// The PC colour that looks most like an RGB colour; a tie goes to the lower number.
int nearestPcColour(Rgb colour);

}  // namespace doomtools::picbatch
