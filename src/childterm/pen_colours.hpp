#pragma once
// The colours a terminal's pen asks for, turned into a PC colour attribute: the eight ANSI
// colours in their PC places, bright ones as the bright PC colours, bold brightening the
// eight dark ones, other colours as the nearest of the sixteen, backgrounds without their
// bright half, and blink as the blink bit. A pen at its defaults gives light grey on black.

#include <vterm.h>

#include <cstdint>

#include "screen/pc_colours.hpp"

namespace doomtools::picbatch {

class PenColours {
  public:
    // The colours of a pen at its defaults.
    static constexpr int defaultForeground = colours::lightGrey;
    static constexpr int defaultBackground = colours::black;

    PenColours();
    // Follows one pen change; the state converts palette colours beyond the sixteen.
    void set(VTermAttr attribute, const VTermValue& value, const VTermState* state);

    // The attribute for characters written with the pen.
    std::uint8_t attribute() const { return attribute_; }
    // The attribute for cells the terminal clears: the pen's background, light grey text.
    std::uint8_t blankAttribute() const { return blankAttribute_; }

  private:
    void update();

    bool bold_ = false;
    bool blink_ = false;
    bool reverse_ = false;
    int foreground_;  // PC colour 0-15
    int background_;  // PC colour 0-15, shown as 0-7
    std::uint8_t attribute_ = lightGreyOnBlack;
    std::uint8_t blankAttribute_ = lightGreyOnBlack;
};

}  // namespace doomtools::picbatch
